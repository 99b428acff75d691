#pragma once

#include <cstdint>
#include <string>

#include "common/short_string.h"
#include "host/host.h"

// Bytes of a source text read by one host read.
constexpr std::uint32_t sourceBufferSize = 16384;

// A text file opened for reading. Its lines end with CR (an LF directly behind the CR belongs to
// the line end); a text that holds no CR before its logical end has LF line ends instead. The
// first Ctrl-Z ends the text. Behind the end, lines are empty and numbers 0, without error.
struct SourceText {
  std::string name;
  bool open;
  bool lfLineEnds;
  bool ended;  // the last byte is taken, or a Ctrl-Z reached
  HostHandle handle;
  std::uint32_t fill;      // bytes in buffer
  std::uint32_t next;      // index of the next byte in buffer
  std::uint32_t line;      // line of the read position, counted from 1
  std::uint32_t itemLine;  // line on which the last line or number read began
  unsigned char buffer[sourceBufferSize];
};

void openText(SourceText& text, const std::string& name);
// Reads the rest of the current line, cut to maxLength (1 to 255) characters, into the
// short-string field (length byte and characters only), then moves to the next line.
void readLine(SourceText& text, std::uint8_t maxLength, unsigned char* field);
inline void readLine(SourceText& text, std::uint8_t maxLength, ShortString& line) {
  readLine(text, maxLength, &line.length);
}
// The next number token, which may stand on a later line; the position stays behind it.
std::int32_t readNumber(SourceText& text);
void skipLine(SourceText& text);
void closeText(SourceText& text);
// True when no byte of the text is left to read (its end, or a Ctrl-Z).
bool atEndOfText(SourceText& text);
