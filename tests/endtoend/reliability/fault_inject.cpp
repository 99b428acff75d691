// Fault injection for the end-to-end tests, put in front of the C library with LD_PRELOAD. Never
// linked into a tool. Driven by environment variables that only this library reads:
//
//   FAULT_KIND        open, read, write, lseek, fstat, close, malloc (requests of exactly 4000
//                     bytes), rename, fsync (fsync and fdatasync), unlink, flock, ftruncate,
//                     stat (stat and lstat), readlink, opendir, readdir, access (access and
//                     faccessat) or fchmod; the kind of call to fail
//   FAULT_NTH         which call of that kind fails, counted from 1 over the whole process
//   FAULT_KIND2, FAULT_NTH2
//                     a second call that fails the same way (0 for FAULT_NTH2: every call of
//                     that kind)
//   FAULT_ERRNO       the errno of the failure (malloc always fails with ENOMEM)
//   FAULT_SHORT=1     read and write only: instead of failing, the call moves half of the bytes
//                     asked for (nothing changes for a count below 2)
//   FAULT_SIGNAL      instead of failing, the chosen call is made and then this signal is sent
//                     to the process
//   FAULT_SIGNAL_AT_EXIT
//                     this signal is sent to the process in the last step of its exit, behind
//                     the destructors of the program's storage (a process that ends with _exit
//                     or by a signal never gets it)
//   FAULT_READ_ONLY=1 the file system is read-only: every open for writing, creating or cutting
//                     a file (outside /dev/), every rename and unlink and every access asking
//                     for writing fails with EROFS; opens for reading are made. These failures are
//                     not counted.
//   FAULT_COUNT_FILE  every call of the kinds above is appended to this file as one line:
//                     "<kind> <n> <target> <count>", target being the path opened or the path
//                     behind the descriptor; the failed call, if any, ends with " failed"
//
// Every call of a kind counts, whichever file it is on: the tests derive what each one means
// from the path in the count file.

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <type_traits>

namespace {

enum Kind {
  kindOpen,
  kindRead,
  kindWrite,
  kindLseek,
  kindFstat,
  kindClose,
  kindMalloc,
  kindRename,
  kindFsync,
  kindUnlink,
  kindFlock,
  kindFtruncate,
  kindStat,
  kindReadlink,
  kindOpendir,
  kindReaddir,
  kindAccess,
  kindFchmod,
  kindCount
};
const char* const kindNames[kindCount] = {
    "open",   "read",  "write",     "lseek", "fstat",    "close",   "malloc",  "rename", "fsync",
    "unlink", "flock", "ftruncate", "stat",  "readlink", "opendir", "readdir", "access", "fchmod"};

struct Config {
  bool ready;
  int failKind;  // -1 for none
  unsigned long failNth;
  int failKind2;  // -1 for none
  unsigned long failNth2;
  int failErrno;
  bool failShort;
  int failSignal;  // 0 for none
  const char* countFile;
  bool readOnly;
  unsigned long calls[kindCount];
};
Config config = {false, -1, 0, -1, 0, 0, false, 0, nullptr, false, {}};

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using Open2Fn = int (*)(const char*, int);
using OpenAt2Fn = int (*)(int, const char*, int);
using CreatFn = int (*)(const char*, mode_t);
using ReadFn = ssize_t (*)(int, void*, size_t);
using ReadChkFn = ssize_t (*)(int, void*, size_t, size_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using LseekFn = off_t (*)(int, off_t, int);
using FstatFn = int (*)(int, struct stat*);
using Fstat64Fn = int (*)(int, struct stat64*);
using Fxstat64Fn = int (*)(int, int, struct stat64*);
using Fstatat64Fn = int (*)(int, const char*, struct stat64*, int);
using Fxstatat64Fn = int (*)(int, int, const char*, struct stat64*, int);
using Lseek64Fn = off64_t (*)(int, off64_t, int);
using FxstatFn = int (*)(int, int, struct stat*);
using FstatatFn = int (*)(int, const char*, struct stat*, int);
using FxstatatFn = int (*)(int, int, const char*, struct stat*, int);
using CloseFn = int (*)(int);
using MallocFn = void* (*)(size_t);
using RenameFn = int (*)(const char*, const char*);
using FdFn = int (*)(int);
using PathFn = int (*)(const char*);
using FlockFn = int (*)(int, int);
using FtruncateFn = int (*)(int, off_t);
using Ftruncate64Fn = int (*)(int, off64_t);
using StatFn = int (*)(const char*, struct stat*);
using Stat64Fn = int (*)(const char*, struct stat64*);
using XstatFn = int (*)(int, const char*, struct stat*);
using Xstat64Fn = int (*)(int, const char*, struct stat64*);
using ReadlinkFn = ssize_t (*)(const char*, char*, size_t);
using OpendirFn = DIR* (*)(const char*);
using ReaddirFn = struct dirent* (*)(DIR*);
using Readdir64Fn = struct dirent64* (*)(DIR*);
using AccessFn = int (*)(const char*, int);
using FaccessatFn = int (*)(int, const char*, int, int);
using FchmodFn = int (*)(int, mode_t);

void* next(const char* name) {
  return dlsym(RTLD_NEXT, name);
}

template <typename Fn>
Fn real(Fn& slot, const char* name) {
  if (slot == nullptr) slot = reinterpret_cast<Fn>(next(name));
  return slot;
}

ReadFn realReadFn = nullptr;
WriteFn realWriteFn = nullptr;
OpenFn realOpenFn = nullptr;

void setup() {
  if (config.ready) return;
  config.ready = true;
  const char* kind = getenv("FAULT_KIND");
  if (kind != nullptr) {
    for (int k = 0; k < kindCount; ++k) {
      if (strcmp(kind, kindNames[k]) == 0) config.failKind = k;
    }
  }
  const char* nth = getenv("FAULT_NTH");
  config.failNth = nth != nullptr ? strtoul(nth, nullptr, 10) : 0;
  const char* kind2 = getenv("FAULT_KIND2");
  if (kind2 != nullptr) {
    for (int k = 0; k < kindCount; ++k) {
      if (strcmp(kind2, kindNames[k]) == 0) config.failKind2 = k;
    }
  }
  const char* nth2 = getenv("FAULT_NTH2");
  config.failNth2 = nth2 != nullptr ? strtoul(nth2, nullptr, 10) : 0;
  const char* signalNumber = getenv("FAULT_SIGNAL");
  config.failSignal = signalNumber != nullptr ? atoi(signalNumber) : 0;
  const char* number = getenv("FAULT_ERRNO");
  config.failErrno = number != nullptr ? atoi(number) : EIO;
  const char* shortCount = getenv("FAULT_SHORT");
  config.failShort = shortCount != nullptr && strcmp(shortCount, "1") == 0;
  config.countFile = getenv("FAULT_COUNT_FILE");
  const char* readOnly = getenv("FAULT_READ_ONLY");
  config.readOnly = readOnly != nullptr && strcmp(readOnly, "1") == 0;
}

// True, with errno EROFS, when a read-only file system refuses a change at path: an open with
// these flags (-1 for a change that is no open, such as a rename).
bool refusedAsReadOnly(const char* path, int flags) {
  setup();
  if (!config.readOnly) return false;
  if (path != nullptr && strncmp(path, "/dev/", 5) == 0) return false;
  if (flags != -1 && (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) == 0) return false;
  errno = EROFS;
  return true;
}

// Appends text to the count file with the real calls, so nothing of it counts.
void note(int kind, unsigned long n, const char* target, size_t count, bool failed) {
  if (config.countFile == nullptr) return;
  int saved = errno;
  int fd =
      real(realOpenFn, "open")(config.countFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    char line[4400];
    int length = snprintf(line, sizeof line, "%s %lu %s %zu%s\n", kindNames[kind], n,
                          target != nullptr ? target : "-", count, failed ? " failed" : "");
    if (length > 0) {
      if (static_cast<size_t>(length) >= sizeof line) length = sizeof line - 1;
      real(realWriteFn, "write")(fd, line, static_cast<size_t>(length));
    }
    static CloseFn realClose = nullptr;
    real(realClose, "close")(fd);
  }
  errno = saved;
}

void noteDescriptor(int kind, unsigned long n, int fd, size_t count, bool failed) {
  if (config.countFile == nullptr) return;
  int saved = errno;
  char link[64];
  char target[4200];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  static ReadlinkFn realReadlink = nullptr;
  ssize_t length = real(realReadlink, "readlink")(link, target, sizeof target - 1);
  if (length < 0) length = snprintf(target, sizeof target, "fd%d", fd);
  target[length] = '\0';
  errno = saved;
  note(kind, n, target, count, failed);
}

// Set by strike when the call struck is the second fault, which always fails with the errno.
bool struckSecond = false;

// True when the call struck moves half of its bytes instead of failing.
bool shortOnly() {
  return config.failShort && !struckSecond;
}

// Sends the signal of FAULT_SIGNAL once its call has been made.
bool signalPending = false;
void sendPendingSignal() {
  if (!signalPending) return;
  signalPending = false;
  int saved = errno;
  kill(getpid(), config.failSignal);
  errno = saved;
}

// Counts a call of kind; true when this one is to fail. With FAULT_SIGNAL the chosen call does
// not fail: the signal is sent behind it.
bool strike(int kind, unsigned long& n) {
  setup();
  n = ++config.calls[kind];
  bool chosen = config.failKind == kind && n == config.failNth;
  struckSecond = false;
  if (chosen && config.failSignal != 0) {
    signalPending = true;
    return false;
  }
  if (chosen) return true;
  struckSecond = config.failKind2 == kind && (config.failNth2 == 0 || n == config.failNth2);
  return struckSecond;
}

// What a failed call gives: a null pointer, or -1.
template <typename Result>
Result failedResult() {
  if constexpr (std::is_pointer_v<Result>) {
    return nullptr;
  } else {
    return static_cast<Result>(-1);
  }
}

// A call of a kind without a short form: counted, failed when its turn has come, else made. Its
// record names the target (a path), or else the descriptor, and the amount (an offset).
template <typename Call>
auto countedCall(int kind, const char* target, int fd, size_t amount, Call call)
    -> decltype(call()) {
  unsigned long n = 0;
  bool fail = strike(kind, n) && !shortOnly();
  if (target != nullptr) {
    note(kind, n, target, amount, fail);
  } else {
    noteDescriptor(kind, n, fd, amount, fail);
  }
  if (fail) {
    errno = config.failErrno;
    return failedResult<decltype(call())>();
  }
  auto result = call();
  sendPendingSignal();
  return result;
}

template <typename Call>
auto simpleCall(int kind, const char* target, int fd, Call call) -> decltype(call()) {
  return countedCall(kind, target, fd, 0, call);
}

// Opens of every form: the failing one sets errno and opens nothing.
template <typename Call>
int openCall(const char* path, int flags, Call call) {
  if (refusedAsReadOnly(path, flags)) return -1;
  return simpleCall(kindOpen, path, -1, call);
}

template <typename Call>
int fstatCall(int fd, Call call) {
  return simpleCall(kindFstat, nullptr, fd, call);
}

// One lseek or lseek64: counted, failed when its turn has come, else passed on.
template <typename Call>
auto lseekCall(int fd, off64_t offset, Call call) -> decltype(call()) {
  return countedCall(kindLseek, nullptr, fd, static_cast<size_t>(offset), call);
}

bool hasMode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// A read or a write: counted; failed when its turn has come, or (with the short form) made for
// half the count.
template <typename Call>
ssize_t transferCall(int kind, int fd, size_t count, Call call) {
  unsigned long n = 0;
  bool fail = strike(kind, n);
  noteDescriptor(kind, n, fd, count, fail);
  if (fail && !shortOnly()) {
    errno = config.failErrno;
    return -1;
  }
  if (fail && shortOnly() && count >= 2) count /= 2;
  ssize_t result = call(count);
  sendPendingSignal();
  return result;
}

ssize_t readCall(int fd, void* buffer, size_t count) {
  return transferCall(kindRead, fd, count,
                      [&](size_t made) { return real(realReadFn, "read")(fd, buffer, made); });
}

// Allocations made while dlsym finds the real malloc come from here; they are never freed.
alignas(16) unsigned char bootstrap[65536];
size_t bootstrapUsed = 0;
bool findingMalloc = false;

// Runs among the destructors of the shared libraries, which exit calls after those of the
// program itself.
__attribute__((destructor)) void signalAtExit() {
  const char* signalNumber = getenv("FAULT_SIGNAL_AT_EXIT");
  if (signalNumber != nullptr && atoi(signalNumber) > 0) kill(getpid(), atoi(signalNumber));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (hasMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return openCall(path, flags, [&] { return real(realOpenFn, "open")(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (hasMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  static OpenFn realOpen64 = nullptr;
  return openCall(path, flags, [&] { return real(realOpen64, "open64")(path, flags, mode); });
}

int __open_2(const char* path, int flags) {
  static Open2Fn realOpen2 = nullptr;
  return openCall(path, flags, [&] { return real(realOpen2, "__open_2")(path, flags); });
}

int __open64_2(const char* path, int flags) {
  static Open2Fn realOpen642 = nullptr;
  return openCall(path, flags, [&] { return real(realOpen642, "__open64_2")(path, flags); });
}

int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (hasMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  static OpenAtFn realOpenat = nullptr;
  return openCall(path, flags,
                  [&] { return real(realOpenat, "openat")(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (hasMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  static OpenAtFn realOpenat64 = nullptr;
  return openCall(path, flags,
                  [&] { return real(realOpenat64, "openat64")(dirfd, path, flags, mode); });
}

int __openat_2(int dirfd, const char* path, int flags) {
  static OpenAt2Fn realOpenat2 = nullptr;
  return openCall(path, flags, [&] { return real(realOpenat2, "__openat_2")(dirfd, path, flags); });
}

int creat(const char* path, mode_t mode) {
  static CreatFn realCreat = nullptr;
  return openCall(path, O_CREAT | O_WRONLY | O_TRUNC,
                  [&] { return real(realCreat, "creat")(path, mode); });
}

int creat64(const char* path, mode_t mode) {
  static CreatFn realCreat64 = nullptr;
  return openCall(path, O_CREAT | O_WRONLY | O_TRUNC,
                  [&] { return real(realCreat64, "creat64")(path, mode); });
}

ssize_t read(int fd, void* buffer, size_t count) {
  return readCall(fd, buffer, count);
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size) {
  (void)size;
  return readCall(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  return transferCall(kindWrite, fd, count,
                      [&](size_t made) { return real(realWriteFn, "write")(fd, buffer, made); });
}

off_t lseek(int fd, off_t offset, int whence) {
  static LseekFn realLseek = nullptr;
  return lseekCall(fd, offset, [&] { return real(realLseek, "lseek")(fd, offset, whence); });
}

off64_t lseek64(int fd, off64_t offset, int whence) {
  static Lseek64Fn realLseek64 = nullptr;
  return lseekCall(fd, offset, [&] { return real(realLseek64, "lseek64")(fd, offset, whence); });
}

int fstat(int fd, struct stat* info) {
  static FstatFn realFstat = nullptr;
  return fstatCall(fd, [&] { return real(realFstat, "fstat")(fd, info); });
}

int fstat64(int fd, struct stat64* info) {
  static Fstat64Fn realFstat64 = nullptr;
  return fstatCall(fd, [&] { return real(realFstat64, "fstat64")(fd, info); });
}

int __fxstat(int version, int fd, struct stat* info) {
  static FxstatFn realFxstat = nullptr;
  return fstatCall(fd, [&] { return real(realFxstat, "__fxstat")(version, fd, info); });
}

int __fxstat64(int version, int fd, struct stat64* info) {
  static Fxstat64Fn realFxstat64 = nullptr;
  return fstatCall(fd, [&] { return real(realFxstat64, "__fxstat64")(version, fd, info); });
}

int fstatat(int dirfd, const char* path, struct stat* info, int flags) {
  static FstatatFn realFstatat = nullptr;
  return fstatCall(dirfd, [&] { return real(realFstatat, "fstatat")(dirfd, path, info, flags); });
}

int fstatat64(int dirfd, const char* path, struct stat64* info, int flags) {
  static Fstatat64Fn realFstatat64 = nullptr;
  return fstatCall(dirfd,
                   [&] { return real(realFstatat64, "fstatat64")(dirfd, path, info, flags); });
}

int __fxstatat(int version, int dirfd, const char* path, struct stat* info, int flags) {
  static FxstatatFn realFxstatat = nullptr;
  return fstatCall(
      dirfd, [&] { return real(realFxstatat, "__fxstatat")(version, dirfd, path, info, flags); });
}

int __fxstatat64(int version, int dirfd, const char* path, struct stat64* info, int flags) {
  static Fxstatat64Fn realFxstatat64 = nullptr;
  return fstatCall(dirfd, [&] {
    return real(realFxstatat64, "__fxstatat64")(version, dirfd, path, info, flags);
  });
}

int close(int fd) {
  unsigned long n = 0;
  bool fail = strike(kindClose, n) && !shortOnly();
  noteDescriptor(kindClose, n, fd, 0, fail);
  static CloseFn realClose = nullptr;
  int result = real(realClose, "close")(fd);
  sendPendingSignal();
  if (fail) {
    // As on Linux after a failed close, the descriptor is released all the same.
    errno = config.failErrno;
    return -1;
  }
  return result;
}

void* malloc(size_t size) {
  static MallocFn realMalloc = nullptr;
  if (realMalloc == nullptr) {
    if (findingMalloc) {
      size_t start = (bootstrapUsed + 15) & ~static_cast<size_t>(15);
      if (start + size > sizeof bootstrap) return nullptr;
      bootstrapUsed = start + size;
      return bootstrap + start;
    }
    findingMalloc = true;
    realMalloc = reinterpret_cast<MallocFn>(next("malloc"));
    findingMalloc = false;
  }
  if (size != 4000) return realMalloc(size);
  unsigned long n = 0;
  bool fail = strike(kindMalloc, n) && !shortOnly();
  note(kindMalloc, n, "-", size, fail);
  if (fail) {
    errno = ENOMEM;
    return nullptr;
  }
  return realMalloc(size);
}

int rename(const char* from, const char* to) {
  static RenameFn realRename = nullptr;
  if (refusedAsReadOnly(to, -1)) return -1;
  return simpleCall(kindRename, to, -1, [&] { return real(realRename, "rename")(from, to); });
}

int fsync(int fd) {
  static FdFn realFsync = nullptr;
  return simpleCall(kindFsync, nullptr, fd, [&] { return real(realFsync, "fsync")(fd); });
}

int fdatasync(int fd) {
  static FdFn realFdatasync = nullptr;
  return simpleCall(kindFsync, nullptr, fd, [&] { return real(realFdatasync, "fdatasync")(fd); });
}

int unlink(const char* path) {
  static PathFn realUnlink = nullptr;
  if (refusedAsReadOnly(path, -1)) return -1;
  return simpleCall(kindUnlink, path, -1, [&] { return real(realUnlink, "unlink")(path); });
}

int flock(int fd, int operation) {
  static FlockFn realFlock = nullptr;
  return simpleCall(kindFlock, nullptr, fd,
                    [&] { return real(realFlock, "flock")(fd, operation); });
}

int ftruncate(int fd, off_t size) {
  static FtruncateFn realFtruncate = nullptr;
  return simpleCall(kindFtruncate, nullptr, fd,
                    [&] { return real(realFtruncate, "ftruncate")(fd, size); });
}

int ftruncate64(int fd, off64_t size) {
  static Ftruncate64Fn realFtruncate64 = nullptr;
  return simpleCall(kindFtruncate, nullptr, fd,
                    [&] { return real(realFtruncate64, "ftruncate64")(fd, size); });
}

int stat(const char* path, struct stat* info) {
  static StatFn realStat = nullptr;
  return simpleCall(kindStat, path, -1, [&] { return real(realStat, "stat")(path, info); });
}

int stat64(const char* path, struct stat64* info) {
  static Stat64Fn realStat64 = nullptr;
  return simpleCall(kindStat, path, -1, [&] { return real(realStat64, "stat64")(path, info); });
}

int lstat(const char* path, struct stat* info) {
  static StatFn realLstat = nullptr;
  return simpleCall(kindStat, path, -1, [&] { return real(realLstat, "lstat")(path, info); });
}

int lstat64(const char* path, struct stat64* info) {
  static Stat64Fn realLstat64 = nullptr;
  return simpleCall(kindStat, path, -1, [&] { return real(realLstat64, "lstat64")(path, info); });
}

int __xstat(int version, const char* path, struct stat* info) {
  static XstatFn realXstat = nullptr;
  return simpleCall(kindStat, path, -1,
                    [&] { return real(realXstat, "__xstat")(version, path, info); });
}

int __xstat64(int version, const char* path, struct stat64* info) {
  static Xstat64Fn realXstat64 = nullptr;
  return simpleCall(kindStat, path, -1,
                    [&] { return real(realXstat64, "__xstat64")(version, path, info); });
}

int __lxstat(int version, const char* path, struct stat* info) {
  static XstatFn realLxstat = nullptr;
  return simpleCall(kindStat, path, -1,
                    [&] { return real(realLxstat, "__lxstat")(version, path, info); });
}

int __lxstat64(int version, const char* path, struct stat64* info) {
  static Xstat64Fn realLxstat64 = nullptr;
  return simpleCall(kindStat, path, -1,
                    [&] { return real(realLxstat64, "__lxstat64")(version, path, info); });
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
  static ReadlinkFn realReadlink = nullptr;
  return simpleCall(kindReadlink, path, -1,
                    [&] { return real(realReadlink, "readlink")(path, buffer, size); });
}

DIR* opendir(const char* path) {
  static OpendirFn realOpendir = nullptr;
  return simpleCall(kindOpendir, path, -1, [&] { return real(realOpendir, "opendir")(path); });
}

struct dirent* readdir(DIR* listing) {
  static ReaddirFn realReaddir = nullptr;
  return simpleCall(kindReaddir, nullptr, dirfd(listing),
                    [&] { return real(realReaddir, "readdir")(listing); });
}

struct dirent64* readdir64(DIR* listing) {
  static Readdir64Fn realReaddir64 = nullptr;
  return simpleCall(kindReaddir, nullptr, dirfd(listing),
                    [&] { return real(realReaddir64, "readdir64")(listing); });
}

int access(const char* path, int mode) {
  static AccessFn realAccess = nullptr;
  // A read-only file system answers every question of writing with EROFS.
  if ((mode & W_OK) != 0 && refusedAsReadOnly(path, -1)) return -1;
  return simpleCall(kindAccess, path, -1, [&] { return real(realAccess, "access")(path, mode); });
}

int faccessat(int dirfd, const char* path, int mode, int flags) {
  static FaccessatFn realFaccessat = nullptr;
  if ((mode & W_OK) != 0 && refusedAsReadOnly(path, -1)) return -1;
  return simpleCall(kindAccess, path, -1,
                    [&] { return real(realFaccessat, "faccessat")(dirfd, path, mode, flags); });
}

int fchmod(int fd, mode_t mode) {
  static FchmodFn realFchmod = nullptr;
  return simpleCall(kindFchmod, nullptr, fd, [&] { return real(realFchmod, "fchmod")(fd, mode); });
}

}  // extern "C"
