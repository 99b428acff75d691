#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/system_host.h"

void SystemHost::makeStandardHandlesSafe() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is fd itself, since every lower one is open by now.
    int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      ::close(opened);
    }
  }
}
