#include <gtest/gtest.h>

#include <string>

#include "common/failure_path.h"

namespace {

std::string messageOf(std::uint16_t number, CallSite where) {
  char out[64];
  int length = formatFatalMessage(number, where, out);
  return std::string(out, static_cast<std::size_t>(length));
}

TEST(FatalMessage, HasThreeDigitsAndAnUpperCaseHexLocation) {
  EXPECT_EQ(messageOf(2, CallSite{0x1A2B, 0x00CD}), "Runtime error 002 at 1A2B:00CD.\r\n");
  EXPECT_EQ(messageOf(106, CallSite{0, 0xFFFF}), "Runtime error 106 at 0000:FFFF.\r\n");
  EXPECT_EQ(messageOf(255, CallSite{0xFFFF, 1}), "Runtime error 255 at FFFF:0001.\r\n");
}

TEST(FatalMessage, LocationNamesTheFileByItsBaseNameAndTheLine) {
  CallSite first = callSiteOf(SourcePlace::here());
  CallSite second = callSiteOf(SourcePlace::here());
  EXPECT_EQ(first.file, second.file);
  EXPECT_EQ(second.line, first.line + 1);
  // The directory the file was built from does not change the number.
  struct Where {
    static SourcePlace at() { return SourcePlace::here(); }
  };
  CallSite here = callSiteOf(Where::at());
  EXPECT_EQ(here.file, first.file);
}

// Known places and their locations, worked out by hand from the file's base name (FNV-1a over
// its bytes, the two halves of the 32-bit hash joined by exclusive or) and the line. A change of
// the hash would move every location users have seen, so it fails here.
TEST(FatalMessage, AKnownPlaceHasItsKnownLocation) {
  struct Pin {
    SourcePlace place;
    const char* message;
  };
  const Pin pins[] = {
      {{"npc/compile_run.cpp", 142}, "Runtime error 002 at 915E:008E.\r\n"},
      {{"/elsewhere/build/npc/compile_run.cpp", 142}, "Runtime error 002 at 915E:008E.\r\n"},
      {{"shop\\stock_run.cpp", 0x4D}, "Runtime error 002 at 4645:004D.\r\n"},
  };
  for (const Pin& pin : pins) {
    SCOPED_TRACE(pin.place.file);
    EXPECT_EQ(messageOf(2, callSiteOf(pin.place)), pin.message);
  }
}

}  // namespace
