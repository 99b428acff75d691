// npcmake --check against the real run: over generated texts the same exit status, standard
// output and standard error, with no table and no file created or changed; the text named as a
// file, read from standard input, and an empty text over an npc.dat that holds records.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// The tool runs inside dir, so the plain names npc.txt and npc.dat mean the files there.
ToolRun runNpcmake(const TempDir& dir, std::vector<std::string> arguments = {}) {
  RunOptions options;
  options.directory = dir.path();
  options.arguments = std::move(arguments);
  return runTool(NPCMAKE_PATH, options);
}

// A text made of the pieces a modder's text holds and the mistakes it may hold: counts in and
// out of range and not plain numbers, long names and lines, blocks cut short, no "EOF".
std::string generatedText(std::uint32_t seed) {
  // Everything random in the text comes from this state, so a seed named in a failure gives the
  // same text again.
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few steps, so the upper 16 are used; below
    // must not be 0.
    return (state >> 16) % below;
  };
  const char* const pieces[] = {"#@Bob",
                                "#@A name far longer than fifteen",
                                "0",
                                "1",
                                "2",
                                "3",
                                "5",
                                "6",
                                "-1",
                                "3 ",
                                "1A",
                                "job",
                                "Hello there.",
                                "",
                                "EOF",
                                "eof",
                                "#@Ann",
                                "x",
                                "12345678901"};
  const std::uint32_t count = sizeof pieces / sizeof pieces[0];
  // Most lines of a text read well: small counts and plain lines.
  const char* const likely[] = {"0", "0", "1", "1", "job", "Hello there."};
  const std::uint32_t likelyCount = sizeof likely / sizeof likely[0];
  const char* const ends[] = {"\r\n", "\n", "\r\n"};
  // One line end is drawn for the whole text, "\r\n" twice as likely as "\n"; the heading line
  // below has "\r\n" in either case.
  const char* end = ends[next(3)];
  std::string text = next(4) == 0 ? "Villagers\r\n" : "";
  // Gives 0 to 39 lines, so a text can also be empty or hold just the heading.
  const std::uint32_t lines = next(40);
  for (std::uint32_t i = 0; i < lines; ++i) {
    // The first line opens a block, so that the lines behind it are read as counts and texts of an
    // NPC; later ones open a new block about once in six.
    if (i == 0 || next(6) == 0) {
      text += "#@Bob";
    } else {
      // The condition is evaluated before the chosen branch, which keeps the order of the draws,
      // and so the text of a seed, fixed.
      text += next(3) != 0 ? likely[next(likelyCount)] : pieces[next(count)];
    }
    text += end;
  }
  return text;
}

TEST(NpcmakeCheck, AgreesWithTheRealRunOverGeneratedTextsAndWritesNothing) {
  // Counts the real runs that fail. Between 5 and 55 of the 60 must do so, or the comparison would
  // cover little more than one outcome.
  int failing = 0;
  for (std::uint32_t seed = 0; seed < 60; ++seed) {
    const std::string text = generatedText(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
    // Each run has a directory of its own, so the check can neither find nor hide behind an
    // npc.dat that the real run wrote.
    TempDir real;
    writeFile(real / "npc.txt", text);
    const ToolRun made = runNpcmake(real);
    TempDir checked;
    writeFile(checked / "npc.txt", text);
    const ToolRun check = runNpcmake(checked, {"--check"});
    EXPECT_EQ(check.exitStatus, made.exitStatus);
    EXPECT_EQ(check.out, made.out);
    EXPECT_EQ(check.err, made.err);
    // The terminal is not compared with the real run's, since the real run shows its table there
    // and the check must show none.
    EXPECT_EQ(check.terminal, "");
    EXPECT_EQ(directoryEntries(checked.path()), std::vector<std::string>{"npc.txt"});
    EXPECT_EQ(readFile(checked / "npc.txt"), text);
    if (made.exitStatus != 0) ++failing;
  }
  // The texts take both ends.
  EXPECT_GT(failing, 4);
  EXPECT_LT(failing, 56);
}

TEST(NpcmakeCheck, TheTextFromAFileOrStandardInput) {
  const std::string text = "#@A name far longer than fifteen\n0\n0\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* shownName;
  };
  TempDir dir;
  writeFile(dir / "other.txt", text);
  const std::string program = NPCMAKE_PATH;
  // The third case needs a shell for the redirection; exec puts npcmake in the shell's place, so
  // the exit status is its own.
  const Case cases[] = {
      {"a file", {"--check", "other.txt"}, "other.txt"},
      {"a file after =", {"--check=other.txt"}, "other.txt"},
      {"standard input", {"-c", "exec \"" + program + "\" --check - < other.txt"}, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.directory = dir.path();
    options.arguments = c.arguments;
    // A first argument of "-c" marks the arguments as the shell's.
    const ToolRun check = runTool(c.arguments[0] == "-c" ? "/bin/sh" : NPCMAKE_PATH, options);
    EXPECT_EQ(check.exitStatus, 0);
    EXPECT_EQ(check.err,
              std::string("npcmake: ") + c.shownName +
                  ":1: warning: the name of NPC 'A name far long' is cut to 15 of its 30 "
                  "characters\n" +
                  "npcmake: " + c.shownName +
                  ":4: warning: the text ends without an \"EOF\" line\n");
    EXPECT_EQ(check.terminal, "");
    EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"other.txt"});
  }
}

TEST(NpcmakeCheck, AnEmptyTextOverRecordsEndsAsTheRealRunWouldAndLeavesThemAlone) {
  // Two records' worth of bytes, so that an empty result would replace something.
  const std::string records(2 * 2186, 'r');
  struct Case {
    const char* dataName;
    const char* allowEmpty;
    int status;
  };
  // The name in capitals must be found like the plain one; only --allow-empty turns the status
  // from 65 to 0.
  const Case cases[] = {
      {"npc.dat", nullptr, 65},
      {"NPC.DAT", nullptr, 65},
      {"npc.dat", "--allow-empty", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataName);
    std::vector<std::string> arguments = {"--check"};
    if (c.allowEmpty != nullptr) arguments.push_back(c.allowEmpty);
    TempDir real;
    writeFile(real / "npc.txt", "no block here\n");
    writeFile(real / c.dataName, records);
    const ToolRun made =
        runNpcmake(real, c.allowEmpty != nullptr ? std::vector<std::string>{c.allowEmpty}
                                                 : std::vector<std::string>{});
    TempDir checked;
    writeFile(checked / "npc.txt", "no block here\n");
    writeFile(checked / c.dataName, records);
    const ToolRun check = runNpcmake(checked, arguments);
    EXPECT_EQ(made.exitStatus, c.status);
    EXPECT_EQ(check.exitStatus, c.status);
    EXPECT_EQ(check.err, made.err);
    EXPECT_EQ(readFile(checked / c.dataName), records);
    // With NPC.DAT in place, a new npc.dat beside it would make three entries where names differ
    // by case.
    EXPECT_EQ(directoryEntries(checked.path()).size(), 2u);
  }
}

}  // namespace
