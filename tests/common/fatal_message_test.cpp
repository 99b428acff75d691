/*
 * Checks the exact text of the fatal message: the number padded to three digits, segment and
 * offset as four hex digits each, and a closing CR LF.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/failure_path.h"

namespace {

std::string messageOf(std::uint16_t number, CallSite where) {
  char out[64];
  int length = formatFatalMessage(number, where, out);
  // The returned length, not a terminator, bounds the text.
  return std::string(out, static_cast<std::size_t>(length));
}

TEST(FatalMessage, HasThreeDigitsAndAnUpperCaseHexLocation) {
  EXPECT_EQ(messageOf(2, CallSite{0x1A2B, 0x00CD}), "Runtime error 002 at 1A2B:00CD.\r\n");
  EXPECT_EQ(messageOf(106, CallSite{0, 0xFFFF}), "Runtime error 106 at 0000:FFFF.\r\n");
  EXPECT_EQ(messageOf(255, CallSite{0xFFFF, 1}), "Runtime error 255 at FFFF:0001.\r\n");
}

}  // namespace
