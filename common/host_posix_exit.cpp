#include <cstdlib>

#include "common/host.h"

// Kept alone in its file so that a test harness can link its own end of a run in its place.
void hostExit(int status) {
  std::exit(status);
}
