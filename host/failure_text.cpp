#include "host/failure_text.h"

#include "host/system_host.h"

namespace {
std::string lastFailureText;
}

void noteHostFailure(const std::string& text) {
  lastFailureText = text;
}

const std::string& SystemHost::failureText() {
  return lastFailureText;
}
