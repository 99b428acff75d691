#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/posix/host_posix.h"
#include "host/system_host.h"

volatile int consoleDescriptor = -1;

namespace {

// Writes all of bytes, going on after a partial write; gives 0 or the errno that stopped it.
int writeAll(int fd, const void* bytes, std::uint32_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t n = write(fd, next, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    next += n;
    count -= static_cast<std::uint32_t>(n);
  }
  return 0;
}

}  // namespace

void SystemHost::consoleOpen() {
  int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  consoleDescriptor = fd >= 0 ? fd : STDERR_FILENO;
}

std::uint16_t SystemHost::consoleWrite(const void* bytes, std::uint32_t count) {
  if (consoleDescriptor < 0) consoleOpen();
  if (int error = writeAll(consoleDescriptor, bytes, count)) {
    noteHostFailure(std::strerror(error));
    return dosErrorOf(error, HostStep::write);
  }
  return 0;
}

bool SystemHost::consoleIsStandardError() {
  return consoleDescriptor == STDERR_FILENO;
}

// A terminal shows the bytes as they come, in the encoding it was set up for.
void SystemHost::setTextEncoding(TextEncoding) {}

void SystemHost::standardOutput(const void* bytes, std::uint32_t count) {
  writeAll(STDOUT_FILENO, bytes, count);
}

std::uint16_t SystemHost::outputWrite(const void* bytes, std::uint32_t count) {
  if (int error = writeAll(STDOUT_FILENO, bytes, count)) {
    noteHostFailure(std::strerror(error));
    return dosErrorOf(error, HostStep::write);
  }
  return 0;
}

void SystemHost::standardError(const void* bytes, std::uint32_t count) {
  writeAll(STDERR_FILENO, bytes, count);
}
