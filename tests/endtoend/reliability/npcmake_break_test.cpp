// A user break at many points of a long npcmake run: exit status 255, "^C" on the terminal, no
// fatal message, the old npc.dat exactly as it was and no new file left behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

constexpr int breakRunNpcCount = 8000;

std::string breakRunNpcs() {
  std::string text = "A long town\r\n";
  for (int n = 0; n < breakRunNpcCount; ++n) {
    std::string id = std::to_string(n);
    text += "#@Folk " + id + "\r\n1\r\nEh, " + id + "?\r\n1\r\nname\r\n1\r\nI am number " + id +
            ".\r\n";
  }
  return text + "EOF\r\n";
}

std::size_t countLines(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

TEST(NpcmakeBreak, LeavesTheOldDataFileAtEveryPoint) {
  const std::string oldData(3 * npcDatRecordSize, 'o');
  const std::string source = breakRunNpcs();
  std::string cleanTerminal;
  std::string cleanData;
  {
    TempDir dir;
    writeFile(dir / "npc.txt", source);
    RunOptions options;
    options.directory = dir.path();
    ToolRun run = runTool(NPCMAKE_PATH, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    cleanTerminal = run.terminal;
    cleanData = readFile(dir / "npc.dat");
    ASSERT_EQ(cleanData.size(), breakRunNpcCount * npcDatRecordSize);
  }
  // From the heading to well inside the table of about 300 000 bytes. The pseudo-terminal holds
  // back the tool while the test has not read its output (by some 80 000 bytes at most), so the
  // break lands near each point and always before the end of the run.
  const std::size_t points[] = {1, 60, 500, 4000, 20000, 50000, 80000, 115000, 150000};
  std::size_t runs = 0;
  std::string left;
  for (std::size_t point : points) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      SCOPED_TRACE("break after " + std::to_string(point) + " terminal bytes");
      ++runs;
      TempDir dir;
      writeFile(dir / "npc.txt", source);
      writeFile(dir / "npc.dat", oldData);
      RunOptions options;
      options.directory = dir.path();
      options.breakAfterTerminalBytes = point;
      ToolRun run = runTool(NPCMAKE_PATH, options);
      EXPECT_EQ(run.signal, 0);
      EXPECT_EQ(run.exitStatus, 255);
      EXPECT_EQ(run.out, "");
      ASSERT_GE(run.terminal.size(), 4u);
      ASSERT_EQ(run.terminal.substr(run.terminal.size() - 4), "^C\r\n");
      std::string shownTable = run.terminal.substr(0, run.terminal.size() - 4);
      ASSERT_EQ(shownTable, cleanTerminal.substr(0, shownTable.size()));
      ASSERT_LT(shownTable.size(), cleanTerminal.size());

      EXPECT_TRUE(readFile(dir / "npc.dat") == oldData) << "the old npc.dat changed";
      EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"npc.dat", "npc.txt"}));
      // One line says what stopped the run and that npc.dat is as it was.
      EXPECT_EQ(run.err, "npcmake: the run was broken off (Ctrl-C); npc.dat was left as it was\n");
      // The table went on to the break: how far it got shows where the break landed.
      if (!left.empty()) left += ' ';
      std::size_t lines = countLines(shownTable);
      left += std::to_string(lines >= 2 ? lines - 2 : 0);
      EXPECT_EQ(readFile(dir / "npc.txt"), source);
    }
  }
  reportTotals("npcmake break sweep: " + std::to_string(runs) + " user breaks in a run of " +
               std::to_string(breakRunNpcCount) + " NPCs (table lines shown: " + left + "), " +
               (::testing::Test::HasFailure() ? std::string("some failed")
                                              : std::to_string(runs) + " passed"));
}

}  // namespace
