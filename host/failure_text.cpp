/*
 * Keeps one failure text per process, overwritten by each note.
 */
#include "host/failure_text.h"

#include "host/host.h"

namespace {
std::string lastFailureText;
}

void noteHostFailure(const std::string& text) {
  lastFailureText = text;
}

const std::string& Host::failureText() {
  // Later notes change the text behind this reference.
  return lastFailureText;
}
