#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The text a tool writes to standard output (the dumpers' source texts), held back in one buffer
// and written in large pieces. The fatal stop writes out what is held back before its message.

// Appends one line and its CR LF. With utf8 each byte goes out as the UTF-8 form of its code
// page 437 character; without it the bytes go out as they are. A failed write is recorded in
// pendingError (the caller tests with checkIo); nothing is written while an error is pending.
void writeTextLine(const unsigned char* chars, std::size_t count, bool utf8);
void writeTextLine(const char* text, bool utf8);

// A file name as a dump's text names it: printable ASCII, every other byte as "?", so that the
// line holding it ends at its own CR LF.
std::string dumpedFileName(const std::string& name);

// Writes out what is held back; a failure is recorded in pendingError.
void flushTextOutput();

// Writes out what is held back and gives 0 or the host's error number, recording nothing.
std::uint16_t writeHeldOutput();
