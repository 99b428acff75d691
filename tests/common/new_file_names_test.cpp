#include "host/new_file_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(NewFileNames, OnlyANewFileOfTheBaseIsOne) {
  struct Case {
    const char* entry;
    bool isNew;
  };
  const Case cases[] = {
      {".npc.dat.a1b2c3.new", true},
      {".npc.dat.zzzzzz.new", true},
      {".npc.dat.000000.new", true},
      {".npc.dat.a1b2c.new", false},     // a tag of five
      {".npc.dat.a1b2c3d.new", false},   // of seven
      {".npc.dat.A1b2c3.new", false},    // a capital
      {".npc.dat.a1-2c3.new", false},    // a sign
      {".npc.dat.a1b2c3.old", false},    // the old file of a copy in place
      {".npc.dat.a1b2c3.new2", false},   // more behind
      {"npc.dat.a1b2c3.new", false},     // not hidden
      {".npc.dat_a1b2c3.new", false},    // no dot in front of the tag
      {".wep.dat.a1b2c3.new", false},    // another base
      {".npc.da.a1b2c3.new", false},     // a shorter base
      {".npc.dat.x.a1b2c3.new", false},  // a longer one
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(isNewFileOf(c.entry, "npc.dat"), c.isNew);
  }
}

// The old file kept aside has the same form with ".old", and only that one.
TEST(NewFileNames, OnlyAnOldFileOfTheBaseIsOne) {
  struct Case {
    const char* entry;
    bool isOld;
  };
  const Case cases[] = {
      {".npc.dat.a1b2c3.old", true},   {".npc.dat.a1b2c3.new", false},
      {".npc.dat.a1b2c.old", false},   {".npc.dat.a1b2c3d.old", false},
      {".npc.dat.A1b2c3.old", false},  {".npc.dat.a1b2c3.old2", false},
      {"npc.dat.a1b2c3.old", false},   {".NPC.DAT.a1b2c3.old", false},
      {".npc.dat.a1b2c3.OLD", false},  {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(isOldFileOf(c.entry, "npc.dat"), c.isOld);
  }
}

TEST(NewFileNames, ATagIsSixLettersOrDigitsAndDiffersFromCallToCall) {
  std::set<std::string> tags;
  for (int i = 0; i < 100; ++i) {
    const std::string tag = uniqueTag(12345);  // the same entropy every time
    ASSERT_EQ(tag.size(), static_cast<std::size_t>(uniqueTagLength));
    EXPECT_TRUE(isNewFileOf(".npc.dat." + tag + ".new", "npc.dat")) << tag;
    tags.insert(tag);
  }
  EXPECT_EQ(tags.size(), 100u);
}

}  // namespace
