// The warning about other spellings of a file's name: its words for one, two and three others,
// the program's directory left out of the names, and a failed look passed on without a word.

#include "common/other_spellings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run.h"
#include "common/warnings.h"
#include "host/host.h"

namespace {

// Answers otherSpellings with a fixed list (or number) and keeps what goes to standard error.
class SpellingsHost : public HostWrapper {
 public:
  SpellingsHost() : HostWrapper(systemHost()) {}
  std::uint16_t otherSpellings(const std::string&, std::vector<std::string>& found) override {
    found = others;
    return number;
  }
  void standardError(const void* bytes, std::uint32_t count) override {
    err.append(static_cast<const char*>(bytes), count);
  }
  std::vector<std::string> others;
  std::uint16_t number = 0;
  std::string err;
};

TEST(OtherSpellings, OneWarningNamesEveryOther) {
  struct Case {
    const char* name;
    std::string path;
    std::size_t hidden;
    const char* use;
    std::vector<std::string> others;
    std::string warning;
  };
  const Case cases[] = {
      {"none", "npc.txt", 0, "read", {}, ""},
      {"one",
       "npc.txt",
       0,
       "read",
       {"NPC.TXT"},
       "tool: warning: NPC.TXT is here too; npc.txt is the one read\n"},
      {"two",
       "npc.dat",
       0,
       "rebuilt",
       {"NPC.DAT", "Npc.dat"},
       "tool: warning: NPC.DAT and Npc.dat are here too; npc.dat is the one rebuilt\n"},
      {"three",
       "game/wepshop.dat",
       0,
       "updated",
       {"game/WEPSHOP.DAT", "game/WepShop.dat", "game/Wepshop.dat"},
       "tool: warning: game/WEPSHOP.DAT, game/WepShop.dat and game/Wepshop.dat are here too; "
       "game/wepshop.dat is the one updated\n"},
      {"beside the program, without its directory",
       "/opt/game/wepshop.dat",
       10,
       "read",
       {"/opt/game/WEPSHOP.DAT"},
       "tool: warning: WEPSHOP.DAT is here too; wepshop.dat is the one read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpellingsHost host;
    host.others = c.others;
    ::Run run{host, "tool"};
    EXPECT_EQ(warnOtherSpellings(run, c.path, c.hidden, c.use), 0);
    EXPECT_EQ(host.err, c.warning);
  }
  SpellingsHost failing;
  failing.number = 5;
  ::Run run{failing, "tool"};
  EXPECT_EQ(warnOtherSpellings(run, "npc.txt", 0, "read"), 5);
  EXPECT_EQ(failing.err, "");
}

}  // namespace
