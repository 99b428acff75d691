#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/failure_text.h"
#include "host/new_file_names.h"
#include "host/posix/host_posix.h"
#include "host/system_host.h"

namespace {

constexpr int linkHopsMaximum = 40;

// The modes of the copy of a file's old bytes that a copy in place makes beside it: readable
// only while it is being made, readable and writable once it is whole.
constexpr mode_t oldCopyBeingMade = 0400;
constexpr mode_t oldCopyWhole = 0600;

std::string directoryPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string basePart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the symbolic links of path to the file they end at; info is that file's, and missing
// tells that nothing stands there (yet).
std::uint16_t followLinks(std::string& path, struct stat& info, bool& missing) {
  for (int hop = 0; hop <= linkHopsMaximum; ++hop) {
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return failedCall(errno, HostStep::query);
      missing = true;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      missing = false;
      return 0;
    }
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) return failedCall(errno, HostStep::query);
    target[length] = '\0';
    path = target[0] == '/' ? std::string(target) : directoryPart(path) + target;
  }
  return failedCall(ELOOP, HostStep::query);
}

// Six letters and digits that differ from run to run and from call to call.
std::string freshTag() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return uniqueTag(static_cast<unsigned long long>(now.tv_nsec) ^
                   (static_cast<unsigned long long>(now.tv_sec) << 20) ^
                   (static_cast<unsigned long long>(getpid()) << 32));
}

// The hidden names of the files a run makes for base: "." base "." tag suffix.
std::string hiddenName(const std::string& directory, const std::string& base, const char* suffix) {
  return directory + "." + base + "." + freshTag() + suffix;
}

int flockRetrying(int fd, int operation) {
  int result;
  do {
    result = flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Each file of directory whose name chosen takes, that is a plain file no running tool holds,
// opened and locked in turn and given to take with its path and status. The lock is taken first,
// and the file is given only while its name is still the file locked: a run that created it a
// moment ago and has not locked it yet finds it gone and takes another name. Its descriptor is
// closed after take unless take keeps it (returns true). What cannot be opened is passed over.
template <typename Chosen, typename Take>
void forEachUnheldFile(const std::string& directory, Chosen chosen, Take take) {
  DIR* listing;
  do {
    listing = opendir(directory.empty() ? "." : directory.c_str());
  } while (listing == nullptr && errno == EINTR);
  if (listing == nullptr) return;
  for (;;) {
    struct dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    if (!chosen(entry->d_name)) continue;
    const std::string path = directory + entry->d_name;
    int fd = retryingInterrupted(
        [&] { return open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    const bool unheld = flockRetrying(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
                        S_ISREG(held.st_mode) && lstat(path.c_str(), &named) == 0 &&
                        held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    if (!unheld || !take(entry->d_name, path, fd, held)) close(fd);
  }
  closedir(listing);
}

// A run holds the lock of its new file for as long as the file exists, so a new file whose lock
// can be taken was left by a run that ended without removing it (killed, or the power gone).
// Such files of base in directory are removed, each named on a line of its own in removed; ours
// is passed over, and so is every file a running tool holds. Nothing here stops the run: what
// cannot be looked at stays.
void clearLeftNewFiles(const std::string& directory, const std::string& base,
                       const std::string& ours, std::string& removed) {
  forEachUnheldFile(
      directory,
      [&](const char* name) { return isNewFileOf(name, base) && directory + name != ours; },
      [&](const char* name, const std::string& path, int, const struct stat&) {
        if (unlink(path.c_str()) == 0) removed += (removed.empty() ? "" : "\n") + std::string(name);
        return false;
      });
}

// Creates a new file of base in directory exclusively and takes its lock; gives 0, or the errno
// of the failure, with refused set when the directory may not be written. created is the name
// tried last. ending is ".new", or ".old" for the copy of a file's old bytes, whose lock is what
// tells other runs that it is in use: a lock that fails for another reason than a file system
// without locks fails the call.
int createNewFile(const std::string& directory, const std::string& base, mode_t mode,
                  std::string& created, int& result, bool& refused, const char* ending = ".new") {
  refused = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = hiddenName(directory, base, ending);
    int fd;
    do {
      fd = open(created.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      refused = errno == EACCES || errno == EPERM;
      return errno;
    }
    // Locked at once. A run that came upon the file in the moment before holds the lock and
    // removes it: another name is taken. (Where the file system has no locks, the file goes
    // unlocked; no run can remove it then, since removing takes the lock.)
    if (flockRetrying(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) {
        close(fd);
        continue;
      }
      if (std::strcmp(ending, ".new") != 0 && error != ENOLCK && error != ENOTSUP &&
          error != ENOSYS) {
        unlink(created.c_str());
        close(fd);
        return error;
      }
    }
    struct stat named {};
    if (lstat(created.c_str(), &named) != 0) {
      int error = errno;
      if (error != ENOENT) unlink(created.c_str());
      close(fd);
      if (error == ENOENT) continue;
      return error;
    }
    result = fd;
    return 0;
  }
  return EEXIST;
}

// After a permission call failed: true when the new file has what it was to get all the same
// (a file system without owners or permission bits, such as FAT, gives every file the same).
bool alreadyHas(int fd, const struct stat& wanted, bool owner) {
  struct stat now {};
  if (fstat(fd, &now) != 0) return false;
  if (owner) return now.st_uid == wanted.st_uid && now.st_gid == wanted.st_gid;
  return (now.st_mode & 07777) == (wanted.st_mode & 07777);
}

bool noAttributes(int error) {
  return error == ENOTSUP || error == ENOSYS;
}

bool listed(const std::string& list, const char* name) {
  for (std::size_t at = 0; at < list.size(); at += std::strlen(list.c_str() + at) + 1) {
    if (std::strcmp(list.c_str() + at, name) == 0) return true;
  }
  return false;
}

// Gives the new file every extended attribute of target, its access control list
// (system.posix_acl_access) and user.* attributes alike, and takes away those the new file got
// by itself (a default access control list of the directory) that target has not.
bool copyAttributes(int fd, const std::string& target) {
  std::string names;
  ssize_t size = listxattr(target.c_str(), nullptr, 0);
  if (size < 0 && !noAttributes(errno)) return false;
  if (size > 0) {
    names.resize(static_cast<std::size_t>(size));
    size = listxattr(target.c_str(), names.data(), names.size());
    if (size < 0) return false;
    names.resize(static_cast<std::size_t>(size));
  }
  std::string value;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    ssize_t length = getxattr(target.c_str(), name, nullptr, 0);
    if (length < 0 && errno == ENODATA) continue;
    if (length < 0) return false;
    value.resize(static_cast<std::size_t>(length));
    length = getxattr(target.c_str(), name, value.data(), value.size());
    if (length < 0) return false;
    if (fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0) != 0) return false;
  }
  std::string own;
  size = flistxattr(fd, nullptr, 0);
  if (size < 0) return noAttributes(errno);
  own.resize(static_cast<std::size_t>(size));
  size = flistxattr(fd, own.data(), own.size());
  if (size < 0) return false;
  own.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < own.size(); at += std::strlen(own.c_str() + at) + 1) {
    const char* name = own.c_str() + at;
    if (!listed(names, name) && fremovexattr(fd, name) != 0 && errno != ENODATA) return false;
  }
  return true;
}

// Gives the new file target's owner and group, permission bits and extended attributes; false
// when any of them cannot be given (another user's file, a group the user is not in, an
// attribute the user may not set). The owner goes first: a change of owner clears the set-user
// and set-group bits.
bool takeIdentity(int fd, const std::string& target, const struct stat& info) {
  if (fchown(fd, info.st_uid, info.st_gid) != 0 && !alreadyHas(fd, info, true)) return false;
  if (fchmod(fd, info.st_mode & 07777) != 0 && !alreadyHas(fd, info, false)) return false;
  return copyAttributes(fd, target);
}

// True when target may carry extended attributes this run cannot see: a user without the
// privilege of the trusted.* namespace cannot list those attributes, so a new file could never
// be given them, and only the copy in place keeps them. A file system without extended
// attributes carries none.
bool mayHoldHiddenAttributes(const std::string& target) {
  if (geteuid() == 0) return false;
  return !(listxattr(target.c_str(), nullptr, 0) < 0 && noAttributes(errno));
}

// The inode flags that a user may set on a file of their own and that a rename would lose
// (chattr's d, A, c, s, u, S, C, m): the new file must carry the same.
constexpr unsigned long keptInodeFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL |
                                         FS_NODUMP_FL | FS_NOATIME_FL | FS_NOCOW_FL | FS_NOCOMP_FL;

// The inode flags of the file open as fd; false where the file system keeps none.
bool inodeFlagsOf(int fd, unsigned long& flags) {
  int value = 0;
  if (retryingInterrupted([&] { return ioctl(fd, FS_IOC_GETFLAGS, &value); }) != 0) return false;
  flags = static_cast<unsigned int>(value);
  return true;
}

// Gives the new file the inode flags of keptInodeFlags that the file open as original has;
// false when it cannot take them.
bool takeInodeFlags(int fd, int original) {
  unsigned long wanted = 0;
  // A file system without inode flags gives no file any.
  if (!inodeFlagsOf(original, wanted)) return true;
  wanted &= keptInodeFlags;
  unsigned long has = 0;
  if (!inodeFlagsOf(fd, has)) return wanted == 0;
  if ((has & keptInodeFlags) == wanted) return true;
  int value = static_cast<int>((has & ~keptInodeFlags) | wanted);
  if (retryingInterrupted([&] { return ioctl(fd, FS_IOC_SETFLAGS, &value); }) != 0) return false;
  return inodeFlagsOf(fd, has) && (has & keptInodeFlags) == wanted;
}

// Where the records wait when target's directory may not be written.
std::string temporaryDirectory() {
  const char* named = std::getenv("TMPDIR");
  std::string directory = named != nullptr && named[0] != '\0' ? named : P_tmpdir;
  if (directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace

std::string temporaryDirectoryName(const std::string& directory) {
  const char* named = std::getenv("TMPDIR");
  return named != nullptr && named[0] != '\0'
             ? "the temporary directory named by TMPDIR (" + std::string(named) + ")"
             : "the temporary directory " + directory;
}

int temporaryFileDescriptor = -1;
std::string temporaryFileDirectory;

std::uint16_t temporaryDirectoryFailed(int error, const std::string& directory, HostStep step) {
  noteHostFailure(temporaryDirectoryName(directory) + ": " + std::strerror(error));
  if (error == ENOENT || error == ENOTDIR) return errorNumber::pathNotFound;
  return dosErrorOf(error, step);
}

namespace {

// The file a replacement of name rebuilds, as createReplacement finds it (target, with its
// information, or missing), and the checks it must pass: a regular file the user may write.
std::uint16_t examineTarget(const std::string& name, std::string& target, struct stat& info,
                            bool& missing) {
  if (std::uint16_t error = resolveLetterCase(name, target)) return error;
  missing = false;
  if (std::uint16_t error = followLinks(target, info, missing)) return error;
  if (missing) return 0;
  if (!S_ISREG(info.st_mode))
    return refuse(errorNumber::accessDenied, kindNotRegular(info.st_mode));
  if ((info.st_mode & S_IWUSR) == 0)
    return refuse(errorNumber::accessDenied, "the file is read-only");
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return failedCall(errno, HostStep::create);
  }
  return 0;
}

// Flushes the entries of directory (a rename, a removal) to stable storage; 0 or the errno, with
// step the kind of step that failed. A file system that cannot flush a directory (EINVAL) has
// nothing to flush.
int syncDirectory(const std::string& directory, HostStep& step);

// Copies everything of from, from its start, over to from its start; 0 or the errno, with step
// the kind of step that failed.
int copyBytes(int from, int to, HostStep& step) {
  step = HostStep::seek;
  if (retryingInterrupted([&] { return lseek(from, 0, SEEK_SET); }) < 0 ||
      retryingInterrupted([&] { return lseek(to, 0, SEEK_SET); }) < 0) {
    return errno;
  }
  // One piece of the copy at a time: nothing is allocated for it.
  char copyBuffer[65536];
  for (;;) {
    step = HostStep::read;
    ssize_t got = read(from, copyBuffer, sizeof copyBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    step = HostStep::write;
    for (ssize_t done = 0; done < got;) {
      ssize_t n = write(to, copyBuffer + done, static_cast<std::size_t>(got - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return ENOSPC;
      done += n;
    }
  }
}

// Makes to a copy of from, of size bytes, on stable storage.
int copyWhole(int from, int to, off_t size, HostStep& step) {
  if (int error = copyBytes(from, to, step)) return error;
  step = HostStep::write;
  if (retryingInterrupted([&] { return ftruncate(to, size); }) != 0) return errno;
  if (retryingInterrupted([&] { return fsync(to); }) != 0) return errno;
  return 0;
}

// Opens target for the copy in place; a name that has become a symbolic link is refused.
std::uint16_t openOriginal(const std::string& path, int& target) {
  do {
    target = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  } while (target < 0 && errno == EINTR);
  if (target < 0) return failedCall(errno, HostStep::open);
  return 0;
}

// The records of the new file copied over target, which stays the same file. A copy of
// target's bytes is made first, beside the new file; should the copy fail, those bytes are put
// back, and where even that fails the copy is kept and named in backup.
std::uint16_t copyInPlace(HostReplacement& replacement) {
  replacement.restored = true;
  const int records = static_cast<int>(replacement.keeper);
  int target = static_cast<int>(replacement.original);
  replacement.original = noHostHandle;
  if (target < 0) {
    if (std::uint16_t error = openOriginal(replacement.target, target)) return error;
  }
  struct stat old {};
  struct stat fresh {};
  if (fstat(target, &old) != 0 || fstat(records, &fresh) != 0) {
    int error = errno;
    close(target);
    return failedCall(error, HostStep::size);
  }
  std::string backupName;
  int backup = -1;
  int error = 0;
  HostStep step = HostStep::create;
  const std::string base = basePart(replacement.target);
  // Locked for as long as the run has it, and made readable only (oldCopyBeingMade) until it
  // holds the whole of target's bytes on stable storage, then oldCopyWhole: a run that finds a
  // copy that no run holds knows whether target may have been half rewritten. Where the mode
  // cannot be given, the copy stays marked as being made, and the next run removes it.
  const std::string directory = directoryPart(replacement.created);
  bool refused = false;
  error = createNewFile(directory, base, oldCopyBeingMade, backupName, backup, refused, ".old");
  if (error != 0) backup = -1;
  if (error == 0) error = copyWhole(target, backup, old.st_size, step);
  if (error == 0 && fchmod(backup, oldCopyWhole) == 0 &&
      retryingInterrupted([&] { return fsync(backup); }) != 0) {
    error = errno;
    step = HostStep::write;
  }
  if (error != 0) {
    // target is untouched.
    if (backup >= 0) {
      close(backup);
      unlink(backupName.c_str());
    }
    close(target);
    // The copy of the old bytes waits in the temporary directory when the new file does.
    if (directory != directoryPart(replacement.target) &&
        (step == HostStep::create || step == HostStep::write)) {
      return temporaryDirectoryFailed(error, directory, step);
    }
    return failedCall(error, step);
  }
  error = copyWhole(records, target, fresh.st_size, step);
  if (error != 0) {
    HostStep ignored = HostStep::write;
    replacement.restored = copyWhole(backup, target, old.st_size, ignored) == 0;
  }
  // Whole all the same: the copy over target began only behind it.
  if (error != 0 && !replacement.restored) fchmod(backup, oldCopyWhole);
  close(target);
  close(backup);
  if (error == 0 || replacement.restored) {
    unlink(backupName.c_str());
  } else {
    replacement.backup = backupName;
  }
  if (error != 0) return failedCall(error, step);
  unlink(replacement.created.c_str());
  return 0;
}

int syncDirectory(const std::string& directory, HostStep& step) {
  step = HostStep::open;
  int fd;
  do {
    fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  step = HostStep::write;
  int result;
  do {
    result = fsync(fd);
  } while (result != 0 && errno == EINTR);
  const int error = result != 0 && errno != EINVAL && errno != ENOTSUP ? errno : 0;
  close(fd);
  return error;
}

// Whether path names the file open as fd; a missing path is no error and not that file.
std::uint16_t stillNamed(int fd, const std::string& path, bool& same) {
  same = false;
  struct stat opened {};
  struct stat named {};
  if (fstat(fd, &opened) != 0) return failedCall(errno, HostStep::query);
  if (stat(path.c_str(), &named) != 0) {
    return errno == ENOENT ? 0 : failedCall(errno, HostStep::query);
  }
  same = opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
  return 0;
}

// Before a copy in place: the file that target names now, open and locked. Another run may have
// renamed its records over target while this one waited for the lock of the old file, which then
// has no name: the records go to the file that took its place, under that file's lock.
std::uint16_t followReplacedTarget(Host& host, HostReplacement& replacement) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    int held = static_cast<int>(replacement.original);
    if (held >= 0) {
      bool same = false;
      if (std::uint16_t error = stillNamed(held, replacement.target, same)) return error;
      if (same) return 0;
    }
    int fresh = -1;
    if (std::uint16_t error = openOriginal(replacement.target, fresh)) return error;
    if (held >= 0) {
      ::close(held);
      replacement.original = noHostHandle;
    }
    replacement.original = fresh;
    // Only a handle that was locked before is locked again: a host without the lock has none.
    if (held < 0) return 0;
    if (std::uint16_t error = host.lockExclusive(fresh, nullptr)) return error;
  }
  return refuse(errorNumber::accessDenied, "other runs keep replacing the file");
}

}  // namespace

void SystemHost::releaseReplacement(HostReplacement& replacement) {
  if (replacement.handle == temporaryFileDescriptor) temporaryFileDescriptor = -1;
  if (replacement.keeper != noHostHandle) ::close(static_cast<int>(replacement.keeper));
  if (replacement.original != noHostHandle) ::close(static_cast<int>(replacement.original));
  replacement.keeper = noHostHandle;
  replacement.original = noHostHandle;
}

std::uint16_t SystemHost::checkReplacement(const std::string& name) {
  std::string target;
  struct stat info {};
  bool missing = false;
  if (std::uint16_t error = examineTarget(name, target, info, missing)) return error;
  const std::string directory = directoryPart(target);
  if (faccessat(AT_FDCWD, directory.empty() ? "." : directory.c_str(), W_OK | X_OK, AT_EACCESS) ==
      0) {
    return 0;
  }
  const int error = errno;
  if (error == ENOENT) {
    noteHostFailure(std::strerror(error));
    return missingPathError(target);
  }
  if ((error != EACCES && error != EPERM) || missing) return failedCall(error, HostStep::create);
  // The records would wait in the temporary directory, which must be a directory the user may
  // write.
  const std::string temporary = temporaryDirectory();
  struct stat kind {};
  int temporaryError = 0;
  if (stat(temporary.c_str(), &kind) != 0) {
    temporaryError = errno;
  } else if (!S_ISDIR(kind.st_mode)) {
    temporaryError = ENOTDIR;
  } else if (faccessat(AT_FDCWD, temporary.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    temporaryError = errno;
  }
  if (temporaryError == 0) return 0;
  return temporaryDirectoryFailed(temporaryError, temporary, HostStep::create);
}

// A rename or a copy in place is kept out by no other program's open of the file.
std::uint16_t SystemHost::checkReplace(const std::string&) {
  return 0;
}

namespace {

// An old file of base in directory that no running tool holds, open and locked.
struct LeftOldFile {
  std::string name;  // in directory
  int fd;
  struct timespec written;
  bool whole;  // else it was being made, and target was not touched yet
};

// The copies of old bytes that runs kept aside in directory for a copy in place and that no
// running tool holds (the run was ended, or its system failed it), of the modes the host gives
// them only; the newest first.
std::vector<LeftOldFile> leftOldFiles(const std::string& directory, const std::string& base) {
  std::vector<LeftOldFile> found;
  forEachUnheldFile(
      directory, [&](const char* name) { return isOldFileOf(name, base); },
      [&](const char* name, const std::string&, int fd, const struct stat& held) {
        const mode_t mode = held.st_mode & 07777;
        if (mode != oldCopyWhole && mode != oldCopyBeingMade) return false;
        found.push_back(LeftOldFile{name, fd, held.st_mtim, mode == oldCopyWhole});
        return true;
      });
  std::sort(found.begin(), found.end(), [](const LeftOldFile& a, const LeftOldFile& b) {
    return a.written.tv_sec != b.written.tv_sec ? a.written.tv_sec > b.written.tv_sec
                                                : a.written.tv_nsec > b.written.tv_nsec;
  });
  return found;
}

// Copies the old bytes of left over target, under the rebuild lock of target; true when target
// holds them on stable storage.
bool copyBack(int left, const std::string& target) {
  int fd = -1;
  if (openOriginal(target, fd) != 0) return false;
  struct stat old {};
  HostStep step = HostStep::write;
  const bool copied = flockRetrying(fd, LOCK_EX) == 0 && fstat(left, &old) == 0 &&
                      copyWhole(left, fd, old.st_size, step) == 0;
  close(fd);
  return copied;
}

// Where a run that could not finish left a whole copy of target's old bytes beside it, the
// newest of them goes back before anything else happens: under target's name where target is
// missing, or over target, which that run may have begun to rewrite in place. The older ones
// are stale copies and are removed, and so are copies that were still being made (their run had
// not touched target yet). What was put back or removed is noted in replacement.
void putBackLeftOldFile(const std::string& target, bool missing, HostReplacement& replacement) {
  const std::string directory = directoryPart(target);
  std::vector<LeftOldFile> left = leftOldFiles(directory, basePart(target));
  bool first = true;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const std::string path = directory + left[i].name;
    if (!left[i].whole) {
      if (unlink(path.c_str()) == 0) {
        replacement.leftOldRemoved +=
            (replacement.leftOldRemoved.empty() ? "" : "\n") + left[i].name;
      }
    } else if (first) {
      first = false;
      // On a failure the old file stays, and the run goes on with target as it is.
      if (missing ? rename(path.c_str(), target.c_str()) == 0
                  : copyBack(left[i].fd, target) && unlink(path.c_str()) == 0) {
        replacement.leftOver = left[i].name;
        replacement.leftOverPutBack = true;
        replacement.leftOverOverRewrite = !missing;
        HostStep ignored = HostStep::open;
        syncDirectory(directory, ignored);
      }
    } else if (replacement.leftOverPutBack && unlink(path.c_str()) == 0) {
      replacement.leftOldRemoved += (replacement.leftOldRemoved.empty() ? "" : "\n") + left[i].name;
    }
    close(left[i].fd);
  }
}

// One try of createReplacement; raced is set when another run put its file in target's place
// between the look at target and its open, so that a look again may succeed. The new files
// that runs which could not finish left are named in removedNew, and what was put back in
// putBack.
std::uint16_t createReplacementOnce(Host& host, const std::string& name,
                                    HostReplacement& replacement, bool& raced,
                                    std::string& removedNew, HostReplacement& putBack) {
  // What was held for the replacement made before is let go: that one is over.
  host.releaseReplacement(replacement);
  replacement = HostReplacement{};
  std::string& target = replacement.target;
  struct stat info {};
  bool missing = false;
  if (std::uint16_t error = examineTarget(name, target, info, missing)) return error;
  const std::string base = basePart(target);
  // A file with other links stays the file that all of them name.
  bool inPlace = !missing && info.st_nlink > 1;
  std::string directory = directoryPart(target);
  int fd = -1;
  bool refused = false;
  int error =
      createNewFile(directory, base, inPlace ? 0600 : 0666, replacement.created, fd, refused);
  if (refused && !missing) {
    // A directory the user may not write, in which the file itself may be written: the records
    // wait in the temporary directory and are copied over the file.
    inPlace = true;
    directory = temporaryDirectory();
    error = createNewFile(directory, base, 0600, replacement.created, fd, refused);
    if (error != 0) return temporaryDirectoryFailed(error, directory, HostStep::create);
  }
  if (error == ENOENT) {
    noteHostFailure(std::strerror(error));
    return missingPathError(replacement.created);
  }
  if (error != 0) return failedCall(error, HostStep::create);
  // Only those beside target are named: the temporary directory is not the user's.
  std::string removed;
  clearLeftNewFiles(directory, base, replacement.created, removed);
  if (directory == directoryPart(target) && !removed.empty()) {
    removedNew += (removedNew.empty() ? "" : "\n") + removed;
  }
  if (putBack.leftOver.empty() && putBack.leftOldRemoved.empty()) {
    putBackLeftOldFile(target, missing, putBack);
    // Put back under its name: the file is there now, and taken as it is.
    if (missing && putBack.leftOverPutBack) {
      struct stat now {};
      if (lstat(target.c_str(), &now) == 0) {
        info = now;
        missing = false;
      }
    }
  }
  if (!missing && !inPlace && !takeIdentity(fd, target, info)) inPlace = true;
  if (!missing && !inPlace && mayHoldHiddenAttributes(target)) inPlace = true;
  // The hold on the new file (its lock) outlives the handle of the records, which is closed
  // before the replacement; it goes with the process, or with the next replacement made.
  int keeper = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (keeper < 0) {
    error = errno;
    unlink(replacement.created.c_str());
    ::close(fd);
    return failedCall(error, HostStep::create);
  }
  if (!missing) {
    // Held for the copy in place and for the rebuild lock, renamed over or not.
    int original = -1;
    std::uint16_t failed = openOriginal(target, original);
    struct stat opened {};
    if (failed == 0 && fstat(original, &opened) != 0) failed = failedCall(errno, HostStep::size);
    if (failed == 0 && (opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)) {
      failed = refuse(errorNumber::accessDenied, "another file took its name meanwhile");
      raced = true;
    }
    if (failed != 0) {
      if (original >= 0) ::close(original);
      unlink(replacement.created.c_str());
      ::close(keeper);
      ::close(fd);
      return failed;
    }
    replacement.original = original;
    if (!inPlace && !takeInodeFlags(fd, original)) inPlace = true;
  }
  replacement.handle = fd;
  replacement.keeper = keeper;
  replacement.inPlace = inPlace;
  // A failure of the records' writes there names the temporary directory.
  if (directory != directoryPart(target)) {
    temporaryFileDescriptor = fd;
    temporaryFileDirectory = directory;
  }
  return 0;
}

}  // namespace

std::uint16_t SystemHost::createReplacement(const std::string& name, HostReplacement& replacement) {
  // Runs that rebuild the same file at once put their files in its place one after another: a
  // run that saw the file before another's took its name looks again, a few times at most.
  HostReplacement putBack;
  std::string removedNew;
  for (int attempt = 0;; ++attempt) {
    bool raced = false;
    const std::uint16_t error =
        createReplacementOnce(*this, name, replacement, raced, removedNew, putBack);
    if (!raced || attempt == 20) {
      replacement.leftOver = putBack.leftOver;
      replacement.leftOverPutBack = putBack.leftOverPutBack;
      replacement.leftOverOverRewrite = putBack.leftOverOverRewrite;
      replacement.leftOldRemoved = putBack.leftOldRemoved;
      replacement.leftNew = removedNew;
      return error;
    }
  }
}

std::uint16_t SystemHost::replace(HostReplacement& replacement) {
  replacement.placed = false;
  if (!replacement.inPlace) {
    int result;
    do {
      result = rename(replacement.created.c_str(), replacement.target.c_str());
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
      replacement.placed = true;
      HostStep step = HostStep::open;
      const int error = syncDirectory(directoryPart(replacement.target), step);
      if (error != 0) return failedCall(error, step);
      return 0;
    }
    // A sticky directory or a rule of the file system (EPERM, EACCES), a file mounted on its
    // own (EBUSY) or a new file on another file system (EXDEV) keeps the new file from the old
    // one's place: its records are copied over the old file instead.
    if (errno != EPERM && errno != EACCES && errno != EBUSY && errno != EXDEV) {
      return failedCall(errno, HostStep::create);
    }
    replacement.inPlace = true;
  }
  if (std::uint16_t error = followReplacedTarget(*this, replacement)) return error;
  if (std::uint16_t error = copyInPlace(replacement)) return error;
  replacement.placed = true;
  HostStep step = HostStep::open;
  const int error = syncDirectory(directoryPart(replacement.target), step);
  if (error != 0) return failedCall(error, step);
  return 0;
}

std::uint16_t SystemHost::remove(const char* path) {
  // No failure text here: this runs inside stop handlers, where nothing may allocate.
  if (unlink(path) != 0) return dosErrorOf(errno, HostStep::query);
  return 0;
}

std::uint16_t SystemHost::keepBackup(const std::string& name, const std::string& backup) {
  std::string path;
  if (std::uint16_t error = resolveLetterCase(name, path)) return error;
  int from;
  do {
    from = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (from < 0 && errno == EINTR);
  if (from < 0) return failedCall(errno, HostStep::open);
  struct stat info {};
  if (fstat(from, &info) != 0) {
    int error = errno;
    ::close(from);
    return failedCall(error, HostStep::size);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(from);
    return refuse(errorNumber::accessDenied, kindNotRegular(info.st_mode));
  }
  std::string created;
  int to = -1;
  bool refused = false;
  int error = createNewFile(directoryPart(backup), basePart(backup), 0600, created, to, refused);
  if (error != 0) {
    ::close(from);
    return failedCall(error, HostStep::create);
  }
  HostStep step = HostStep::write;
  error = copyWhole(from, to, info.st_size, step);
  ::close(from);
  if (error == 0) {
    // The owner first, since a change of owner clears the set-user and set-group bits; a copy
    // that cannot have the owner's name is for its maker's eyes alone.
    const bool owned = fchown(to, info.st_uid, info.st_gid) == 0 || alreadyHas(to, info, true);
    const mode_t mode = owned ? info.st_mode & 07777 : info.st_mode & 0700;
    if (fchmod(to, mode) != 0 && !alreadyHas(to, info, false) && owned) error = errno;
  }
  if (error == 0 && rename(created.c_str(), backup.c_str()) != 0) {
    error = errno;
    step = HostStep::create;
  }
  if (error != 0) unlink(created.c_str());
  ::close(to);
  if (error != 0) return failedCall(error, step);
  return 0;
}
