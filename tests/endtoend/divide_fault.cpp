// A program that answers the host's events as the tools do and then divides by zero.

#include "common/failure_path.h"
#include "common/run.h"

namespace {
volatile int divisor = 0;
volatile int quotient = 0;
}  // namespace

int main() {
  Run run(systemHost(), "divider");
  answerHostEvents(run, false, StopSite::testDivideFault);
  quotient = 1000 / divisor;
  programEnd(run);
  run.host.exit(run.status);
}
