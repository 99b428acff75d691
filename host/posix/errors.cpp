#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/host.h"
#include "host/posix/host_posix.h"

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
    case EIO:
      if (step == HostStep::read) return errorNumber::readFault;
      if (step == HostStep::write) return errorNumber::writeFault;
      return errorNumber::generalFailure;
    default:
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
