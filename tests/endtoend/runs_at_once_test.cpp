// Runs at once in one folder take turns: eight runs of npcmake, and eight of npcdump -o, started
// together twenty times, all end with 0, and the file they rebuild is whole (the bytes that one
// run alone gives) with nothing left beside it. The text is long enough (300 NPCs) for the
// runs to overlap. Prints its figures.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process_run.h"
#include "tests/support/temp_dir.h"

namespace {

std::string townText() {
  std::string text = "A town\r\n";
  for (int n = 0; n < 300; ++n) {
    const std::string id = std::to_string(n);
    text += "#@Folk " + id + "\r\n1\r\nEh?\r\n2\r\njob\r\n1\r\nI am " + id + ".\r\nbye\r\n0\r\n";
  }
  return text + "EOF\r\n";
}

struct Tool {
  const char* label;
  const char* path;
  std::vector<std::string> arguments;
  const char* rebuilt;  // the file the runs rebuild
  bool linked;          // it has a second hard link, so that each run copies over it in place
};

TEST(RunsAtOnce, EightRunsAtOnceTakeTurnsAndLeaveAWholeFile) {
  constexpr int rounds = 20;
  constexpr int runs = 8;
  const Tool tools[] = {
      {"npcmake", NPCMAKE_PATH, {}, "npc.dat", false},
      {"npcdump -o", NPCDUMP_PATH, {"-o", "dumped.txt"}, "dumped.txt", false},
      {"npcmake, npc.dat of two links", NPCMAKE_PATH, {}, "npc.dat", true},
  };
  // One run alone gives the bytes of each.
  TempDir alone;
  writeFile(alone / "npc.txt", townText());
  ASSERT_EQ(runProgram(NPCMAKE_PATH, alone.path()).exitStatus, 0);
  ASSERT_EQ(runProgram(NPCDUMP_PATH, alone.path(), {"-o", "dumped.txt"}).exitStatus, 0);
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.label);
    const std::string whole = readFile(alone / tool.rebuilt);
    int failed = 0;
    int waited = 0;
    int broken = 0;
    for (int round = 0; round < rounds; ++round) {
      TempDir dir;
      writeFile(dir / "npc.txt", townText());
      // The file rebuilt holds something else before.
      writeFile(dir / "npc.dat", readFile(alone / "npc.dat"));
      writeFile(dir / "dumped.txt", "the old text\r\n");
      if (tool.path == std::string(NPCMAKE_PATH))
        writeFile(dir / "npc.dat", std::string(2186, 'o'));
      std::vector<std::string> entries{"dumped.txt", "npc.dat", "npc.txt"};
      if (tool.linked) {
        std::filesystem::create_hard_link(dir / tool.rebuilt, dir / "link.dat");
        entries.insert(entries.begin() + 1, "link.dat");
      }
      std::vector<ProcessRun> done(runs);
      std::vector<std::thread> started;
      for (int i = 0; i < runs; ++i) {
        started.emplace_back([&, i] {
          // A start that the system refuses (Wine, short of something under load) is tried again:
          // it is no run of the tool.
          for (int attempt = 0;; ++attempt) {
            try {
              done[i] = runProgram(tool.path, dir.path(), tool.arguments);
              return;
            } catch (const std::exception& refused) {
              if (attempt == 4) {
                done[i].err = refused.what();
                return;
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
          }
        });
      }
      for (std::thread& thread : started) thread.join();
      for (const ProcessRun& run : done) {
        if (run.exitStatus != 0) {
          ++failed;
          ADD_FAILURE() << "round " << round << ": status " << run.exitStatus << ": " << run.err;
        }
        if (run.err.find("waiting for another run") != std::string::npos) ++waited;
      }
      if (readFile(dir / tool.rebuilt) != whole) ++broken;
      if (tool.linked && readFile(dir / "link.dat") != whole) ++broken;
      // A dump into dumped.txt keeps what it replaces as dumped.txt~: the old text, or the whole
      // dump of a run before.
      if (tool.path == std::string(NPCDUMP_PATH)) {
        entries.insert(entries.begin() + 1, "dumped.txt~");
        const std::string kept = readFile(dir / "dumped.txt~");
        if (kept != whole && kept != "the old text\r\n") ++broken;
      }
      EXPECT_EQ(directoryEntries(dir.path()), entries) << "round " << round;
    }
    EXPECT_EQ(broken, 0);
    std::printf(
        "runs at once, %s: %d rounds of %d runs, %d ended with another status than 0, "
        "%d told that they waited, %d left a file that is not whole\n",
        tool.label, rounds, runs, failed, waited, broken);
  }
}

}  // namespace
