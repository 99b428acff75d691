/*
 * Holds the run's one host, constructed on the first call.
 */
#include "host/windows/windows_host.h"

Host& systemHost() {
  static WindowsHost host;
  return host;
}
