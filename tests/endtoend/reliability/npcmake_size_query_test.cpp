// npcmake asks the host for the size of its new file once per record (for the record count) and
// no more: the write step knows the size of the file that the run created itself. Counted through
// the fault-injection library, which sees every fstat call and the file behind it.

#include <gtest/gtest.h>

#include <string>

#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

std::string villagerNpcText(int npcs) {
  std::string text = "Benchmark villagers\r\n";
  for (int n = 0; n < npcs; ++n) {
    text += "#@Villager " + std::to_string(n) + "\r\n1\r\nHm?\r\n2\r\njob\r\n1\r\nI farm.\r\n";
    text += "iron\r\n2\r\nFrom the north.\r\nThe best.\r\n";
  }
  return text + "EOF\r\n";
}

// The new file's size queries, and every size query, of one run on a text of npcs NPCs.
struct Queries {
  std::size_t newFile = 0;
  std::size_t all = 0;
};

Queries sizeQueries(int npcs, bool oldDataFile) {
  TempDir dir;
  TempDir counts;
  writeFile(dir / "npc.txt", villagerNpcText(npcs));
  if (oldDataFile) writeFile(dir / "npc.dat", std::string(5000, 'o'));
  RunOptions options;
  options.directory = dir.path();
  options.environment = countEnvironment(counts / "calls");
  // A text without an NPC then replaces the old npc.dat as one with NPCs does.
  options.arguments = {"--allow-empty"};
  ToolRun run = runTool(NPCMAKE_PATH, options);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(readFile(dir / "npc.dat").size(), 2186u * static_cast<std::size_t>(npcs));
  Queries queries;
  for (const HostCall& call : readHostCalls(counts / "calls")) {
    if (call.kind != "fstat") continue;
    ++queries.all;
    const std::size_t slash = call.target.rfind('/');
    const std::string base = call.target.substr(slash == std::string::npos ? 0 : slash + 1);
    if (base.rfind(".npc.dat.", 0) == 0) ++queries.newFile;
  }
  return queries;
}

TEST(NpcmakeSizeQueries, OneSizeQueryPerRecordOfTheNewFile) {
  struct Case {
    const char* label;
    bool oldDataFile;
  };
  const Case cases[] = {{"no npc.dat before", false}, {"an npc.dat to replace", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Queries none = sizeQueries(0, c.oldDataFile);
    EXPECT_EQ(none.newFile, 0u) << "no record, no size query of the new file";
    for (int npcs : {1, 9}) {
      SCOPED_TRACE(npcs);
      const Queries some = sizeQueries(npcs, c.oldDataFile);
      EXPECT_EQ(some.newFile, static_cast<std::size_t>(npcs));
      EXPECT_EQ(some.all - none.all, static_cast<std::size_t>(npcs)) << "and no other per record";
    }
  }
}

}  // namespace
