// Either 4000-byte start-up block failing ends npcmake with 203 before any file is touched.

#include <gtest/gtest.h>

#include <string>

#include "common/error_number.h"
#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/fatal_message.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// Runs the tool once for each block, failing that allocation beside an old npc.dat, then checks
// the run twice: by its messages and files, and by the host calls it logged.
TEST(NpcmakeHeap, EitherStartupBlockFailingEndsWith203BeforeAnyFile) {
  for (unsigned long block : {1ul, 2ul}) {
    SCOPED_TRACE("block " + std::to_string(block));
    TempDir dir;
    const std::string source = "#@Bob\r\n0\r\n0\r\nEOF\r\n";
    const std::string oldData = "an npc.dat of an earlier run";
    writeFile(dir / "npc.txt", source);
    writeFile(dir / "npc.dat", oldData);
    RunOptions options;
    options.directory = dir.path();
    // The loop value picks which malloc fails: 1 fails the first, 2 lets the first succeed and
    // fails the second. The calls are logged to the file read back below.
    options.environment =
        faultEnvironment(HostCall{"malloc", block, "-", 4000}, Fault::noMemory, dir / "calls");
    ToolRun run = runTool(NPCMAKE_PATH, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 203);
    EXPECT_TRUE(isFatalMessage(run.out, 203)) << run.out;
    EXPECT_EQ(run.err.rfind("npcmake: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(errorMeaning(203)), std::string::npos) << run.err;
    // The first newline must be the last character, so the diagnostic is exactly one line; the
    // prefix check above already rules out empty text.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.terminal, "");
    EXPECT_EQ(readFile(dir / "npc.dat"), oldData);
    EXPECT_EQ(readFile(dir / "npc.txt"), source);

    // Neither file was opened; after the first block failed the second was never asked for.
    std::vector<HostCall> calls = readHostCalls(dir / "calls");
    std::size_t blocks = 0;
    for (const HostCall& call : calls) {
      if (call.kind == "open") {
        EXPECT_EQ(call.target, "/dev/tty");
      }
      EXPECT_NE(call.kind, "read") << call.target;
      if (call.kind == "malloc") ++blocks;
    }
    // The failed request is logged too, so block 1 gives a count of 1 and block 2 a count of 2; a
    // further logged malloc after the failure would raise it.
    EXPECT_EQ(blocks, block);
  }
}

}  // namespace
