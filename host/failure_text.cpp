#include "host/failure_text.h"

#include "host/system_host.h"

namespace {
// Each thread's own, so that a thread reading standard input (the language server's) and one
// writing never share the words of their failures.
thread_local std::string lastFailureText;
}  // namespace

void noteHostFailure(const std::string& text) {
  lastFailureText = text;
}

const std::string& SystemHost::failureText() {
  return lastFailureText;
}
