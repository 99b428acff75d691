/*
 * Carries out the host's file calls with POSIX descriptors, a handle being the descriptor number
 * itself. Calls that take a name first pass it through resolveLetterCase and work on the spelling
 * it gives, while calls that take a handle go straight to the descriptor. Success is 0, and a
 * failure becomes an error number by way of failedCall, failedOn or refuse. The write and close
 * calls also look at temporaryFileDescriptor, so that a failure on the temporary file is told with
 * its directory.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/failure_text.h"
#include "host/system_host.h"
#include "host/posix/host_posix.h"

namespace {

// Gives -1 with errno set on failure. O_CLOEXEC keeps the descriptor from passing to a program
// this process executes, and mode matters only when flags hold O_CREAT.
int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(systemPath(path).c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Closing may overwrite errno, so the value from before is put back for a caller that still has to
// report it.
void closeQuietly(int fd) {
  int saved = errno;
  close(fd);
  errno = saved;
}

// Refuses what DOS could not open as a file: a directory, and for writing a read-only file.
std::uint16_t checkOpened(int fd, bool forWriting) {
  struct stat info;
  // On each failure path fd is closed here, so a caller that gets an error must not close it
  // again.
  if (fstat(fd, &info) != 0) {
    int error = errno;
    closeQuietly(fd);
    return failedCall(error, HostStep::open);
  }
  if (S_ISDIR(info.st_mode)) {
    closeQuietly(fd);
    return refuse(errorNumber::accessDenied, "it is a directory");
  }
  // The mode bit is looked at although the open succeeded, because the superuser can open a file
  // for writing whose write bits are clear. Devices and FIFOs are not held to it.
  if (forWriting && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) {
    closeQuietly(fd);
    return refuse(errorNumber::accessDenied, "the file is read-only");
  }
  return 0;
}

}  // namespace

std::uint16_t SystemHost::openFile(const std::string& name, std::uint8_t accessAndSharing,
                             HostHandle& handle) {
  // POSIX has no sharing modes: every open shares as "deny none" does.
  int flags;
  // The low three bits hold the access and the rest is ignored: 42h & 7 is 2, which opens for
  // reading and writing.
  switch (accessAndSharing & 7) {
    case 0:
      // Only to be read (the dumpers): without waiting, and only a regular file, as a text.
      flags = O_RDONLY | O_NONBLOCK;
      break;
    case 1:
      flags = O_WRONLY;
      break;
    case 2:
      flags = O_RDWR;
      break;
    default:
      return refuse(errorNumber::invalidAccessCode, "invalid access mode");
  }
  std::string path;
  if (std::uint16_t error = resolveLetterCase(name, path)) return error;
  int fd = openRetrying(path, flags);
  if (fd < 0) return failedCall(errno, HostStep::open, path);
  const bool readOnly = (flags & O_ACCMODE) == O_RDONLY;
  if (std::uint16_t error = checkOpened(fd, !readOnly)) return error;
  struct stat info;
  // A FIFO or a device opens without trouble under O_NONBLOCK, so its kind has to be checked
  // afterwards. An open for writing skips this test and may reach a device.
  if (readOnly && fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    closeQuietly(fd);
    return refuse(5, kindNotRegular(info.st_mode));
  }
  handle = fd;
  return 0;
}

std::uint16_t SystemHost::openText(const std::string& name, HostHandle& handle) {
  std::string path;
  if (std::uint16_t error = resolveLetterCase(name, path)) return error;
  // Without waiting: a FIFO would otherwise hold the open until a writer comes.
  int fd = openRetrying(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return failedCall(errno, HostStep::open, path);
  struct stat info;
  if (fstat(fd, &info) != 0) {
    int error = errno;
    closeQuietly(fd);
    return failedCall(error, HostStep::open);
  }
  // This also catches a directory, which POSIX lets a process open for reading.
  if (!S_ISREG(info.st_mode)) {
    closeQuietly(fd);
    return refuse(errorNumber::accessDenied, kindNotRegular(info.st_mode));
  }
  // O_NONBLOCK stays: it changes nothing for the reads of a regular file.
  handle = fd;
  return 0;
}

std::uint16_t SystemHost::flush(HostHandle handle) {
  int result;
  do {
    result = fsync(static_cast<int>(handle));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return failedOn(static_cast<int>(handle), errno, HostStep::write);
  return 0;
}

std::uint16_t SystemHost::sameFile(HostHandle handle, const std::string& path, bool& same) {
  same = false;
  std::string resolved;
  if (std::uint16_t error = resolveLetterCase(path, resolved)) return error;
  struct stat named;
  // A path that leads nowhere cannot be the open file, so it answers "not the same" and is no
  // error.
  if (stat(systemPath(resolved).c_str(), &named) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    return failedCall(errno, HostStep::query);
  }
  struct stat opened;
  if (fstat(static_cast<int>(handle), &opened) != 0) return failedCall(errno, HostStep::query);
  // Inode numbers are unique only within one file system, hence the device is compared too. Hard
  // links and symbolic links to the open file count as the same.
  same = named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
  return 0;
}

std::uint16_t SystemHost::lockExclusive(HostHandle handle, const char* waitingLine) {
  const int fd = static_cast<int>(handle);
  // Asked without waiting first, then again every few hundredths of a second: after about a
  // second of this, the user is told why nothing happens, and the wait goes on in the lock.
  timespec start{};
  // The monotonic clock is used so that setting the system time neither shortens nor stretches the
  // wait.
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return failedCall(errno, HostStep::query);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and still add up: from 10.9 s to 12.0 s gives 2000 - 900
    // = 1100 ms, which ends the polling.
    const long long waited =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000LL;
    if (waited >= 1000) break;
    const timespec pause{0, 40 * 1000 * 1000};
    // A signal may cut the pause short; the limit still holds because elapsed time is measured,
    // not the number of pauses.
    nanosleep(&pause, nullptr);
  }
  if (waitingLine != nullptr) {
    standardError(waitingLine, static_cast<std::uint32_t>(std::strlen(waitingLine)));
  }
  int result;
  // This wait has no time limit, and a signal whose handler returns only starts it again.
  do {
    result = flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return failedCall(errno, HostStep::query);
  return 0;
}

std::uint16_t SystemHost::createFile(const std::string& name, HostHandle& handle) {
  std::string path;
  if (std::uint16_t error = resolveLetterCase(name, path)) return error;
  // O_EXCL makes the open fail with EEXIST when the name is taken, which separates a new file,
  // already empty, from an old one that must be checked first. The umask narrows 0666.
  int fd = openRetrying(path, O_RDWR | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    handle = fd;
    return 0;
  }
  if (errno != EEXIST) return failedCall(errno, HostStep::create, path);
  // The file exists: it is emptied only once it is known to be writable.
  fd = openRetrying(path, O_RDWR);
  if (fd < 0) return failedCall(errno, HostStep::create, path);
  if (std::uint16_t error = checkOpened(fd, true)) return error;
  struct stat info;
  // Only a regular file is cut to zero length; a device is handed on as it is. When fstat fails
  // the truncation is not tried, so errno belongs to the call that failed.
  if (fstat(fd, &info) != 0 ||
      (S_ISREG(info.st_mode) && retryingInterrupted([&] { return ftruncate(fd, 0); }) != 0)) {
    int error = errno;
    closeQuietly(fd);
    return failedCall(error, HostStep::create);
  }
  handle = fd;
  return 0;
}

std::uint16_t SystemHost::read(HostHandle handle, void* buffer, std::uint32_t count, std::uint32_t& got) {
  got = 0;
  ssize_t n;
  do {
    n = ::read(static_cast<int>(handle), buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return failedCall(errno, HostStep::read);
  // Fewer bytes than asked for is no error, and 0 bytes with a nonzero count means the end of the
  // file.
  got = static_cast<std::uint32_t>(n);
  return 0;
}

std::uint16_t SystemHost::write(HostHandle handle, const void* buffer, std::uint32_t count,
                          std::uint32_t& written) {
  written = 0;
  ssize_t n;
  do {
    n = ::write(static_cast<int>(handle), buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return failedOn(static_cast<int>(handle), errno, HostStep::write);
  written = static_cast<std::uint32_t>(n);
  // A short write is not continued: it is reported as a full disk, with written telling how many
  // bytes did go out.
  if (written < count) {
    if (static_cast<int>(handle) == temporaryFileDescriptor) {
      noteHostFailure(temporaryDirectoryName(temporaryFileDirectory) +
                      ": the disk is full (short write)");
      return errorNumber::diskWriteError;
    }
    return refuse(errorNumber::diskWriteError, "the disk is full (short write)");
  }
  return 0;
}

std::uint16_t SystemHost::seek(HostHandle handle, std::int64_t offset) {
  if (offset < 0) return refuse(errorNumber::seekError, "position before the start of the file");
  // The offset counts from the start of the file and may lie beyond its end; the file grows only
  // when something is written there.
  if (retryingInterrupted([&] {
        return lseek(static_cast<int>(handle), static_cast<off_t>(offset), SEEK_SET);
      }) < 0) {
    return failedCall(errno, HostStep::seek);
  }
  return 0;
}

std::uint16_t SystemHost::truncate(HostHandle handle, std::int64_t size) {
  int result;
  do {
    // A larger size extends the file with zeros. The file position does not move, so a caller that
    // writes next may have to seek first.
    result = ftruncate(static_cast<int>(handle), static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return failedOn(static_cast<int>(handle), errno, HostStep::write);
  return 0;
}

std::uint16_t SystemHost::fileSize(HostHandle handle, std::int64_t& size) {
  struct stat info;
  if (fstat(static_cast<int>(handle), &info) != 0) return failedCall(errno, HostStep::size);
  size = info.st_size;
  return 0;
}

std::uint16_t SystemHost::close(HostHandle handle) {
  const int fd = static_cast<int>(handle);
  const bool temporary = fd == temporaryFileDescriptor;
  // The mark is cleared before the close because the system may give the same number to the next
  // file opened, whose failures would then be blamed on the temporary file.
  if (temporary) temporaryFileDescriptor = -1;
  // After an interrupted close the descriptor is gone on Linux; it is not closed again.
  if (::close(fd) != 0 && errno != EINTR) {
    if (temporary) return temporaryDirectoryFailed(errno, temporaryFileDirectory, HostStep::close);
    return failedCall(errno, HostStep::close);
  }
  return 0;
}

std::uint16_t SystemHost::pathKind(const std::string& path, PathKind& kind) {
  kind = PathKind::missing;
  std::string resolved;
  if (std::uint16_t error = resolveLetterCase(path, resolved)) return error;
  struct stat info;
  // stat follows symbolic links, so a link is told as the kind of its target and a dangling one as
  // missing. ENOTDIR arises when a front part of the path is a file, as in "a.txt/b".
  if (stat(systemPath(resolved).c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    return failedCall(errno, HostStep::query);
  }
  if (S_ISREG(info.st_mode)) {
    kind = PathKind::regular;
  } else if (S_ISDIR(info.st_mode)) {
    kind = PathKind::directory;
  } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    kind = PathKind::device;
  } else {
    kind = PathKind::other;
  }
  return 0;
}

bool SystemHost::pathReadOnly(const std::string& path) {
  std::string resolved;
  // False also covers a path that cannot be resolved or queried, so it does not prove that the
  // file can be written.
  if (resolveLetterCase(path, resolved) != 0) return false;
  struct stat info;
  // This is the same owner-bit test as in checkOpened; the two must stay alike, or a file refused
  // for writing would not be told as read-only here.
  return stat(systemPath(resolved).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         (info.st_mode & S_IWUSR) == 0;
}

const char* SystemHost::readOnlyMark() {
  return "its owner write bit is clear";
}

std::uint16_t SystemHost::replacedFileSize(const std::string& name, std::int64_t& size) {
  // A missing file returns 0 with size left at -1, which keeps it apart from an empty file with
  // size 0.
  size = -1;
  HostHandle handle = noHostHandle;
  // Going through openFile means that a directory or a FIFO gives an error here, not a size.
  if (std::uint16_t error = openFile(name, 0, handle)) {
    return error == errorNumber::fileNotFound ? 0 : error;
  }
  const std::uint16_t error = fileSize(handle, size);
  // The descriptor is closed directly, so a failing close does not replace the result of fileSize.
  closeQuietly(static_cast<int>(handle));
  return error;
}
