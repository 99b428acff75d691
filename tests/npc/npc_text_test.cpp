/*
 * Checks the number parser, its digit and power helpers and the text operations on short strings,
 * with shortString building the inputs and plain turning results back into something comparable.
 */
#include "npc/npc_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The text may have at most 255 characters: the length is cut to one byte, while the copy takes
// the full size.
ShortString shortString(const std::string& text) {
  ShortString s{};
  s.length = static_cast<std::uint8_t>(text.size());
  std::memcpy(s.chars, text.data(), text.size());
  return s;
}

std::string plain(const ShortString& s) {
  return std::string(reinterpret_cast<const char*>(s.chars), s.length);
}

TEST(TextToNumber, ParsesCountLinesByItsOwnRules) {
  struct Case {
    const char* line;
    std::int32_t value;
  };
  // Only a sign ahead of the digits counts: "--3" is -3, but in "3-" the sign is a digit 0 and
  // gives 30. Values wrap at 2^32, so 4294967297 gives 1.
  const Case cases[] = {
      {"", 0},     {"12", 12},  {" 3", 3},         {"3 ", 30},        {"+3", 3},
      {"-3", -3},  {"--3", -3}, {"3-", 30},        {"1A", 20},        {"1a", 20},
      {"FF", 165}, {"x", 0},    {"4294967296", 0}, {"4294967297", 1}, {"-", 0},
      {"0", 0},    {"007", 7},  {"G", 0},          {"5", 5},          {"6", 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textToNumber(shortString(c.line)), c.value) << "line \"" << c.line << "\"";
  }
  // A count kept in one byte turns -3 into 256 - 3 = 253.
  EXPECT_EQ(textToNumber(shortString("-3")) & 0xFF, 253);
}

TEST(TextToNumber, TakesCountLinesOfTheFullLength) {
  // Every place of a 255-character line counts; 10^k wraps to 0 from k = 32 on.
  std::uint32_t expected = 0;
  // Unsigned, so that the wrapping is well defined here.
  std::uint32_t weight = 1;
  for (int k = 0; k < 255; ++k) {
    expected += weight;
    weight *= 10;
  }
  EXPECT_EQ(textToNumber(shortString(std::string(255, '1'))), static_cast<std::int32_t>(expected));
  // The sign takes one of the 255 places, which leaves 254 digits.
  EXPECT_EQ(textToNumber(shortString("-" + std::string(254, '1'))),
            -textToNumber(shortString(std::string(254, '1'))));
}

TEST(TextToNumber, DigitValuesAndPowers) {
  EXPECT_EQ(digitValue('0'), 0);
  EXPECT_EQ(digitValue('9'), 9);
  EXPECT_EQ(digitValue('a'), 10);
  EXPECT_EQ(digitValue('F'), 15);
  EXPECT_EQ(digitValue('g'), 0);
  EXPECT_EQ(digitValue(0xE4), 0);  // the code page's upper half is never a digit
  // The first argument is a place counted from 1, so place 4 weighs 10^3 = 1000; place 0 gives 1
  // as well.
  EXPECT_EQ(powerOfBase(0, 10), 1);
  EXPECT_EQ(powerOfBase(1, 10), 1);
  EXPECT_EQ(powerOfBase(2, 10), 10);
  EXPECT_EQ(powerOfBase(4, 10), 1000);
  EXPECT_EQ(powerOfBase(11, 10), 1410065408);  // 10^10 wrapped to 32 bits
}

TEST(TextOperations, UpperCopyPadRightAndNumberToText) {
  EXPECT_EQ(plain(upperCopy(shortString("eOf az{\xE4"))), "EOF AZ{\xE4");
  EXPECT_EQ(plain(padRight(shortString("Bob"), 6)), "Bob   ");
  // A text already longer than the width comes back whole, not cut.
  EXPECT_EQ(plain(padRight(shortString("Bobby"), 3)), "Bobby");
  EXPECT_EQ(plain(padRight(shortString(""), -4)), "");
  EXPECT_EQ(plain(numberToText(0)), "0");
  EXPECT_EQ(plain(numberToText(1234)), "1234");
  EXPECT_EQ(plain(numberToText(-56)), "-56");
  EXPECT_EQ(plain(numberToText(INT32_MIN)), "-2147483648");
}

}  // namespace
