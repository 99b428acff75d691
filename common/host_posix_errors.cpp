/*
 * Translates errno values of failed host calls into DOS error numbers and keeps the words for the
 * latest failure. The two are separate: dosErrorOf leaves failureText alone, so a failing service
 * needs noteHostFailure too.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/host.h"
#include "common/host_posix.h"

namespace {
std::string failureText;
}

std::uint16_t dosErrorOf(int error, HostStep step) {
  switch (error) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case EROFS:
      return 150;
    case ENXIO:
    case ENODEV:
      return 152;
    case ESPIPE:
      return 156;
    case EIO:
      // EIO does not tell the direction, so the step decides.
      if (step == HostStep::read) return 161;
      if (step == HostStep::write) return 160;
      return 162;
    default:
      // Errors without a case land here, such as EINVAL from a seek to a negative offset, which
      // gives 156.
      if (step == HostStep::seek) return 156;
      return 162;
  }
}

void noteHostFailure(const std::string& text) {
  failureText = text;
}

// The reference is to the shared string, so a later noteHostFailure changes what the caller holds.
const std::string& hostFailureText() {
  return failureText;
}

const char* kindNotRegular(unsigned mode) {
  if (S_ISDIR(mode)) return "it is a directory, not a regular file";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}
