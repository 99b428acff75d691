#pragma once

// Positions of the editor in a text of bytes: lines end at LF, CR LF or CR, and a character is
// counted in UTF-16 code units: a byte below 128 is one, a well-formed UTF-8 character one or
// two (above U+FFFF), and every other byte one.

#include <cstdint>
#include <string_view>
#include <vector>

struct Position {
  std::uint32_t line;
  std::uint32_t character;
};

struct LineTable {
  std::vector<std::uint32_t> starts;  // byte offset of each line's start; never empty
};

LineTable lineTableOf(std::string_view text);

// The byte offset of a position; a character behind its line's end is taken as the end, a line
// behind the last as the text's end.
std::uint32_t offsetOf(const LineTable& table, std::string_view text, Position position);
Position positionOf(const LineTable& table, std::string_view text, std::uint32_t offset);
// False for a position the text has not: a line behind the last, a character behind the end of
// its line (or inside a character of two units).
bool holdsPosition(const LineTable& table, std::string_view text, Position position);
