/*
 * Gives the program its one SystemHost, built on first call.
 */
#include "host/system_host.h"

Host& systemHost() {
  static SystemHost host;
  return host;
}
