#pragma once

// Pieces shared by the POSIX host files; nothing outside the POSIX host includes this.

#include <cerrno>
#include <cstdint>
#include <string>

#include "host/failure_text.h"

enum class HostStep : std::uint8_t { open, create, read, write, seek, size, close, query };

// The DOS error number of a POSIX errno for the given kind of step.
std::uint16_t dosErrorOf(int error, HostStep step);

// A failed system call of the given kind of step: notes the system's words for the error as the
// failure text and gives its DOS error number. With the path of the call, a missing file tells 3
// when a directory on the path is missing, and a socket is refused as a file that is not a
// regular file (5), not taken for a device that is not ready.
std::uint16_t failedCall(int error, HostStep step, const std::string& path = std::string());

// Applies the letter-case rule to the last component of path. Gives 0 and the name to use, or 2
// when several entries match without regard to case and none exactly (the failure text names
// them).
std::uint16_t resolveLetterCase(const std::string& path, std::string& resolved);

// 2 for a missing file, 3 when a directory on the path is missing.
std::uint16_t missingPathError(const std::string& path);

// path as the system calls take it: path itself, or for a path longer than the system takes in
// one call, the same file named through a descriptor of its directory (kept open until the
// next long path of another directory).
std::string systemPath(const std::string& path);

// The full path of the running program when the system's own name of it is too long to be
// told: worked out from the name it was started by and the directory it was started in.
std::string longProgramPath();

// The descriptor the console writes to; -1 before Host::consoleOpen.
extern volatile int consoleDescriptor;

// Why a file of this mode is not a regular file ("it is a FIFO, not a regular file").
const char* kindNotRegular(unsigned mode);

// Makes call again for as long as a signal interrupts it (-1 with EINTR); gives its result.
template <typename Call>
auto retryingInterrupted(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

// How a failure in directory, the temporary directory, names it: "the temporary directory named
// by TMPDIR (/scratch)", or without TMPDIR "the temporary directory" and the directory.
std::string temporaryDirectoryName(const std::string& directory);

// A failed step in the temporary directory: notes the failure text naming the directory and
// gives the DOS error number (3 for a directory that is missing or no directory).
std::uint16_t temporaryDirectoryFailed(int error, const std::string& directory, HostStep step);

// The new file of a replacement made in the temporary directory, and that directory: a failed
// write, flush, cut or close of it names the directory. -1 when there is none.
extern int temporaryFileDescriptor;
extern std::string temporaryFileDirectory;

// failedCall for a step on the open file fd.
inline std::uint16_t failedOn(int fd, int error, HostStep step) {
  if (fd >= 0 && fd == temporaryFileDescriptor) {
    return temporaryDirectoryFailed(error, temporaryFileDirectory, step);
  }
  return failedCall(error, step);
}
