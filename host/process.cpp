// The process as both platforms see it: its one system host and its end.

#include <cstdlib>

#include "host/system_host.h"

Host& systemHost() {
  static SystemHost host;
  return host;
}

void SystemHost::exit(int status) {
  std::exit(status);
}
