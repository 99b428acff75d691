/*
 * Reads and writes the standard streams through bare system calls, starting again when a signal
 * interrupts one.
 */
#include "host/standard_streams.h"

#include <unistd.h>
#include <cerrno>

void setStandardStreamsBinary() {}

std::int64_t readStandardInput(void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, count);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool writeStandardOutput(const void* bytes, std::size_t count) {
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t put = ::write(STDOUT_FILENO, at, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: of 100 bytes with 60 put, 40 remain for the next round.
    at += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}
