#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "host/posix/host_posix.h"

namespace {

// The directory of the last long path, opened, and the path it was opened for.
int longDirectory = -1;
std::string longDirectoryPath;

// Opens directory, of any length, one name at a time from the root or the current directory;
// -1 when a part of it cannot be opened.
int openDirectoryByParts(const std::string& directory) {
  int fd = open(directory[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::size_t at = 0;
  while (fd >= 0 && at < directory.size()) {
    std::size_t end = directory.find('/', at);
    if (end == std::string::npos) end = directory.size();
    if (end > at) {
      const std::string part = directory.substr(at, end - at);
      const int next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      const int error = errno;
      close(fd);
      errno = error;
      fd = next;
    }
    at = end + 1;
  }
  return fd;
}

}  // namespace

std::string systemPath(const std::string& path) {
  if (path.size() < PATH_MAX) return path;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;  // one name too long: the call says so
  const std::string directory = path.substr(0, slash + 1);
  if (longDirectory < 0 || directory != longDirectoryPath) {
    if (longDirectory >= 0) close(longDirectory);
    longDirectory = openDirectoryByParts(directory);
    longDirectoryPath = longDirectory >= 0 ? directory : std::string();
    if (longDirectory < 0) return path;
  }
  // The descriptor's entry stands for the directory itself, whatever the length of its path.
  return "/proc/self/fd/" + std::to_string(longDirectory) + path.substr(slash);
}

std::string longProgramPath() {
  // The name the program was started by, relative to the directory it was started in, which
  // the tools never leave.
  const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started == nullptr || *started == '\0') return std::string();
  std::string path = started;
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  if (path[0] != '/') {
    char* directory = getcwd(nullptr, 0);
    if (directory == nullptr) return std::string();
    path = std::string(directory) + (directory[1] == '\0' ? "" : "/") + path;
    std::free(directory);
  }
  // A symbolic link to the program is followed to the program file, as the system's own name
  // of the running program is.
  std::vector<char> target(PATH_MAX);
  for (int links = 0; links < 40; ++links) {
    const ssize_t n = readlink(systemPath(path).c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) break;
    std::string linked(target.data(), static_cast<std::size_t>(n));
    if (linked[0] != '/') linked = path.substr(0, path.rfind('/') + 1) + linked;
    path = linked;
  }
  return path;
}
