#pragma once

// Simple models of the readers, written from their rules and not from their code, for the fuzz
// targets to compare against.

#include <cstdint>
#include <optional>
#include <string>

// The value of a number token, or nothing for an invalid one.
std::optional<std::int32_t> modelToken(const std::string& token);

// The count parser of npc.txt.
std::int32_t modelTextToNumber(const std::string& text);

// A source text read from memory; nothing behind the first Ctrl-Z exists. A UTF-8 byte-order
// mark at the start is not part of the text. When the first CR or LF is a CR, lines end with CR
// (an LF behind it belongs to the line end, any other LF is a character); when it is an LF,
// lines end with LF, CR LF or a lone CR.
struct ModelText {
  std::string bytes;
  std::size_t end = 0;
  bool lfLineEnds = false;
  std::size_t position = 0;
  bool failed = false;  // an invalid number was read
  bool utf16 = false;   // the text starts as UTF-16 (FF FE, FE FF, 00 x 00 y, x 00 y 00): refused
  // Of the last readLine: the length of the whole line, the byte behind the part kept (-1 when
  // nothing was cut), and whether a byte of the line is 128 or above.
  std::size_t lineLength = 0;
  int byteAfterCut = -1;
  bool highByte = false;

  explicit ModelText(const std::string& text);
  void skipLine();
  std::string readLine(std::size_t maxLength);
  std::int32_t readNumber();
  bool atEnd() const { return position >= end; }
  bool endsLineAt(std::size_t at) const;
};
