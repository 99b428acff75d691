// Every signal that stops a run (the interrupt, which is a user break, and the six that are a
// clean stop) at many points of a long npcmake run and of wepmake's record writes: each run ends
// as that signal ends it (255 for the break, the signal itself for the others), says so on
// standard error, and leaves whole files: the old npc.dat (or, once it has been put in place,
// the complete new one) and no new file behind; records 0 to 2 of the shop data file all old or
// all new.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/record_bytes.h"
#include "tests/support/shop_texts.h"
#include "tests/support/staged_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_ends.h"
#include "tests/support/tool_run.h"

namespace {

constexpr int signalRunNpcCount = 3000;

using Stop = StopSignal;

std::string signalRunNpcs() {
  std::string text = "A long town\r\n";
  for (int n = 0; n < signalRunNpcCount; ++n) {
    std::string id = std::to_string(n);
    text += "#@Folk " + id + "\r\n1\r\nEh, " + id + "?\r\n1\r\nname\r\n1\r\nI am " + id + ".\r\n";
  }
  return text + "EOF\r\n";
}

// SIGQUIT would leave a core file in the run's directory.
struct Point {
  std::string what;
  HostCall call;
  bool afterReplace;  // npc.dat has been put in place (or records 0 to 2 are being written)
};

TEST(SignalSweep, NpcmakeStopsCleanlyAtEveryPoint) {
  const std::string source = signalRunNpcs();
  const std::string oldData(5 * npcDatRecordSize, 'o');
  std::vector<HostCall> calls;
  std::string cleanData;
  {
    TempDir dir;
    TempDir counts;
    writeFile(dir / "npc.txt", source);
    writeFile(dir / "npc.dat", oldData);
    RunOptions options = optionsIn(dir.path());
    options.environment = countEnvironment(counts / "calls");
    ToolRun run = runTool(NPCMAKE_PATH, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    calls = readHostCalls(counts / "calls");
    cleanData = readFile(dir / "npc.dat");
    ASSERT_EQ(cleanData.size(), signalRunNpcCount * npcDatRecordSize);
  }
  // Behind the open of the text, the creation of the new file, the heading, records at the
  // start, the middle and the end of the run, the flush, the close of the new file and its
  // rename.
  std::vector<Point> points;
  std::vector<std::size_t> recordWrites;
  bool renamed = false;
  for (const HostCall& call : calls) {
    if (call.kind == "rename") {
      points.push_back({"the rename", call, true});
      renamed = true;
    }
    if (renamed) continue;
    if (call.kind == "write" && endsWith(call.target, ".new")) {
      recordWrites.push_back(points.size());
      points.push_back({"record write " + std::to_string(call.nth), call, false});
    } else if (call.kind == "fsync") {
      points.push_back({"the flush", call, false});
    } else if (call.kind == "close" && endsWith(call.target, ".new")) {
      points.push_back({"the close of the new file", call, false});
    } else if (call.kind == "write" && call.nth == 1) {
      points.push_back({"the heading", call, false});
    } else if (call.kind == "open" && endsWith(call.target, "npc.txt")) {
      points.push_back({"the open of npc.txt", call, false});
    } else if (call.kind == "open" && endsWith(call.target, ".new")) {
      // Right behind it the new file exists, and only the stop cleanup can remove it.
      points.push_back({"the creation of the new file", call, false});
    }
  }
  ASSERT_GT(recordWrites.size(), 100u);
  bool creationSeen = false;
  for (const Point& point : points) {
    creationSeen = creationSeen || point.what == "the creation of the new file";
  }
  ASSERT_TRUE(creationSeen);
  // Of the record writes, keep the first, two in the middle and the last.
  std::vector<Point> chosen;
  for (std::size_t i = 0; i < points.size(); ++i) {
    bool isRecord = false;
    for (std::size_t r : recordWrites) isRecord = isRecord || r == i;
    if (!isRecord || i == recordWrites.front() || i == recordWrites.back() ||
        i == recordWrites[recordWrites.size() / 3] ||
        i == recordWrites[2 * recordWrites.size() / 3]) {
      chosen.push_back(points[i]);
    }
  }
  struct Case {
    const Point* point;
    const Stop* stop;
  };
  std::vector<Case> cases;
  for (const Point& point : chosen) {
    for (const Stop& stop : stopSignals()) cases.push_back({&point, &stop});
  }
  std::size_t oldLeft = 0;
  std::size_t newLeft = 0;
  std::vector<std::string> failures = runCases(cases.size(), [&](std::size_t i) {
    const Case& c = cases[i];
    const std::string label = c.point->what + ", " + c.stop->name + ": ";
    TempDir dir;
    writeFile(dir / "npc.txt", source);
    writeFile(dir / "npc.dat", oldData);
    RunOptions options = optionsIn(dir.path());
    options.environment = signalEnvironment(c.point->call, c.stop->number);
    ToolRun run = runTool(NPCMAKE_PATH, options);
    if (const std::string ended = endedBy(run, *c.stop); !ended.empty()) return label + ended;
    const std::string expectedLine = stopLine(
        "npcmake", *c.stop,
        c.point->afterReplace ? "npc.dat holds the new records" : "npc.dat was left as it was");
    if (run.err != expectedLine) return label + "standard error " + shown(run.err);
    if (!run.out.empty()) return label + "standard output " + shown(run.out);
    const std::string data = readFile(dir / "npc.dat");
    if (data != (c.point->afterReplace ? cleanData : oldData)) {
      return label + "npc.dat of " + std::to_string(data.size()) + " bytes is neither whole file";
    }
    if (directoryEntries(dir.path()) != std::vector<std::string>{"npc.dat", "npc.txt"}) {
      return label + "files left behind";
    }
    return std::string();
  });
  for (const Case& c : cases) (c.point->afterReplace ? newLeft : oldLeft) += 1;
  reportTotals("npcmake signal sweep: " + stopSignalNames() + " at " +
               std::to_string(chosen.size()) + " points of a run of " +
               std::to_string(signalRunNpcCount) + " NPCs, " + std::to_string(cases.size()) +
               " runs (" + std::to_string(oldLeft) + " to leave the old npc.dat, " +
               std::to_string(newLeft) + " the new one), " +
               std::to_string(cases.size() - failures.size()) + " passed");
  std::string listed;
  for (std::size_t i = 0; i < failures.size() && i < 30; ++i) listed += failures[i] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed:\n" << listed;
}

struct LinkedWepmake {
  TempDir program;
  TempDir work;
  std::string tool;
  std::string data;
  LinkedWepmake(const std::string& oldData, const std::string& source) {
    tool = program / "wepmake";
    linkStagedTool(WEPMAKE_PATH, tool);
    data = program / "wepshop.dat";
    writeFile(data, oldData);
    writeFile(work / "wep.txt", source);
  }
};

TEST(SignalSweep, WepmakeRecordsAreAllOldOrAllNew) {
  const std::string source = shopSource();
  const std::string oldData = oldRecords(5);
  std::vector<HostCall> calls;
  std::string cleanData;
  {
    LinkedWepmake layout(oldData, source);
    TempDir counts;  // apart, so that the run's directory listings are those of every run
    RunOptions options = optionsIn(layout.work.path());
    options.environment = countEnvironment(counts / "calls");
    ToolRun run = runTool(layout.tool, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    calls = readHostCalls(counts / "calls");
    cleanData = readFile(layout.data);
  }
  // Every call from the read of record 0 on: the source read, the positioning, each of the
  // three record writes with the reads and positionings of their rollback areas, the closes.
  // The writes begin behind the positioning at record 0 that follows the last read of the
  // source; from the call after it on, a signal waits until all three records are written.
  std::size_t lastSourceRead = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].kind == "read" && endsWith(calls[i].target, "/wep.txt")) lastSourceRead = i;
  }
  std::size_t writesStart = calls.size();
  for (std::size_t i = lastSourceRead; i < calls.size() && writesStart == calls.size(); ++i) {
    if (calls[i].kind == "lseek" && endsWith(calls[i].target, "/wepshop.dat")) writesStart = i;
  }
  std::vector<Point> points;
  bool recordRead = false;
  std::size_t writes = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const HostCall& call = calls[i];
    if (call.kind == "read" && endsWith(call.target, "/wepshop.dat")) recordRead = true;
    if (!recordRead) continue;
    if (call.kind == "write" && endsWith(call.target, "/wepshop.dat")) ++writes;
    points.push_back({call.kind + " " + std::to_string(call.nth) + " (" + call.target + ")", call,
                      i > writesStart});
  }
  ASSERT_EQ(writes, 3u);
  struct Case {
    const Point* point;
    const Stop* stop;
  };
  std::vector<Case> cases;
  for (const Point& point : points) {
    for (const Stop& stop : stopSignals()) cases.push_back({&point, &stop});
  }
  std::vector<std::string> failures = runCases(cases.size(), [&](std::size_t i) {
    const Case& c = cases[i];
    const std::string label = c.point->what + ", " + c.stop->name + ": ";
    LinkedWepmake layout(oldData, source);
    RunOptions options = optionsIn(layout.work.path());
    options.environment = signalEnvironment(c.point->call, c.stop->number);
    ToolRun run = runTool(layout.tool, options);
    if (const std::string ended = endedBy(run, *c.stop); !ended.empty()) return label + ended;
    const std::string expectedLine =
        stopLine("wepmake", *c.stop,
                 c.point->afterReplace ? "wepshop.dat holds the new records"
                                       : "wepshop.dat was left as it was");
    if (run.err != expectedLine) return label + "standard error " + shown(run.err);
    const std::string data = readFile(layout.data);
    if (data != (c.point->afterReplace ? cleanData : oldData)) {
      return label + "records 0 to 2 are not all old or all new";
    }
    return std::string();
  });
  reportTotals("wepmake signal sweep: " + stopSignalNames() + " behind each of " +
               std::to_string(points.size()) + " host calls from the read of record 0 on, " +
               std::to_string(cases.size()) + " runs, " +
               std::to_string(cases.size() - failures.size()) + " passed");
  std::string listed;
  for (std::size_t i = 0; i < failures.size() && i < 30; ++i) listed += failures[i] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed:\n" << listed;
}

}  // namespace
