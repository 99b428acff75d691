#include <cstdlib>

#include "host/windows/windows_host.h"

void WindowsHost::exit(int status) {
  std::exit(status);
}
