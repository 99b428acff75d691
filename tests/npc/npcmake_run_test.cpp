// End-to-end runs of the real npcmake in fresh temporary directories, under a pseudo-terminal,
// with standard output, standard error and the terminal captured apart.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

const char* const heading =
    "NPC Name        #Huh?          #Words\r\n"
    "-------------------------------------\r\n";

ToolRun runNpcmake(const TempDir& dir, RunOptions options = {}) {
  options.directory = dir.path();
  return runTool(NPCMAKE_PATH, options);
}

// A short string field of 1 + maximum bytes: the length, the text, zeros behind it.
std::string field(const std::string& text, std::size_t maximum) {
  std::string bytes(1 + maximum, '\0');
  bytes[0] = static_cast<char>(text.size());
  bytes.replace(1, text.size(), text);
  return bytes;
}

TEST(NpcmakeRun, WorkedExampleByteForByte) {
  TempDir dir;
  writeFile(dir / "npc.txt",
            "Town folk\r\n#@Bob\r\n2\r\nWhat?\r\nSay again?\r\n1\r\njob\r\n2\r\n"
            "I forge swords.\r\nAsk about iron.\r\neof\r\n");
  ToolRun run = runNpcmake(dir);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.terminal, std::string(heading) + "Bob              2                1\r\n");

  std::string slot1 = std::string(1, '\2') + field("I forge swords.", 75) +
                      field("Ask about iron.", 75) + std::string(3 * 76, '\0') + field("job", 15);
  std::string empty(397, '\0');
  std::string expected = field("Bob", 15) + slot1 + empty + empty + empty + empty +
                         field("What?", 60) + field("Say again?", 60) + field("", 60) + "\1\2";
  ASSERT_EQ(expected.size(), 2186u);
  EXPECT_EQ(readFile(dir / "npc.dat"), expected);
}

}  // namespace
