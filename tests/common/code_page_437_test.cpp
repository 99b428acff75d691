// The code page 437 table against Unicode, and the UTF-8 forms the text tools read and write.

#include "common/code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(CodePage437, EveryByteMapsToOneCharacterAndBack) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const char32_t c = unicodeOfByte(byte);
    EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " shares its character";
    unsigned char back = 0;
    ASSERT_TRUE(byteOfUnicode(c, back)) << "byte " << b;
    EXPECT_EQ(back, byte);

    unsigned char utf8[4];
    const std::size_t length = encodeUtf8(c, utf8);
    char32_t decoded = 0;
    ASSERT_EQ(decodeUtf8(utf8, length, decoded), length) << "byte " << b;
    EXPECT_EQ(decoded, c);
    EXPECT_EQ(length, b < 128 ? 1u : (c < 0x800 ? 2u : 3u));
  }
}

TEST(CodePage437, ControlBytesAndDeleteStandForThemselves) {
  for (int b = 0; b < 128; ++b) {
    EXPECT_EQ(unicodeOfByte(static_cast<unsigned char>(b)), static_cast<char32_t>(b));
  }
  // The screen glyphs of the control bytes are not theirs to take: a smiley has no byte.
  unsigned char byte = 0;
  EXPECT_FALSE(byteOfUnicode(0x263A, byte));
  EXPECT_FALSE(byteOfUnicode(0x2192, byte));
}

TEST(CodePage437, UpperHalfIsTheStandardTable) {
  const struct {
    unsigned char byte;
    char32_t c;
  } rows[] = {
      {0x80, 0x00C7}, {0x81, 0x00FC}, {0x82, 0x00E9}, {0x8E, 0x00C4}, {0x9B, 0x00A2},
      {0x9E, 0x20A7}, {0x9F, 0x0192}, {0xA8, 0x00BF}, {0xA9, 0x2310}, {0xB0, 0x2591},
      {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554}, {0xDB, 0x2588}, {0xDF, 0x2580},
      {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xEC, 0x221E}, {0xF9, 0x2219},
      {0xFA, 0x00B7}, {0xFC, 0x207F}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(unicodeOfByte(row.byte), row.c) << std::hex << int{row.byte};
  }
}

TEST(CodePage437, CharactersOutsideTheTableHaveNoByte) {
  for (char32_t c : {char32_t{0x80}, char32_t{0x9F}, char32_t{0xA4}, char32_t{0x20AC},
                     char32_t{0x00E3}, char32_t{0x1F600}, char32_t{0xFEFF}, char32_t{0x10FFFF}}) {
    unsigned char byte = 0;
    EXPECT_FALSE(byteOfUnicode(c, byte)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(Utf8, BytesThatAreNotUtf8AreRefused) {
  const std::string rows[] = {
      "\x80",              // a continuation byte first
      "\xC3",              // a lead byte without its continuation
      "\xC3\x28",          // a lead byte followed by ASCII
      "\xC0\xAF",          // an overlong "/"
      "\xE0\x80\xAF",      // an overlong "/" in three bytes
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFE",              // never a UTF-8 byte
  };
  for (const std::string& row : rows) {
    char32_t c = 0;
    EXPECT_EQ(decodeUtf8(reinterpret_cast<const unsigned char*>(row.data()), row.size(), c), 0u)
        << testing::PrintToString(row);
  }
  char32_t c = 0;
  EXPECT_EQ(decodeUtf8(reinterpret_cast<const unsigned char*>("\xF0\x9F\x98\x80"), 4, c), 4u);
  EXPECT_EQ(c, char32_t{0x1F600});
}

}  // namespace
