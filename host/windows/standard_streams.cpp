/*
 * Moves raw bytes through descriptors 0 and 1, each request capped at INT_MAX because _read and
 * _write return an int.
 */
#include "host/standard_streams.h"

#include <fcntl.h>
#include <io.h>

#include <climits>

void setStandardStreamsBinary() {
  // Text mode would translate line ends and take Ctrl-Z as the end of input.
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
}

std::int64_t readStandardInput(void* buffer, std::size_t count) {
  const unsigned int asked = count > INT_MAX ? INT_MAX : static_cast<unsigned int>(count);
  const int got = _read(0, buffer, asked);
  return got < 0 ? -1 : got;
}

bool writeStandardOutput(const void* bytes, std::size_t count) {
  const char* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const unsigned int asked = count > INT_MAX ? INT_MAX : static_cast<unsigned int>(count);
    const int put = _write(1, at, asked);
    if (put <= 0) return false;
    // A write may take fewer bytes than asked; the next one continues behind them.
    at += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}
