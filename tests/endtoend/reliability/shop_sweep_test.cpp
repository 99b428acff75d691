// wepmake with each of its host calls failing in turn, on a full source and a data file of five
// records (and of one record, which the run makes three): every failure ends the run with the
// host layer's number (103 for the data file's own open, whose number is taken and dropped),
// the fatal message and one diagnostic line; the data file is unchanged by every failure before
// its writes, and after a failed write holds only the whole records written before it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/error_number.h"
#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/fatal_message.h"
#include "tests/support/record_bytes.h"
#include "tests/support/staged_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_ends.h"
#include "tests/support/tool_run.h"

namespace {

std::string fullSource() {
  std::string text = "Weapon shop\r\nName\r\nPrice\r\nKind\r\nLevel\r\n-----\r\n\r\n";
  for (int i = 1; i <= 15; ++i) {
    text += "Blade number " + std::to_string(i) + "\r\n" + std::to_string(100 * i) + "\r\n" +
            (i == 3 ? std::string("$1FF") : std::to_string(i + 250)) + "\r\n" +
            std::to_string(i % 4) + " with a note\r\n----------\r\n";
  }
  return text;
}

// The source stores numbers outside 0..255 on purpose; the warnings about them are the same in
// every run and are taken out before the diagnostics are judged.
ToolRun withoutWarnings(ToolRun run) {
  std::string kept;
  std::size_t start = 0;
  while (start < run.err.size()) {
    std::size_t end = run.err.find('\n', start);
    end = end == std::string::npos ? run.err.size() : end + 1;
    const std::string line = run.err.substr(start, end - start);
    if (line.rfind("wepmake: wep.txt:", 0) != 0 || line.find(": warning: ") == std::string::npos) {
      kept += line;
    }
    start = end;
  }
  run.err = kept;
  return run;
}

struct ShopSweepScenario {
  const char* name;
  std::string data;
};

struct Layout {
  TempDir program;
  TempDir work;
  std::string tool;
  std::string dataPath;
};

void lay(Layout& layout, const ShopSweepScenario& scenario, const std::string& source) {
  layout.tool = layout.program / "wepmake";
  linkStagedTool(WEPMAKE_PATH, layout.tool);
  layout.dataPath = layout.program / "wepshop.dat";
  writeFile(layout.dataPath, scenario.data);
  writeFile(layout.work / "wep.txt", source);
}

struct ShopSweepClean {
  std::vector<HostCall> calls;
  std::string data;
};

// What the diagnostic says of the data file after a failure once written of the three records
// have been written; empty where it says nothing of them.
std::string heldRecordsNote(std::size_t written) {
  switch (written) {
    case 1:
      return "; record 0 holds the new items; records 1 and 2 were not written";
    case 2:
      return "; records 0 and 1 hold the new items; record 2 was not written";
    case 3:
      return "; records 0, 1 and 2 hold the new items";
    default:
      return std::string();
  }
}

std::string check(const ShopSweepScenario& scenario, const ShopSweepClean& clean,
                  std::size_t position, Fault fault, const ToolRun& run, const std::string& data,
                  bool cutFails) {
  const HostCall& call = clean.calls[position];
  std::string failure;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok && failure.empty()) {
      failure = std::string(scenario.name) + ": " + call.kind + " " + std::to_string(call.nth) +
                " (" + call.target + ") " + faultName(fault) + ": " + what;
    }
  };
  expect(run.signal == 0, "ended by signal " + std::to_string(run.signal));

  std::size_t written = 0;
  for (std::size_t i = 0; i < position; ++i) {
    const HostCall& before = clean.calls[i];
    if (before.kind == "write" && endsWith(before.target, "/wepshop.dat")) ++written;
  }

  if (fault == Fault::shortCount && call.kind == "read") {
    // The source reader and readNext both go on after a short read.
    expect(run.exitStatus == 0, "exit status " + std::to_string(run.exitStatus) + ", not 0");
    expect(run.out.empty(), "standard output " + shown(run.out));
    expect(run.err.empty(), "standard error " + shown(run.err));
    expect(data == clean.data, "the data file differs from the clean run's");
    return failure;
  }

  // The program's path, the search for the data file and its open (with the check of what was
  // opened) give their number to takeError; the run ends with 103 at the first record step.
  std::size_t dataOpenAt = clean.calls.size();
  for (std::size_t i = 0; i < clean.calls.size() && dataOpenAt == clean.calls.size(); ++i) {
    if (clean.calls[i].kind == "open" && endsWith(clean.calls[i].target, "/wepshop.dat")) {
      dataOpenAt = i;
    }
  }
  if (position < dataOpenAt && call.kind != "readlink" && !endsWith(call.target, "/wepshop.dat")) {
    // A look at the current directory's wepshop.dat that fails only passes on to the program
    // directory, whose file is the one opened in any case.
    expect(run.exitStatus == 0, "exit status " + std::to_string(run.exitStatus) + ", not 0");
    expect(run.out.empty() && run.err.empty(), "output " + shown(run.out + run.err));
    expect(data == clean.data, "the data file differs from the clean run's");
    return failure;
  }
  bool dataOpen = position < dataOpenAt || (call.kind == "open" && position == dataOpenAt) ||
                  (call.kind == "fstat" && position == dataOpenAt + 1);
  int number = dataOpen ? 103 : hostErrorNumber(call.kind, fault);
  expect(run.exitStatus == number,
         "exit status " + std::to_string(run.exitStatus) + ", not " + std::to_string(number));
  expect(isFatalMessage(run.out, number), "standard output " + shown(run.out));
  std::string meaning = errorMeaning(static_cast<std::uint16_t>(number));
  expect(run.err.rfind("wepmake: ", 0) == 0 && run.err.find('\n') == run.err.size() - 1 &&
             run.err.find(meaning) != std::string::npos,
         "diagnostic " + shown(run.err));
  if (dataOpen) {
    expect(run.err.find("wepshop.dat") != std::string::npos, "diagnostic " + shown(run.err));
  }
  // A failure behind the first record write says which records hold the new items, a failure
  // behind the last of them (a close) too; every other failure says nothing of them.
  const std::string note = heldRecordsNote(written);
  if (note.empty()) {
    expect(run.err.find(" hold") == std::string::npos, "diagnostic " + shown(run.err, 400));
  } else {
    expect(endsWith(run.err, note + " (" + meaning + ")\n"), "diagnostic " + shown(run.err, 400));
  }
  // Records 0 to written - 1 are the new image; everything else is as before the run.
  std::string expected = scenario.data;
  for (std::size_t r = 0; r < written; ++r) {
    std::string image = clean.data.substr(r * wepshopDatRecordSize, wepshopDatRecordSize);
    if (expected.size() < (r + 1) * wepshopDatRecordSize)
      expected.resize((r + 1) * wepshopDatRecordSize);
    expected.replace(r * wepshopDatRecordSize, wepshopDatRecordSize, image);
  }
  bool asPromised = data == expected;
  if (!asPromised && cutFails && data.size() > expected.size() &&
      data.compare(0, expected.size(), expected) == 0) {
    // The failed write lengthened the file and cutting it back failed too: behind the whole
    // records stands a part of the new record, never a mix of old and new bytes.
    std::string tail = data.substr(expected.size());
    asPromised = tail.size() < wepshopDatRecordSize &&
                 clean.data.compare(written * wepshopDatRecordSize, tail.size(), tail) == 0;
  }
  expect(asPromised, "the data file of " + std::to_string(data.size()) +
                         " bytes is not the old one with the " + std::to_string(written) +
                         " records written before the failure");
  return failure;
}

// A short write inside the file (over records that were there before the run) rather than at
// its end: its fate is checked by its own test below.
bool shortWriteInside(const ShopSweepScenario& scenario, const std::vector<HostCall>& calls,
                      std::size_t position, Fault fault) {
  if (fault != Fault::shortCount || calls[position].kind != "write") return false;
  std::size_t record = 0;
  for (std::size_t i = 0; i < position; ++i) {
    if (calls[i].kind == "write" && endsWith(calls[i].target, "/wepshop.dat")) ++record;
  }
  return (record + 1) * wepshopDatRecordSize <= scenario.data.size();
}

struct SweepResult {
  std::size_t calls = 0;
  std::size_t runs = 0;
  std::size_t cutFailing = 0;  // runs with the cut of the lengthened file failing too
  std::string kinds;
  std::vector<std::string> failures;
};

// Counts the host calls of a clean run, then runs once per call and fault that select takes.
SweepResult sweep(const ShopSweepScenario& scenario, bool shortWritesInside) {
  const std::string source = fullSource();
  SweepResult result;
  ShopSweepClean clean;
  {
    Layout layout;
    TempDir counts;  // apart, so that the run's directory listings are those of every run
    lay(layout, scenario, source);
    RunOptions options;
    options.directory = layout.work.path();
    options.environment = countEnvironment(counts / "calls");
    ToolRun run = withoutWarnings(runTool(layout.tool, options));
    if (run.exitStatus != 0 || !run.out.empty() || !run.err.empty()) {
      result.failures.push_back(std::string(scenario.name) +
                                ": the clean run failed: " + shown(run.err));
      return result;
    }
    clean.calls = readHostCalls(counts / "calls");
    clean.data = readFile(layout.dataPath);
    for (const char* kind :
         {"open", "read", "write", "lseek", "fstat", "close", "stat", "readlink", "flock"}) {
      bool seen = false;
      for (const HostCall& call : clean.calls) seen = seen || call.kind == kind;
      if (!seen) result.failures.push_back(std::string(scenario.name) + ": no " + kind + " call");
    }
  }
  struct Case {
    std::size_t position;
    Fault fault;
    bool cutFails;
  };
  std::vector<Case> cases;
  for (std::size_t p = 0; p < clean.calls.size(); ++p) {
    // The writes to standard error of a clean run are its warnings, whose failure changes nothing.
    if (clean.calls[p].kind == "write" && clean.calls[p].target.rfind("pipe:", 0) == 0) continue;
    for (Fault fault : faultsFor(clean.calls[p].kind)) {
      if (shortWriteInside(scenario, clean.calls, p, fault) == shortWritesInside) {
        cases.push_back({p, fault, false});
        // A short write that lengthened the file is cut back; here that cut fails as well.
        if (!shortWritesInside && fault == Fault::shortCount && clean.calls[p].kind == "write" &&
            endsWith(clean.calls[p].target, "/wepshop.dat")) {
          cases.push_back({p, fault, true});
          ++result.cutFailing;
        }
      }
    }
  }
  std::vector<std::string> found = runCases(cases.size(), [&](std::size_t i) {
    const Case& c = cases[i];
    Layout layout;
    lay(layout, scenario, source);
    RunOptions options;
    options.directory = layout.work.path();
    options.environment =
        c.cutFails ? doubleFaultEnvironment(clean.calls[c.position], c.fault, "ftruncate")
                   : faultEnvironment(clean.calls[c.position], c.fault);
    ToolRun run = withoutWarnings(runTool(layout.tool, options));
    std::string failure =
        check(scenario, clean, c.position, c.fault, run, readFile(layout.dataPath), c.cutFails);
    if (failure.empty() && readFile(layout.work / "wep.txt") != source) {
      failure = std::string(scenario.name) + ": wep.txt changed";
    }
    return failure;
  });
  result.calls = clean.calls.size();
  result.runs = cases.size();
  result.kinds = callsByKind(clean.calls);
  result.failures.insert(result.failures.end(), found.begin(), found.end());
  return result;
}

const std::vector<ShopSweepScenario>& scenarios() {
  static const std::vector<ShopSweepScenario> all{{"five records", oldRecords(5)},
                                                  {"one record", oldRecords(1)}};
  return all;
}

TEST(ShopSweep, EveryHostCallOfWepmakeFailsInTurn) {
  std::size_t totalRuns = 0;
  std::size_t totalCalls = 0;
  std::vector<std::string> failures;
  for (const ShopSweepScenario& scenario : scenarios()) {
    SweepResult result = sweep(scenario, false);
    failures.insert(failures.end(), result.failures.begin(), result.failures.end());
    totalRuns += result.runs;
    totalCalls += result.calls;
    reportTotals("wepmake sweep, data file of " + std::string(scenario.name) + ": " +
                 std::to_string(result.calls) + " host calls (" + result.kinds + "), " +
                 std::to_string(result.runs) + " runs (" + std::to_string(result.cutFailing) +
                 " with the cut of a lengthened file failing too), " +
                 std::to_string(result.runs - result.failures.size()) + " passed");
  }
  reportTotals("wepmake sweep: " + std::to_string(totalCalls) +
               " host calls swept with ENOSPC, EIO, EACCES and a short count, " +
               std::to_string(totalRuns) + " runs, " + std::to_string(totalRuns - failures.size()) +
               " passed (short writes over existing records apart, below)");
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed:\n" << listed(failures);
}

// A write cut short over records that were already in the file (a file size limit below the
// file's size, a full copy-on-write file system) must not leave part of the new record over the
// old one: the data file holds only whole records of either image.
TEST(ShopSweep, AShortWriteInsideTheFileLeavesNoPartOfTheRecord) {
  std::size_t runs = 0;
  std::vector<std::string> failures;
  for (const ShopSweepScenario& scenario : scenarios()) {
    SweepResult result = sweep(scenario, true);
    runs += result.runs;
    failures.insert(failures.end(), result.failures.begin(), result.failures.end());
  }
  // The same without the fault-injection library: a file size limit in the middle of record 1 of
  // a data file of five records.
  {
    ShopSweepScenario scenario{"five records, file size limit inside record 1", oldRecords(5)};
    Layout layout;
    lay(layout, scenario, fullSource());
    RunOptions options;
    options.directory = layout.work.path();
    options.limits.push_back({RLIMIT_FSIZE, wepshopDatRecordSize + wepshopDatRecordSize / 2});
    ToolRun run = withoutWarnings(runTool(layout.tool, options));
    ++runs;
    Layout cleanLayout;
    lay(cleanLayout, scenario, fullSource());
    RunOptions cleanOptions;
    cleanOptions.directory = cleanLayout.work.path();
    runTool(cleanLayout.tool, cleanOptions);
    std::string expected = readFile(cleanLayout.dataPath).substr(0, wepshopDatRecordSize) +
                           scenario.data.substr(wepshopDatRecordSize);
    if (run.exitStatus != 101 || readFile(layout.dataPath) != expected) {
      failures.push_back(std::string(scenario.name) + ": exit status " +
                         std::to_string(run.exitStatus) +
                         ", record 1 is not the old one after the failed write");
    }
  }
  reportTotals("wepmake short writes over existing records: " + std::to_string(runs) + " runs, " +
               std::to_string(runs - failures.size()) + " passed");
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed:\n" << listed(failures);
}

// A data file that cannot grow behind a limit (a full disk, a file size limit) stops the run with
// 101 in its record writes; the diagnostic says which records already hold the new items. A
// data file of one record, with the limit on both sides of each record's end, and a full disk
// at each of the three writes.
TEST(ShopSweep, AFailedRecordWriteSaysWhichRecordsHoldTheNewItems) {
  const std::string source = fullSource();
  const std::string old = oldRecords(1);
  const ShopSweepScenario scenario{"one record", old};
  ShopSweepClean clean;
  {
    Layout layout;
    lay(layout, scenario, source);
    RunOptions options;
    options.directory = layout.work.path();
    options.environment = countEnvironment(layout.work / "calls");
    ToolRun run = runTool(layout.tool, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    clean.calls = readHostCalls(layout.work / "calls");
    clean.data = readFile(layout.dataPath);
    ASSERT_EQ(clean.data.size(), 3 * wepshopDatRecordSize);
  }
  std::vector<HostCall> recordWrites;
  for (const HostCall& call : clean.calls) {
    if (call.kind == "write" && endsWith(call.target, "/wepshop.dat")) recordWrites.push_back(call);
  }
  ASSERT_EQ(recordWrites.size(), 3u);
  struct Case {
    std::string what;
    rlim_t sizeLimit;  // 0 for none
    int fullAtWrite;   // the record write that finds the disk full, from 1; 0 for none
    std::size_t held;  // records that hold the new items afterwards
  };
  const std::vector<Case> cases{
      {"size limit half a record", wepshopDatRecordSize / 2, 0, 0},
      {"size limit one record less a byte", wepshopDatRecordSize - 1, 0, 0},
      {"size limit one record", wepshopDatRecordSize, 0, 1},
      {"size limit one and a half records", wepshopDatRecordSize + wepshopDatRecordSize / 2, 0, 1},
      {"size limit two records less a byte", 2 * wepshopDatRecordSize - 1, 0, 1},
      {"size limit two records", 2 * wepshopDatRecordSize, 0, 2},
      {"size limit three records less a byte", 3 * wepshopDatRecordSize - 1, 0, 2},
      {"size limit three records", 3 * wepshopDatRecordSize, 0, 3},
      {"disk full at the write of record 0", 0, 1, 0},
      {"disk full at the write of record 1", 0, 2, 1},
      {"disk full at the write of record 2", 0, 3, 2}};
  std::vector<std::string> failures;
  for (const Case& c : cases) {
    Layout layout;
    lay(layout, scenario, source);
    RunOptions options;
    options.directory = layout.work.path();
    if (c.sizeLimit != 0) options.limits.push_back({RLIMIT_FSIZE, c.sizeLimit});
    if (c.fullAtWrite != 0) {
      options.environment = faultEnvironment(recordWrites[c.fullAtWrite - 1], Fault::noSpace);
    }
    const ToolRun run = withoutWarnings(runTool(layout.tool, options));
    const std::string label = c.what + ": ";
    // Records 0 to held - 1 are new; the file is no longer than the old one or those records.
    std::string expected = clean.data.substr(0, c.held * wepshopDatRecordSize);
    if (expected.size() < old.size()) expected += old.substr(expected.size());
    if (readFile(layout.dataPath) != expected) {
      failures.push_back(label + "the data file does not hold " + std::to_string(c.held) +
                         " new records and the old rest");
    }
    if (c.held == 3) {
      if (run.exitStatus != 0 || !run.err.empty()) {
        failures.push_back(label + "status " + std::to_string(run.exitStatus) + ", " +
                           shown(run.err));
      }
      continue;
    }
    if (run.exitStatus != 101 || !isFatalMessage(run.out, 101)) {
      failures.push_back(label + "status " + std::to_string(run.exitStatus) + ", " +
                         shown(run.out));
    }
    const std::string note = heldRecordsNote(c.held);
    const bool oneLine = run.err.rfind("wepmake: ", 0) == 0 &&
                         run.err.find('\n') == run.err.size() - 1 &&
                         run.err.find("wepshop.dat: cannot write a record: ") != std::string::npos;
    const bool says = note.empty() ? run.err.find(" hold") == std::string::npos
                                   : endsWith(run.err, note + " (disk write error)\n");
    if (!oneLine || !says) failures.push_back(label + "diagnostic " + shown(run.err, 400));
  }
  EXPECT_TRUE(failures.empty()) << failures.size() << " cases failed:\n" << listed(failures);
}

}  // namespace
