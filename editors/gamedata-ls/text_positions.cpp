/*
 * Converts between byte offsets and editor positions, which count UTF-16 units within a line.
 * lineTableOf finds the line starts once; the other functions take that table with the same text
 * and walk a single line character by character. A table must be built again whenever its text
 * changes.
 */
#include "editors/gamedata-ls/text_positions.h"

#include "common/code_page_437.h"

namespace {

// The end of a line's characters, its line end left out.
std::uint32_t contentEnd(const LineTable& table, std::string_view text, std::uint32_t line) {
  std::uint32_t end = line + 1 < table.starts.size() ? table.starts[line + 1]
                                                     : static_cast<std::uint32_t>(text.size());
  // LF is taken off before CR, so "ab\r\n" ends at 2. The comparison with the start keeps an empty
  // line from reaching into the line before it.
  if (end > table.starts[line] && text[end - 1] == '\n') --end;
  if (end > table.starts[line] && text[end - 1] == '\r') --end;
  return end;
}

// Bytes and UTF-16 units of the character at at.
void characterAt(std::string_view text, std::uint32_t at, std::uint32_t& bytes,
                 std::uint32_t& units) {
  const unsigned char first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) {
    bytes = 1;
    units = 1;
    return;
  }
  char32_t c;
  const std::size_t length =
      decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, c);
  // A malformed byte counts as one unit, so the walk always moves forward.
  if (length == 0) {
    bytes = 1;
    units = 1;
    return;
  }
  bytes = static_cast<std::uint32_t>(length);
  // A character above U+FFFF is a surrogate pair in UTF-16: four UTF-8 bytes, two units.
  units = c >= 0x10000 ? 2 : 1;
}

// Walks a line from its start until position.character UTF-16 units are passed or its
// characters end: the byte offset reached and the units passed.
struct Reached {
  std::uint32_t at;
  std::uint32_t units;
};

Reached walkTo(const LineTable& table, std::string_view text, Position position) {
  const std::uint32_t end = contentEnd(table, text, position.line);
  std::uint32_t at = table.starts[position.line];
  std::uint32_t units = 0;
  // The units may overshoot by one: character 1 inside a pair stops behind it with 2 units.
  // holdsPosition detects this by comparing them.
  while (at < end && units < position.character) {
    std::uint32_t bytes;
    std::uint32_t width;
    characterAt(text, at, bytes, width);
    // decodeUtf8 sees the rest of the text, not just this line, so the step is capped at the
    // line's end.
    if (at + bytes > end) bytes = end - at;
    at += bytes;
    units += width;
  }
  return Reached{at, units};
}

}  // namespace

LineTable lineTableOf(std::string_view text) {
  LineTable table;
  table.starts.push_back(0);
  const std::uint32_t size = static_cast<std::uint32_t>(text.size());
  for (std::uint32_t i = 0; i < size; ++i) {
    if (text[i] == '\n') {
      table.starts.push_back(i + 1);
    } else if (text[i] == '\r') {
      // CR LF is passed as one line end: "a\r\nb\rc" gives the starts 0, 3 and 5.
      if (i + 1 < size && text[i + 1] == '\n') ++i;
      table.starts.push_back(i + 1);
    }
  }
  return table;
}

std::uint32_t offsetOf(const LineTable& table, std::string_view text, Position position) {
  if (position.line >= table.starts.size()) return static_cast<std::uint32_t>(text.size());
  return walkTo(table, text, position).at;
}

Position positionOf(const LineTable& table, std::string_view text, std::uint32_t offset) {
  if (offset > text.size()) offset = static_cast<std::uint32_t>(text.size());
  std::uint32_t low = 0;
  std::uint32_t high = static_cast<std::uint32_t>(table.starts.size());
  // The line at low starts at or before offset, and high is past the last line or starts behind
  // offset. The first start is 0, so this holds from the beginning.
  while (high - low > 1) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (table.starts[middle] <= offset) {
      low = middle;
    } else {
      high = middle;
    }
  }
  const std::uint32_t end = contentEnd(table, text, low);
  if (offset > end) offset = end;
  std::uint32_t at = table.starts[low];
  std::uint32_t units = 0;
  while (at < offset) {
    std::uint32_t bytes;
    std::uint32_t width;
    characterAt(text, at, bytes, width);
    // An offset inside a character stands for the character's start.
    if (at + bytes > offset) break;
    at += bytes;
    units += width;
  }
  return Position{low, units};
}

bool holdsPosition(const LineTable& table, std::string_view text, Position position) {
  if (position.line >= table.starts.size()) return false;
  // Fewer units mean the line ended too early, more mean the position splits a pair.
  return walkTo(table, text, position).units == position.character;
}
