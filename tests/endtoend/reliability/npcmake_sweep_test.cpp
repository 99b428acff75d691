// npcmake with each of its host calls failing in turn: every failure ends the run with the number
// of the host layer's error mapping, the fatal message, one diagnostic line, the old npc.dat
// byte for byte as it was and no new file left behind; a short count that the host layer takes
// in its stride changes nothing. npc.dat is rebuilt by a rename, and, with a second link to it,
// in place: a failure while its records are copied over it puts its old bytes back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/error_number.h"
#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/fatal_message.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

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

// Six NPCs among comment lines, about 40 KB, so that the text takes several host reads. An
// empty line stands between a block and the comments behind it, as the pages advise.
std::string longSource() {
  std::string text;
  const std::string comment = "; " + std::string(200, 'c') + "\r\n";
  for (int n = 0; n < 6; ++n) {
    text += "\r\n";
    for (int c = 0; c < 30; ++c) text += comment;
    text += npcBlock(n, n % 4, n % 6, (n + 2) % 6);
  }
  return text + "EOF\r\nbehind the end\r\n";
}

// The same with LF line ends: the first line end decides, and the text is still read once.
std::string lfSource() {
  std::string text;
  for (char c : longSource()) {
    if (c != '\r') text += c;
  }
  return text;
}

const std::string oldData(3000, 'o');

struct NpcSweepScenario {
  const char* name;
  std::string source;
  const char* sourceName;  // as written in the directory
  const char* dataName;
  const char* linkTarget;  // npc.dat a symbolic link to this file beside it, or null
  const char* secondLink;  // a second name of npc.dat beside it, or null: rebuilt in place
};

// The file that the run rebuilds: npc.dat itself, or the file its link names.
const char* rebuiltName(const NpcSweepScenario& scenario) {
  return scenario.linkTarget != nullptr ? scenario.linkTarget : scenario.dataName;
}

// The files of a scenario as they stand before a run.
void lay(const TempDir& dir, const NpcSweepScenario& scenario, const std::string& oldData) {
  writeFile(dir / scenario.sourceName, scenario.source);
  writeFile(dir / rebuiltName(scenario), oldData);
  if (scenario.linkTarget != nullptr &&
      symlink(scenario.linkTarget, (dir / scenario.dataName).c_str()) != 0) {
    throw std::runtime_error("cannot link npc.dat");
  }
  if (scenario.secondLink != nullptr &&
      link((dir / scenario.dataName).c_str(), (dir / scenario.secondLink).c_str()) != 0) {
    throw std::runtime_error("cannot link npc.dat");
  }
}

struct NpcSweepClean {
  std::vector<HostCall> calls;
  std::string terminal;
  std::string data;
};

// The run a sweep interrupts, made once without a fault in dir: its host calls (counted in a
// directory apart, so that the run's directory listings are those of every run), its terminal and
// the data file it leaves.
void runClean(const TempDir& dir, const NpcSweepScenario& scenario, const std::string& oldData,
              NpcSweepClean& clean, ToolRun& run) {
  TempDir counts;
  lay(dir, scenario, oldData);
  RunOptions options;
  options.directory = dir.path();
  options.environment = countEnvironment(counts / "calls");
  run = runTool(NPCMAKE_PATH, options);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  clean.calls = readHostCalls(counts / "calls");
  clean.terminal = run.terminal;
  clean.data = readFile(dir / scenario.dataName);
}

std::vector<std::string> namesOf(const NpcSweepScenario& scenario) {
  std::vector<std::string> names{scenario.sourceName, scenario.dataName};
  if (scenario.linkTarget != nullptr) names.push_back(scenario.linkTarget);
  if (scenario.secondLink != nullptr) names.push_back(scenario.secondLink);
  std::sort(names.begin(), names.end());
  return names;
}

bool isConsole(const std::string& target) {
  return target == "/dev/tty" || target.rfind("/dev/pts/", 0) == 0;
}

std::string baseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The hidden files of a run beside npc.dat: ending is ".new" for the new file that takes
// npc.dat's place, ".old" for the copy of npc.dat's bytes made before a copy in place.
bool isRunFile(const NpcSweepScenario& scenario, const std::string& target, const char* ending) {
  const std::string base = baseName(target);
  const std::string head = std::string(".") + rebuiltName(scenario) + ".";
  return base.rfind(head, 0) == 0 && base.size() > head.size() + 4 &&
         base.compare(base.size() - 4, 4, ending) == 0;
}

bool isNewFile(const NpcSweepScenario& scenario, const std::string& target) {
  return isRunFile(scenario, target, ".new");
}

std::string describe(const NpcSweepScenario& scenario, const HostCall& call, Fault fault) {
  return std::string(scenario.name) + ": " + call.kind + " " + std::to_string(call.nth) + " (" +
         call.target + ") " + faultName(fault) + ": ";
}

// The directory after the run: the two files and, where removal itself failed, new files (and
// a copy of npc.dat's old bytes).
std::string checkEntries(const NpcSweepScenario& scenario, const TempDir& dir,
                         bool leftoverAllowed) {
  const std::vector<std::string> names = directoryEntries(dir.path());
  // The copy holds npc.dat's old bytes, or the first of them where it was being made.
  auto oldDataIn = [&](const std::string& name) {
    const std::string bytes = readFile(dir / name);
    return oldData.compare(0, bytes.size(), bytes) == 0;
  };
  std::size_t leftovers = 0;
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    if (leftoverAllowed && isRunFile(scenario, name, ".old") && oldDataIn(name)) continue;
    if (leftoverAllowed && isNewFile(scenario, name)) {
      ++leftovers;
    } else {
      kept.push_back(name);
    }
  }
  if (kept != namesOf(scenario)) return "the run left other files than before";
  if (leftovers > 1) return "several new files left behind";
  return std::string();
}

// What the run with calls[position] failing by fault must give, checked against run and the
// directory it left.
std::string check(const NpcSweepScenario& scenario, const NpcSweepClean& clean,
                  std::size_t position, Fault fault, const ToolRun& run, const TempDir& dir,
                  bool removalFails) {
  const HostCall& call = clean.calls[position];
  std::string failure;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok && failure.empty()) failure = describe(scenario, call, fault) + what;
  };
  expect(run.signal == 0, "ended by signal " + std::to_string(run.signal));
  const std::string data = readFile(dir / scenario.dataName);

  std::size_t consoleBytes = 0;
  for (std::size_t i = 0; i < position; ++i) {
    const HostCall& before = clean.calls[i];
    if (before.kind == "write" && isConsole(before.target)) consoleBytes += before.count;
  }

  bool created = false;
  for (std::size_t i = 0; i < position; ++i) {
    created =
        created || (clean.calls[i].kind == "open" && isNewFile(scenario, clean.calls[i].target));
  }
  bool harmless =
      (fault == Fault::shortCount && call.kind == "read") ||
      (fault == Fault::shortCount && isConsole(call.target)) ||
      // The lock of the new file, and the look for new files that earlier runs
      // left, are no step of the run: what they cannot do is left undone.
      (call.kind == "flock" && isNewFile(scenario, call.target)) ||
      (created && (call.kind == "opendir" || call.kind == "readdir")) ||
      // A new file that cannot be made beside npc.dat, cannot take its permission
      // bits or its place waits elsewhere, and its records are copied over
      // npc.dat in place.
      (fault == Fault::accessDenied && call.kind == "open" && isNewFile(scenario, call.target)) ||
      call.kind == "fchmod" || (fault == Fault::accessDenied && call.kind == "rename");
  // A copy in place goes on after a short write, and has nothing to lose at the close of
  // npc.dat or of the copy of its old bytes once both are on the disk.
  const bool ownFile =
      baseName(call.target) == rebuiltName(scenario) || isRunFile(scenario, call.target, ".old");
  const bool inPlace = scenario.secondLink != nullptr;
  harmless = harmless || (inPlace && ownFile && call.kind == "close") ||
             (inPlace && ownFile && call.kind == "write" && fault == Fault::shortCount);
  if (inPlace && call.kind == "unlink") {
    // The removal of the new file or of the copy of npc.dat's old bytes after the copy in
    // place: the run has ended well, and the file is left.
    expect(run.exitStatus == 0, "exit status " + std::to_string(run.exitStatus) + ", not 0");
    expect(data == clean.data, "npc.dat differs from the clean run's");
    std::string entries = checkEntries(scenario, dir, true);
    if (isNewFile(scenario, call.target)) expect(entries.empty(), entries);
    return failure;
  }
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

  // The directory is opened as "." and flushed as the directory of the run; every other flush is
  // of a file of the run. Its close, once it is flushed, loses nothing.
  const bool ofDirectory =
      call.target == "." || (!isNewFile(scenario, call.target) && !ownFile &&
                             baseName(call.target).rfind("gamedata-test-", 0) == 0);
  if (ofDirectory && call.kind == "close") {
    expect(run.exitStatus == 0, "exit status " + std::to_string(run.exitStatus) + ", not 0");
    expect(data == clean.data, "npc.dat differs from the clean run's");
    return failure;
  }
  if (ofDirectory && (call.kind == "open" || call.kind == "fsync")) {
    // The flush of the directory behind the records put in place: the run fails, and says that
    // npc.dat holds the new records.
    const int number = hostErrorNumber(call.kind, fault);
    expect(run.exitStatus == number,
           "exit status " + std::to_string(run.exitStatus) + ", not " + std::to_string(number));
    expect(run.err.find("npcmake: " + std::string(scenario.dataName) +
                        ": holds the new contents, but its directory cannot be flushed to the "
                        "disk: ") == 0,
           "diagnostic " + shown(run.err));
    expect(data == clean.data, "npc.dat differs from the clean run's");
    std::string entries = checkEntries(scenario, dir, removalFails);
    expect(entries.empty(), entries);
    return failure;
  }
  int number = hostErrorNumber(call.kind, fault);
  if (removalFails && fault == Fault::shortCount) number = 101;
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
  // Whatever failed, the old npc.dat is exactly as it was, and the new file is gone (unless
  // its removal failed too; then it is left under its own name).
  expect(data == oldData, "old npc.dat changed: " + shown(data));
  std::string entries = checkEntries(scenario, dir, removalFails);
  expect(entries.empty(), entries);
  return failure;
}

struct Case {
  std::size_t position;
  Fault fault;
  bool removalFails;
};

TEST(NpcmakeSweep, EveryHostCallFailsInTurn) {
  const std::vector<NpcSweepScenario> scenarios{
      {"CR LF source", longSource(), "npc.txt", "npc.dat", nullptr, nullptr},
      {"LF source", lfSource(), "npc.txt", "npc.dat", nullptr, nullptr},
      {"upper-case names", longSource(), "NPC.TXT", "NPC.DAT", nullptr, nullptr},
      {"npc.dat a symbolic link", longSource(), "npc.txt", "npc.dat", "real.dat", nullptr},
      {"npc.dat with a second link, rebuilt in place", longSource(), "npc.txt", "npc.dat", nullptr,
       "npc.lnk"}};
  std::size_t totalRuns = 0;
  std::size_t totalCalls = 0;
  std::vector<std::string> failures;
  for (const NpcSweepScenario& scenario : scenarios) {
    NpcSweepClean clean;
    {
      TempDir dir;
      ToolRun run;
      ASSERT_NO_FATAL_FAILURE(runClean(dir, scenario, oldData, clean, run));
      ASSERT_EQ(run.out, "");
      ASSERT_EQ(run.err, "");
      ASSERT_EQ(clean.data.size(), 6 * npcDatRecordSize);
      // The sweep reaches every kind the run makes: the source opened and read in several
      // pieces, the new file created with npc.dat's permission bits, sized, positioned,
      // written, flushed, closed and put in npc.dat's place; the names looked at.
      std::vector<const char*> kinds{"open",  "read", "write",  "lseek", "fstat",
                                     "close", "stat", "access", "fsync"};
      // Renamed over npc.dat with its permission bits, or copied over it and cut to size.
      if (scenario.secondLink == nullptr) {
        kinds.push_back("fchmod");
        kinds.push_back("rename");
      } else {
        kinds.push_back("ftruncate");
      }
      if (std::string(scenario.sourceName) != "npc.txt") {
        kinds.push_back("opendir");
        kinds.push_back("readdir");
      }
      if (scenario.linkTarget != nullptr) kinds.push_back("readlink");
      for (const char* kind : kinds) {
        bool seen = false;
        for (const HostCall& call : clean.calls) seen = seen || call.kind == kind;
        EXPECT_TRUE(seen) << scenario.name << ": no " << kind << " call";
      }
      // The text is read once from its start: never positioned, so a pipe would read alike.
      for (const HostCall& call : clean.calls) {
        EXPECT_FALSE(call.kind == "lseek" && baseName(call.target) == scenario.sourceName)
            << scenario.name << ": the source text was positioned";
      }
      EXPECT_EQ(directoryEntries(dir.path()), namesOf(scenario));
    }
    std::vector<Case> cases;
    bool created = false;
    for (std::size_t p = 0; p < clean.calls.size(); ++p) {
      const HostCall& call = clean.calls[p];
      for (Fault fault : faultsFor(call.kind)) cases.push_back({p, fault, false});
      // With the new file there, its removal fails too: the first failure still ends the run,
      // and the old npc.dat stays.
      if (created && call.kind != "malloc") cases.push_back({p, Fault::inputOutput, true});
      if (call.kind == "open" && isNewFile(scenario, call.target)) created = true;
    }
    std::vector<std::string> found = runCases(cases.size(), [&](std::size_t i) {
      const Case& c = cases[i];
      TempDir dir;
      lay(dir, scenario, oldData);
      RunOptions options;
      options.directory = dir.path();
      const HostCall& call = clean.calls[c.position];
      options.environment = c.removalFails ? doubleFaultEnvironment(call, c.fault, "unlink")
                                           : faultEnvironment(call, c.fault);
      ToolRun run = runTool(NPCMAKE_PATH, options);
      std::string failure = check(scenario, clean, c.position, c.fault, run, dir, c.removalFails);
      if (failure.empty() && readFile(dir / scenario.sourceName) != scenario.source) {
        failure = describe(scenario, call, c.fault) + "npc.txt changed";
      }
      return failure;
    });
    failures.insert(failures.end(), found.begin(), found.end());
    totalRuns += cases.size();
    totalCalls += clean.calls.size();
    std::size_t doubled = 0;
    for (const Case& c : cases) doubled += c.removalFails ? 1 : 0;
    reportTotals("npcmake sweep, " + std::string(scenario.name) + ": " +
                 std::to_string(clean.calls.size()) + " host calls (" + callsByKind(clean.calls) +
                 "), " + std::to_string(cases.size()) + " runs (" + std::to_string(doubled) +
                 " with the removal of the new file failing too), " +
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

// A call that a signal interrupts (EINTR) is made again: whichever call of the kinds that can be
// interrupted is, once, the run ends as the clean one, with the same npc.dat and nothing left.
TEST(NpcmakeSweep, AnInterruptedCallIsMadeAgain) {
  const std::vector<NpcSweepScenario> scenarios{
      {"renamed", longSource(), "npc.txt", "npc.dat", nullptr, nullptr},
      {"upper-case names", longSource(), "NPC.TXT", "NPC.DAT", nullptr, nullptr},
      {"rebuilt in place", longSource(), "npc.txt", "npc.dat", nullptr, "npc.lnk"}};
  const std::vector<std::string> interruptible{"open",  "opendir", "read",      "write", "close",
                                               "fsync", "flock",   "ftruncate", "lseek"};
  std::size_t totalRuns = 0;
  std::vector<std::string> failures;
  for (const NpcSweepScenario& scenario : scenarios) {
    NpcSweepClean clean;
    {
      TempDir dir;
      ToolRun run;
      ASSERT_NO_FATAL_FAILURE(runClean(dir, scenario, oldData, clean, run));
    }
    std::vector<std::size_t> positions;
    for (std::size_t p = 0; p < clean.calls.size(); ++p) {
      for (const std::string& kind : interruptible) {
        if (clean.calls[p].kind == kind) positions.push_back(p);
      }
    }
    std::vector<std::string> found = runCases(positions.size(), [&](std::size_t i) {
      const HostCall& call = clean.calls[positions[i]];
      TempDir dir;
      lay(dir, scenario, oldData);
      RunOptions options;
      options.directory = dir.path();
      options.environment = preloadedFault(call, EINTR);
      ToolRun run = runTool(NPCMAKE_PATH, options);
      std::string what;
      if (run.exitStatus != 0) {
        what = "exit status " + std::to_string(run.exitStatus) + ": " + shown(run.err);
      } else if (!run.err.empty() || !run.out.empty()) {
        what = "messages " + shown(run.out + run.err);
      } else if (run.terminal != clean.terminal) {
        what = "terminal " + shown(run.terminal);
      } else if (readFile(dir / scenario.dataName) != clean.data) {
        what = "npc.dat differs from the clean run's";
      } else if (directoryEntries(dir.path()) != namesOf(scenario)) {
        what = "other files are left";
      }
      return what.empty() ? what
                          : std::string(scenario.name) + ": " + call.kind + " " +
                                std::to_string(call.nth) + " (" + call.target + "): " + what;
    });
    failures.insert(failures.end(), found.begin(), found.end());
    totalRuns += positions.size();
  }
  reportTotals("npcmake interrupted calls: " + std::to_string(totalRuns) + " runs, " +
               std::to_string(totalRuns - failures.size()) + " passed");
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed:\n" << listed(failures);
}

}  // namespace
