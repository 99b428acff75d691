/*
 * Tells where the running program's file is and how paths are split on a POSIX system, keeping no
 * state between calls.
 */
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/posix/host_posix.h"
#include "host/system_host.h"

void SystemHost::commandLine(int&, char**&) {}

std::string SystemHost::programPath() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return errno == ENAMETOOLONG ? longProgramPath() : std::string();
    // readlink cuts a long name short without an error, so a full buffer counts as cut: 4096 bytes
    // read means another try with 8192.
    if (static_cast<std::size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(n));
    }
    buffer.resize(buffer.size() * 2);
  }
}

HostHandle SystemHost::standardInput() {
  return STDIN_FILENO;
}

char SystemHost::pathSeparator() {
  return '/';
}

std::string SystemHost::lastPathPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "a/b" gives "b", and a path ending in '/' gives an empty string.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
