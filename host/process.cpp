// The process as both platforms see it: its one system host and its end.

#include <cstdlib>

#include "host/host.h"

Host& systemHost() {
  static Host host;
  return host;
}

void Host::exit(int status) {
  std::exit(status);
}
