// A text without an NPC block is refused while npc.dat holds records; the count behind that
// refusal reads npc.dat, and a read that fails there stops the run with the failure's own number
// rather than taking npc.dat for an empty file and writing it empty. The check stops the same
// way. The open of npc.dat is failed through the fault-injection library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/fatal_message.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// The last open of npc.dat in a clean run: the count's own (the new file has another name).
HostCall lastOpenOfData(const std::string& directory, const std::vector<std::string>& arguments) {
  TempDir counts;
  RunOptions options;
  options.directory = directory;
  options.arguments = arguments;
  options.environment = countEnvironment(counts / "calls");
  ToolRun run = runTool(NPCMAKE_PATH, options);
  EXPECT_EQ(run.exitStatus, 65) << run.err;
  HostCall found{};
  for (const HostCall& call : readHostCalls(counts / "calls")) {
    const std::size_t slash = call.target.rfind('/');
    if (call.kind == "open" && call.target.substr(slash + 1) == "npc.dat") found = call;
  }
  return found;
}

TEST(UnreadableDataFile, TheCountStopsWithTheReadsFailureAndNpcDatStays) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"comments only", "just a comment\r\nEOF\r\n", {}},
      {"an empty text", "", {}},
      {"the check of comments only", "just a comment\r\nEOF\r\n", {"--check"}},
  };
  const std::string old(4 * 2186, 'o');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    writeFile(dir / "npc.txt", c.text);
    writeFile(dir / "npc.dat", old);
    const HostCall open = lastOpenOfData(dir.path(), c.arguments);
    ASSERT_EQ(open.kind, "open");
    for (Fault fault : {Fault::accessDenied, Fault::inputOutput}) {
      SCOPED_TRACE(faultName(fault));
      RunOptions options;
      options.directory = dir.path();
      options.arguments = c.arguments;
      options.environment = faultEnvironment(open, fault);
      ToolRun run = runTool(NPCMAKE_PATH, options);
      const int number = hostErrorNumber("open", fault);
      EXPECT_EQ(run.exitStatus, number) << run.err;
      EXPECT_TRUE(isFatalMessage(run.out, number)) << run.out;
      EXPECT_NE(run.err.find("npcmake: npc.dat: cannot read the file to count its records: "),
                std::string::npos)
          << run.err;
      EXPECT_EQ(run.err.find("holds no NPC"), std::string::npos) << run.err;
      EXPECT_EQ(readFile(dir / "npc.dat"), old);
      EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"npc.dat", "npc.txt"}));
    }
  }
}

}  // namespace
