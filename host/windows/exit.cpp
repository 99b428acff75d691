/*
 * Ends the process through std::exit, so atexit functions and static destructors run.
 */
#include <cstdlib>

#include "host/system_host.h"

void SystemHost::exit(int status) {
  std::exit(status);
}
