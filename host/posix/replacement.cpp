#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/posix/host_posix.h"
#include "host/system_host.h"

namespace {

constexpr int linkHopsMaximum = 40;

std::uint16_t fail(int error, HostStep step) {
  noteHostFailure(std::strerror(error));
  return dosErrorOf(error, step);
}

std::uint16_t refuse(std::uint16_t number, const char* text) {
  noteHostFailure(text);
  return number;
}

std::string directoryPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows the symbolic links of path to the file they end at; info is that file's, and missing
// tells that nothing stands there (yet).
std::uint16_t followLinks(std::string& path, struct stat& info, bool& missing) {
  for (int hop = 0; hop <= linkHopsMaximum; ++hop) {
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return fail(errno, HostStep::query);
      missing = true;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      missing = false;
      return 0;
    }
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) return fail(errno, HostStep::query);
    target[length] = '\0';
    path = target[0] == '/' ? std::string(target) : directoryPart(path) + target;
  }
  return fail(ELOOP, HostStep::query);
}

// Six letters and digits that differ from run to run and from call to call.
std::string uniqueTag() {
  static unsigned long calls = 0;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long mixed = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(now.tv_sec) << 20) ^
                             (static_cast<unsigned long long>(getpid()) << 32) ^ (++calls * 7919);
  const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
    tag += alphabet[(mixed >> 33) % 36];
  }
  return tag;
}

}  // namespace

std::uint16_t SystemHost::createReplacement(const std::string& name, std::string& target,
                                            std::string& created, HostHandle& handle) {
  if (std::uint16_t error = resolveLetterCase(name, target)) return error;
  struct stat info {};
  bool missing = false;
  if (std::uint16_t error = followLinks(target, info, missing)) return error;
  if (!missing) {
    if (!S_ISREG(info.st_mode))
      return refuse(errorNumber::accessDenied, kindNotRegular(info.st_mode));
    if ((info.st_mode & S_IWUSR) == 0)
      return refuse(errorNumber::accessDenied, "the file is read-only");
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      return fail(errno, HostStep::create);
    }
  }
  // A hidden name with a tag behind the file's own name: no tool takes it for the file.
  const std::size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = directoryPart(target) + "." + base + "." + uniqueTag() + ".new";
    int fd;
    do {
      fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      if (errno == ENOENT) {
        noteHostFailure(std::strerror(errno));
        return missingPathError(candidate);
      }
      return fail(errno, HostStep::create);
    }
    if (!missing && fchmod(fd, info.st_mode & 07777) != 0) {
      int error = errno;
      unlink(candidate.c_str());
      ::close(fd);
      return fail(error, HostStep::create);
    }
    created = candidate;
    handle = fd;
    return 0;
  }
  return fail(EEXIST, HostStep::create);
}

std::uint16_t SystemHost::replace(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return fail(errno, HostStep::create);
  return 0;
}

std::uint16_t SystemHost::remove(const char* path) {
  // No failure text here: this runs inside stop handlers, where nothing may allocate.
  if (unlink(path) != 0) return dosErrorOf(errno, HostStep::query);
  return 0;
}
