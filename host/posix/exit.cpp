/*
 * Ends the process through std::exit, so atexit handlers still run.
 */
#include <cstdlib>

#include "host/posix/posix_host.h"

void PosixHost::exit(int status) {
  std::exit(status);
}
