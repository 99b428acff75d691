// End-to-end runs of npcmake --utf8: characters stored as their code page 437 bytes, field limits
// counted in characters, the table in UTF-8, and what is not UTF-8 or has no byte refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

ToolRun runNpcmakeOn(const TempDir& dir, const std::string& source,
                     std::vector<std::string> arguments) {
  writeFile(dir / "npc.txt", source);
  RunOptions options;
  options.directory = dir.path();
  options.arguments = std::move(arguments);
  return runTool(NPCMAKE_PATH, options);
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST(NpcmakeUtf8, StoresCodePageBytesAndCountsCharacters) {
  TempDir dir;
  // A name of 16 characters (15 kept), a Huh line of 60 two-byte characters, a keyword of 15
  // three-byte characters, all kept whole.
  const std::string source = "Caf\xC3\xA9 folk\r\n#@" + repeated("\xC3\xA9", 16) + "\r\n1\r\n" +
                             repeated("\xC3\xBC", 60) + "\r\n1\r\n" + repeated("\xE2\x96\x88", 15) +
                             "\r\n0\r\nEOF\r\n";
  ToolRun run = runNpcmakeOn(dir, source, {"--utf8"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // Only the cut of the name is told, the name quoted in UTF-8; no warning about UTF-8 text.
  EXPECT_EQ(run.err, "npcmake: npc.txt:2: warning: the name of NPC '" + repeated("\xC3\xA9", 15) +
                         "' is cut to 15 of its 16 characters\n");
  const std::string data = readFile(dir / "npc.dat");
  ASSERT_EQ(data.size(), 2186u);
  EXPECT_EQ(data.substr(0, 16), "\x0F" + std::string(15, '\x82'));
  EXPECT_EQ(data.substr(2001, 61), "\x3C" + std::string(60, '\x81'));
  EXPECT_EQ(data.substr(16 + 381, 16), "\x0F" + std::string(15, '\xDB'));
  EXPECT_NE(run.terminal.find(repeated("\xC3\xA9", 15) + "  1                1\r\n"),
            std::string::npos)
      << run.terminal;
}

TEST(NpcmakeUtf8, CharacterAcrossTwoReadsOfTheText) {
  TempDir dir;
  // 163 comment lines of 100 bytes and one of 81 put the name's "é" at bytes 16383 and 16384.
  std::string source;
  for (int i = 0; i < 163; ++i) source += std::string(98, 'a') + "\r\n";
  source += std::string(79, 'b') + "\r\n#@\xC3\xA9!\r\n0\r\n0\r\nEOF\r\n";
  ASSERT_EQ(source.substr(16383, 2), "\xC3\xA9");
  ToolRun run = runNpcmakeOn(dir, source, {"--utf8"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(readFile(dir / "npc.dat").substr(0, 3), "\x02\x82!");
}

TEST(NpcmakeUtf8, WithoutTheOptionBytesPassAsTheyAre) {
  TempDir dir;
  ToolRun run = runNpcmakeOn(dir, "#@Caf\xC3\xA9\r\n0\r\n0\r\nEOF\r\n", {});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(readFile(dir / "npc.dat").substr(0, 6),
            "\x05"
            "Caf\xC3\xA9");
}

TEST(NpcmakeUtf8, RefusesWhatIsNotUtf8OrHasNoByte) {
  const struct {
    std::string text;
    std::string err;
  } rows[] = {
      {"#@Caf\xE2\x82\xAC\r\n0\r\n0\r\nEOF\r\n",
       "npc.txt:1: character 6 of the line, U+20AC \"\xE2\x82\xAC\", has no byte in code page 437"},
      {"x\r\n#@ok\r\n1\r\nsmile \xE2\x98\xBA\r\n0\r\nEOF\r\n",
       "npc.txt:4: character 7 of the line, U+263A \"\xE2\x98\xBA\", has no byte in code page 437"},
      {"#@ok\r\n0\r\n1\r\nword\r\n1\r\nhalf \xC3\r\nEOF\r\n",
       "npc.txt:6: character 6 of the line is not UTF-8: bytes C3"},
      {"#@ok\r\n0\r\n1\r\n\xF4\x90\x80\x80\r\n0\r\nEOF\r\n",
       "npc.txt:4: character 1 of the line is not UTF-8: bytes F4 90 80 80"},
      // Beyond a field's limit the characters are not stored, but they must still be UTF-8.
      {"#@" + repeated("a", 20) + "\xA9\r\n0\r\n0\r\nEOF\r\n",
       "npc.txt:1: character 23 of the line is not UTF-8: bytes A9"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.err);
    TempDir dir;
    const std::string old(2186, 'o');
    writeFile(dir / "npc.dat", old);
    ToolRun run = runNpcmakeOn(dir, row.text, {"--utf8"});
    EXPECT_EQ(run.exitStatus, 106);
    EXPECT_TRUE(isFatalMessage(run.out, 106)) << run.out;
    EXPECT_EQ(run.err, "npcmake: " + row.err + " (invalid numeric format)\n");
    // The run stopped before npc.dat was replaced, and left no file of its own.
    EXPECT_EQ(readFile(dir / "npc.dat"), old);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 2u);
  }
}

}  // namespace
