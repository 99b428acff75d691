/*
 * Creates the one PosixHost on first call and shares it.
 */
#include "host/posix/posix_host.h"

Host& systemHost() {
  static PosixHost host;
  return host;
}
