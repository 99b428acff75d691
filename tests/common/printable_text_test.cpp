#include "common/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PrintableCase {
  std::string text;
  std::string quoted;  // as a message quotes it
  std::string masked;  // as the table shows it
};

// Both sides of every limit: the control bytes end at 31 and at 127 (the tab aside), the C1
// controls are U+0080 to U+009F, the controls of the text direction U+202A to U+202E and U+2066
// to U+2069.
const PrintableCase cases[] = {
    {"plain name", "plain name", "plain name"},
    {std::string("\0", 1), "\\x00", "?"},
    {"\x1F \x20", "\\x1F  ", "?  "},
    {"a\tb", "a\tb", "a\tb"},
    {"\r\n", "\\x0D\\x0A", "??"},
    {"\x1B]0;PWNED\x07\x1B[2J", "\\x1B]0;PWNED\\x07\\x1B[2J", "?]0;PWNED??[2J"},
    {"~\x7F", "~\\x7F", "~?"},
    {"\x80\x9B\xFF", "\x80\x9B\xFF", "\x80\x9B\xFF"},  // single bytes of the code page
    {"\xC2\x7F", "\xC2\\x7F", "\xC2?"},
    {"\xC2\x80", "U+0080", "??"},
    {"x\xC2\x9B"
     "1m",
     "xU+009B1m", "x??1m"},
    {"\xC2\x9F", "U+009F", "??"},
    {"\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},  // the no-break space
    {"\xC3\x89mile", "\xC3\x89mile", "\xC3\x89mile"},
    {"\xE2\x80\xA9", "\xE2\x80\xA9", "\xE2\x80\xA9"},  // U+2029
    {"\xE2\x80\xAA", "U+202A", "???"},
    {"ab\xE2\x80\xAE"
     "cd",
     "abU+202Ecd", "ab???cd"},
    {"\xE2\x80\xAF", "\xE2\x80\xAF", "\xE2\x80\xAF"},  // U+202F
    {"\xE2\x81\xA5", "\xE2\x81\xA5", "\xE2\x81\xA5"},  // U+2065
    {"\xE2\x81\xA6", "U+2066", "???"},
    {"\xE2\x81\xA9", "U+2069", "???"},
    {"\xE2\x81\xAA", "\xE2\x81\xAA", "\xE2\x81\xAA"},  // U+206A
    {"\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC"},  // the euro sign
    {"\xE2\x80", "\xE2\x80", "\xE2\x80"},              // cut short at the end
    {"\xC2", "\xC2", "\xC2"},
    {"\xE2\x80\x2A", "\xE2\x80*", "\xE2\x80*"},  // no continuation byte
};

TEST(PrintableText, QuotesControlsSoThatTheyCannotActOnTheTerminal) {
  for (const PrintableCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(printableText(c.text), c.quoted);
    // Quoted once more, a quoted text stays as it is: a message may quote what was quoted.
    EXPECT_EQ(printableText(c.quoted), c.quoted);
  }
}

TEST(PrintableText, MasksEveryByteOfAControlAndKeepsTheColumns) {
  for (const PrintableCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::string masked = c.text;
    maskControls(reinterpret_cast<unsigned char*>(masked.data()), masked.size());
    EXPECT_EQ(masked, c.masked);
  }
}

TEST(PrintableText, KnowsEveryHiddenControlAndNoOther) {
  for (char32_t c = 0; c < 0x2100; ++c) {
    const bool expected =
        (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    ASSERT_EQ(isHiddenControl(c), expected) << static_cast<unsigned>(c);
  }
}

}  // namespace
