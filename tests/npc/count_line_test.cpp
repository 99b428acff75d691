/*
 * Turns each sample into a short string, parses it with textToNumber and hands both to
 * countLineReading, whose sentence must match; an empty sentence means there is nothing to tell.
 */
#include "npc/count_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "npc/npc_text.h"

namespace {

TEST(CountLineReading, SaysHowTheOldRulesReadALine) {
  struct Case {
    const char* line;
    const char* reading;
  };
  // Letters up to F have their hexadecimal value while the base stays 10: "1A" is 1 * 10 + 10 = 20
  // and "FF" is 15 * 10 + 15 = 165.
  const Case cases[] = {
      {"12", ""},
      {"-3", ""},
      {"0000000000007", ""},
      {"4294967295", ""},
      {"", "the count line is empty and reads as 0"},
      {"two", "the count line \"two\" holds no digit and reads as 0"},
      {"-", "the count line \"-\" holds no digit and reads as 0"},
      {"2 ", "the count line \"2 \" reads as 20: a blank counts as the digit 0"},
      {"1A", "the count line \"1A\" reads as 20: \"A\" counts as the digit 10"},
      {"FF", "the count line \"FF\" reads as 165: \"F\" counts as the digit 15"},
      {"3-", "the count line \"3-\" reads as 30: \"-\" counts as the digit 0"},
      {"1\t", "the count line \"1\t\" reads as 10: a tab counts as the digit 0"},
      {"4294967296",
       "the count line \"4294967296\" has more digits than a 32-bit number holds; its value "
       "wraps to 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ShortString line{};
    // The length is one byte, so a sample may have at most 255 characters.
    line.length = static_cast<std::uint8_t>(std::strlen(c.line));
    std::memcpy(line.chars, c.line, line.length);
    EXPECT_EQ(countLineReading(line, textToNumber(line)), c.reading);
  }
}

}  // namespace
