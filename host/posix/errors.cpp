/*
 * Turns the errno of a failed system call into the DOS error number and the text that the host
 * reports. failedCall notes the text and takes the number from dosErrorOf, unless the path can
 * tell more; kindNotRegular words the refusal of a file by its mode.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/host.h"
#include "host/posix/host_posix.h"

// The errno comes in as a value because the stat below may overwrite the global one.
std::uint16_t failedCall(int error, HostStep step, const std::string& path) {
  // A socket cannot be opened at all (ENXIO): refused as every other file that is not a regular
  // file is, not taken for a device that is not ready.
  struct stat info;
  if (error == ENXIO && !path.empty() && stat(systemPath(path).c_str(), &info) == 0 &&
      S_ISSOCK(info.st_mode)) {
    noteHostFailure(kindNotRegular(info.st_mode));
    return errorNumber::accessDenied;
  }
  noteHostFailure(std::strerror(error));
  // Without a path, ENOENT falls through to dosErrorOf and is fileNotFound.
  if (error == ENOENT && !path.empty()) return missingPathError(path);
  return dosErrorOf(error, step);
}

std::uint16_t dosErrorOf(int error, HostStep step) {
  switch (error) {
    case ENOENT:
      return errorNumber::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return errorNumber::pathNotFound;
    case EMFILE:
    case ENFILE:
      return errorNumber::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return errorNumber::accessDenied;
    case EBADF:
      return errorNumber::invalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return errorNumber::diskWriteError;
    case EROFS:
      return errorNumber::diskWriteProtected;
    case ENXIO:
    case ENODEV:
      return errorNumber::driveNotReady;
    case ESPIPE:
      return errorNumber::seekError;
    // EIO does not say which way the data went, so the step chooses between the read and the write
    // fault.
    case EIO:
      if (step == HostStep::read) return errorNumber::readFault;
      if (step == HostStep::write) return errorNumber::writeFault;
      return errorNumber::generalFailure;
    default:
      // An lseek refused with EINVAL ends here and still reports a seek error.
      if (step == HostStep::seek) return errorNumber::seekError;
      return errorNumber::generalFailure;
  }
}

const char* kindNotRegular(unsigned mode) {
  if (S_ISDIR(mode)) return "it is a directory, not a regular file";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}
