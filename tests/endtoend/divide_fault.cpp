// A program that answers the host's events as the tools do and then divides by zero.

#include "common/failure_path.h"

namespace {
volatile int divisor = 0;
volatile int quotient = 0;
}  // namespace

int main() {
  toolName = "divider";
  answerHostEvents(false);
  quotient = 1000 / divisor;
  programEnd();
}
