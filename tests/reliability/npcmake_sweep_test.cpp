// npcmake with each of its host calls failing in turn: every failure ends the run with the number
// of the host layer's error mapping, the fatal message, one diagnostic line, and npc.dat as
// promised (the old file intact before its create, afterwards exactly the whole records appended
// before the failure); a short count that the host layer takes in its stride changes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_number.h"
#include "tests/reliability/sweep.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

constexpr std::size_t recordSize = 2186;

std::string npcBlock(int n, int huh, int keywords, int lines) {
  std::string block = "#@Person " + std::to_string(n) + "\r\n" + std::to_string(huh) + "\r\n";
  for (int k = 0; k < huh; ++k)
    block += "Huh " + std::to_string(k) + " of " + std::to_string(n) + "?\r\n";
  block += std::to_string(keywords) + "\r\n";
  for (int j = 0; j < keywords; ++j) {
    block += "word" + std::to_string(j) + "\r\n" + std::to_string(lines) + "\r\n";
    for (int i = 0; i < lines; ++i) {
      block += "Line " + std::to_string(i) + " of word " + std::to_string(j) + " for " +
               std::to_string(n) + ".\r\n";
    }
  }
  return block;
}

// Six NPCs among comment lines, about 40 KB, so that the text takes several host reads.
std::string longSource() {
  std::string text;
  const std::string comment = "; " + std::string(200, 'c') + "\r\n";
  for (int n = 0; n < 6; ++n) {
    for (int c = 0; c < 30; ++c) text += comment;
    text += npcBlock(n, n % 4, n % 6, (n + 2) % 6);
  }
  return text + "EOF\r\nbehind the end\r\n";
}

// The same with LF line ends: the reader looks through the whole text for a CR before it knows
// the line ends, then goes back to its start.
std::string lfSource() {
  std::string text;
  for (char c : longSource()) {
    if (c != '\r') text += c;
  }
  return text;
}

const std::string oldData(3000, 'o');

struct Scenario {
  const char* name;
  std::string source;
};

struct Clean {
  std::vector<HostCall> calls;
  std::string terminal;
  std::string data;
};

bool isConsole(const std::string& target) {
  return target == "/dev/tty" || target.rfind("/dev/pts/", 0) == 0;
}

bool isData(const std::string& target) {
  return target.size() >= 8 && target.compare(target.size() - 8, 8, "/npc.dat") == 0;
}

std::string describe(const Scenario& scenario, const HostCall& call, Fault fault) {
  return std::string(scenario.name) + ": " + call.kind + " " + std::to_string(call.nth) + " (" +
         call.target + ") " + faultName(fault) + ": ";
}

// What the run with calls[position] failing by fault must give, checked against run and the
// npc.dat it left.
std::string check(const Scenario& scenario, const Clean& clean, std::size_t position, Fault fault,
                  const ToolRun& run, const std::string& data) {
  const HostCall& call = clean.calls[position];
  std::string failure;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok && failure.empty()) failure = describe(scenario, call, fault) + what;
  };
  expect(run.signal == 0, "ended by signal " + std::to_string(run.signal));

  std::size_t consoleBytes = 0;
  std::size_t records = 0;
  bool consoleWritten = false;
  for (std::size_t i = 0; i <= position; ++i) {
    const HostCall& before = clean.calls[i];
    // The heading follows the create at once: from the first console write on npc.dat is new.
    if (before.kind == "write" && isConsole(before.target)) consoleWritten = true;
    if (i == position) break;
    if (before.kind == "write" && isConsole(before.target)) consoleBytes += before.count;
    if (before.kind == "write" && isData(before.target)) ++records;
  }

  bool harmless = (fault == Fault::shortCount && call.kind == "read") ||
                  (fault == Fault::shortCount && isConsole(call.target));
  if (harmless) {
    // hostRead is one read and every reader above it goes on after a short one; the console
    // goes on writing after a partial write.
    expect(run.exitStatus == 0, "exit status " + std::to_string(run.exitStatus) + ", not 0");
    expect(run.out.empty(), "standard output " + shown(run.out));
    expect(run.err.empty(), "standard error " + shown(run.err));
    expect(run.terminal == clean.terminal, "terminal " + shown(run.terminal));
    expect(data == clean.data, "npc.dat differs from the clean run's");
    return failure;
  }
  if (call.kind == "open" && call.target == "/dev/tty") {
    // Without a terminal the table goes to standard error.
    expect(run.exitStatus == 0, "exit status " + std::to_string(run.exitStatus) + ", not 0");
    expect(run.out.empty(), "standard output " + shown(run.out));
    expect(run.err == clean.terminal, "standard error " + shown(run.err));
    expect(run.terminal.empty(), "terminal " + shown(run.terminal));
    expect(data == clean.data, "npc.dat differs from the clean run's");
    return failure;
  }

  int number = hostErrorNumber(call.kind, fault);
  expect(run.exitStatus == number,
         "exit status " + std::to_string(run.exitStatus) + ", not " + std::to_string(number));
  expect(isFatalMessage(run.out, number), "standard output " + shown(run.out));
  std::string meaning = errorMeaning(static_cast<std::uint16_t>(number));
  expect(run.err.rfind("npcmake: ", 0) == 0 && run.err.find('\n') == run.err.size() - 1 &&
             run.err.find(meaning) != std::string::npos,
         "diagnostic " + shown(run.err));
  expect(run.terminal == clean.terminal.substr(0, consoleBytes),
         "terminal " + shown(run.terminal) + ", not the first " + std::to_string(consoleBytes) +
             " bytes of the clean run's");
  if (!consoleWritten) {
    // The failure came before or inside the create: the old npc.dat is as it was.
    expect(data == oldData, "old npc.dat changed: " + shown(data));
  } else {
    expect(data == clean.data.substr(0, records * recordSize),
           "npc.dat of " + std::to_string(data.size()) + " bytes, not the " +
               std::to_string(records) + " whole records written before the failure");
  }
  return failure;
}

TEST(NpcmakeSweep, EveryHostCallFailsInTurn) {
  const std::vector<Scenario> scenarios{{"CR LF source", longSource()}, {"LF source", lfSource()}};
  std::size_t totalRuns = 0;
  std::size_t totalCalls = 0;
  std::vector<std::string> failures;
  for (const Scenario& scenario : scenarios) {
    Clean clean;
    {
      TempDir dir;
      writeFile(dir / "npc.txt", scenario.source);
      writeFile(dir / "npc.dat", oldData);
      RunOptions options;
      options.directory = dir.path();
      options.environment = countEnvironment(dir / "calls");
      ToolRun run = runTool(NPCMAKE_PATH, options);
      ASSERT_EQ(run.exitStatus, 0) << run.err;
      ASSERT_EQ(run.out, "");
      ASSERT_EQ(run.err, "");
      clean.calls = readHostCalls(dir / "calls");
      clean.terminal = run.terminal;
      clean.data = readFile(dir / "npc.dat");
      ASSERT_EQ(clean.data.size(), 6 * recordSize);
      // The sweep reaches every kind the run makes: the source opened, read in several pieces,
      // npc.dat sized, positioned and written, both closed.
      for (const char* kind : {"open", "read", "write", "lseek", "fstat", "close"}) {
        bool seen = false;
        for (const HostCall& call : clean.calls) seen = seen || call.kind == kind;
        EXPECT_TRUE(seen) << scenario.name << ": no " << kind << " call";
      }
    }
    struct Case {
      std::size_t position;
      Fault fault;
    };
    std::vector<Case> cases;
    for (std::size_t p = 0; p < clean.calls.size(); ++p) {
      for (Fault fault : faultsFor(clean.calls[p].kind)) cases.push_back({p, fault});
    }
    std::vector<std::string> found = runCases(cases.size(), [&](std::size_t i) {
      const Case& c = cases[i];
      TempDir dir;
      writeFile(dir / "npc.txt", scenario.source);
      writeFile(dir / "npc.dat", oldData);
      RunOptions options;
      options.directory = dir.path();
      options.environment = faultEnvironment(clean.calls[c.position], c.fault);
      ToolRun run = runTool(NPCMAKE_PATH, options);
      std::string failure =
          check(scenario, clean, c.position, c.fault, run, readFile(dir / "npc.dat"));
      if (failure.empty() && readFile(dir / "npc.txt") != scenario.source) {
        failure = describe(scenario, clean.calls[c.position], c.fault) + "npc.txt changed";
      }
      return failure;
    });
    failures.insert(failures.end(), found.begin(), found.end());
    totalRuns += cases.size();
    totalCalls += clean.calls.size();
    reportTotals("npcmake sweep, " + std::string(scenario.name) + ": " +
                 std::to_string(clean.calls.size()) + " host calls (" + callsByKind(clean.calls) +
                 "), " + std::to_string(cases.size()) + " runs, " +
                 std::to_string(cases.size() - found.size()) + " passed");
  }
  reportTotals("npcmake sweep: " + std::to_string(totalCalls) +
               " host calls swept with ENOSPC, EIO, EACCES and a short count (ENOMEM for the "
               "4000-byte blocks), " +
               std::to_string(totalRuns) + " runs, " + std::to_string(totalRuns - failures.size()) +
               " passed");
  std::string listed;
  for (std::size_t i = 0; i < failures.size() && i < 30; ++i) listed += failures[i] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed:\n" << listed;
}

}  // namespace
