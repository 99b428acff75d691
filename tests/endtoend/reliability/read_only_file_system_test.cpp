// A game directory on a read-only file system (a CD, a read-only mount), through the
// fault-injection library: npcmake stops with 150, the number of the create that failed; the shop
// updaters take the failed open of their data file as a data file not opened and stop with 103,
// naming 150 as the reason. Nothing is changed and nothing is left behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/fatal_message.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_ends.h"
#include "tests/support/tool_run.h"

namespace {

TEST(ReadOnlyFileSystem, NpcmakeStopsWith150) {
  for (const bool oldData : {true, false}) {
    SCOPED_TRACE(oldData ? "npc.dat there" : "no npc.dat");
    TempDir dir;
    const std::string text = "#@Ann\r\n0\r\n0\r\nEOF\r\n";
    writeFile(dir / "npc.txt", text);
    if (oldData) writeFile(dir / "npc.dat", "old");
    RunOptions options;
    options.directory = dir.path();
    options.environment = readOnlyEnvironment();
    ToolRun run = runTool(NPCMAKE_PATH, options);
    EXPECT_EQ(run.exitStatus, 150);
    EXPECT_TRUE(isFatalMessage(run.out, 150)) << run.out;
    EXPECT_EQ(run.err.rfind("npcmake: npc.dat: ", 0), 0u) << run.err;
    EXPECT_TRUE(endsWith(run.err, " (disk write-protected)\n")) << run.err;
    EXPECT_EQ(readFile(dir / "npc.txt"), text);
    // npc.dat as it was, or still none, and no new file beside it.
    const std::vector<std::string> left = oldData ? std::vector<std::string>{"npc.dat", "npc.txt"}
                                                  : std::vector<std::string>{"npc.txt"};
    EXPECT_EQ(directoryEntries(dir.path()), left);
    if (oldData) {
      EXPECT_EQ(readFile(dir / "npc.dat"), "old");
    }
  }
}

TEST(ReadOnlyFileSystem, ShopUpdatersStopWith103AndName150) {
  struct Tool {
    const char* name;
    const char* path;
    const char* data;
    const char* source;
  };
  const Tool tools[] = {{"wepmake", WEPMAKE_PATH, "wepshop.dat", "wep.txt"},
                        {"armmake", ARMMAKE_PATH, "armshop.dat", "arm.txt"}};
  for (const Tool& tool : tools) {
    for (const bool named : {false, true}) {
      SCOPED_TRACE(std::string(tool.name) + (named ? " --data" : " beside the program"));
      TempDir program;
      TempDir work;
      copyFile(tool.path, program / tool.name);
      const std::string old(3 * 100, 'o');
      writeFile(program / tool.data, old);
      writeFile(work / tool.source, "heading\r\n");
      RunOptions options;
      options.directory = work.path();
      options.environment = readOnlyEnvironment();
      if (named) options.arguments = {"--data", program / tool.data};
      ToolRun run = runTool(program / tool.name, options);
      EXPECT_EQ(run.exitStatus, 103);
      EXPECT_TRUE(isFatalMessage(run.out, 103)) << run.out;
      EXPECT_EQ(run.err.rfind(std::string(tool.name) + ": the data file \"", 0), 0u) << run.err;
      EXPECT_TRUE(endsWith(run.err, " (error 150, disk write-protected) (file not open)\n"))
          << run.err;
      EXPECT_EQ(readFile(program / tool.data), old);
    }
  }
}

}  // namespace
