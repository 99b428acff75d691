/*
 * Table tests for two functions that work on raw bytes: one gives the first multi-byte UTF-8
 * character in a text, the other tells whether ending a text before a given next byte splits a
 * character. Both take a pointer and a length, so the tables can hold malformed bytes as well as
 * whole characters.
 */
#include "common/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pointer leads into text itself, so it holds only while that string lives unchanged.
const unsigned char* bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(Utf8Text, FindsWellFormedCharactersOnly) {
  struct Case {
    std::string text;
    std::string first;
  };
  const Case cases[] = {
      {"plain ASCII", ""},
      {"caf\xC3\xA9", "\xC3\xA9"},
      {"\x82t\xE9", ""},                    // code page 437 bytes, no UTF-8
      {"\xC0\xAF", ""},                     // overlong
      {"\xED\xA0\x80", ""},                 // a surrogate
      {"\xE2\x82", ""},                     // cut short at the end
      {"a\xE2\x82\xAC b", "\xE2\x82\xAC"},  // the euro sign
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(firstUtf8Character(bytes(c.text), c.text.size()), c.first);
  }
}

TEST(Utf8Text, TellsACutInsideACharacter) {
  struct Case {
    std::string kept;
    int next;
    bool inside;
  };
  const Case cases[] = {
      {"ab\xC3", 0xA9, true}, {"ab\xE2\x82", 0xAC, true},
      {"ab\xE2", 0x82, true}, {"ab\xC3\xA9", 0xA9, false},  // the character was whole
      {"abc", 0xA9, false},   {"ab\xC3", 'x', false},
      {"ab\xC3", -1, false},  {"ab\xE0", 0x80, false},  // E0 80 would be overlong
  };
  // E2 82 with AC to follow splits the euro sign, while -1 is no byte value and so completes
  // nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kept);
    EXPECT_EQ(cutInsideUtf8(bytes(c.kept), c.kept.size(), c.next), c.inside);
  }
}

}  // namespace
