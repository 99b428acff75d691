#pragma once

// The read-ahead of the benchmark's floor programs: the text, open as text, read 16384 bytes at
// a time as the tools read it, and the byte at the read position. Each floor program is one file
// that includes this once.

#include <unistd.h>

namespace {

unsigned char buffer[16384];
unsigned fill = 0;
unsigned next = 0;
bool ended = false;
int text = -1;

// The byte at the read position, reading the next piece when the held one is used up; -1 at the
// end of the text.
int peek() {
  if (ended) return -1;
  if (next == fill) {
    ssize_t got = read(text, buffer, sizeof buffer);
    if (got <= 0) {
      ended = true;
      return -1;
    }
    fill = static_cast<unsigned>(got);
    next = 0;
  }
  return buffer[next];
}

}  // namespace
