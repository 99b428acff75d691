/*
 * Checks that line and character positions map to byte offsets and back. Each text is first turned
 * into a table of line starts, which both conversions take together with that same text. A
 * four-byte character counts as two units and a stray byte as one, and a position past the end of
 * its line or of the text falls back to that end.
 */
#include "editors/gamedata-ls/text_positions.h"

#include <gtest/gtest.h>

namespace {

struct LinePositionCase {
  const char* name;
  std::string text;
  Position position;
  std::uint32_t offset;
};

TEST(TextPositions, UnitsAndLineEnds) {
  const std::vector<LinePositionCase> cases = {
      {"start", "ab\ncd", {0, 0}, 0},
      {"LF ends a line", "ab\ncd", {1, 1}, 4},
      {"CR LF ends a line", "ab\r\ncd", {1, 0}, 4},
      {"CR alone ends a line", "ab\rcd", {1, 2}, 5},
      {"behind the line's end: its end", "ab\r\ncd", {0, 9}, 2},
      {"behind the last line: the text's end", "ab\ncd", {7, 0}, 5},
      {"two-byte character is one unit", "\xC3\xA9x", {0, 1}, 2},
      {"three-byte character is one unit", "\xE2\x98\xBAx", {0, 1}, 3},
      {"four-byte character is two units", "\xF0\x9F\x98\x80x", {0, 2}, 4},
      {"a byte that is not UTF-8 is one unit", "\xFFx", {0, 1}, 1},
      {"a cut sequence is one unit a byte", "\xE2\x98x", {0, 2}, 2},
      {"empty text", "", {0, 0}, 0},
  };
  for (const LinePositionCase& c : cases) {
    const LineTable table = lineTableOf(c.text);
    EXPECT_EQ(offsetOf(table, c.text, c.position), c.offset) << c.name;
  }
}

TEST(TextPositions, OffsetsRoundTrip) {
  const std::string text = "a\xC3\xA9\r\n\xF0\x9F\x98\x80z\rq\n\xFF";
  const LineTable table = lineTableOf(text);
  ASSERT_EQ(table.starts.size(), 4u);
  // Every offset at the start of a character maps to a position and back.
  for (std::uint32_t offset : {0u, 1u, 3u, 5u, 9u, 10u, 11u, 12u, 13u}) {
    const Position position = positionOf(table, text, offset);
    EXPECT_EQ(offsetOf(table, text, position), offset) << offset;
  }
  EXPECT_EQ(positionOf(table, text, 9).line, 1u);
  EXPECT_EQ(positionOf(table, text, 9).character, 2u);
}

}  // namespace
