// Stops in the places a run seldom meets them: a signal the tool was started to ignore (nohup, a
// shell's background job), a signal in the last step of the process's exit, behind the
// destructors of the tool's storage (the sanitizer build fails a case on any report there), a
// stop while the run waits for the lock of its data file, which it tells after about a second,
// and a stop note too long for the host's fixed area.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/fatal_message.h"
#include "tests/support/record_bytes.h"
#include "tests/support/staged_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_ends.h"
#include "tests/support/tool_run.h"

namespace {

std::string townNpcText(int count) {
  std::string text = "A town\r\n";
  for (int n = 0; n < count; ++n) {
    const std::string id = std::to_string(n);
    text += "#@Folk " + id + "\r\n1\r\nEh?\r\n1\r\njob\r\n1\r\nI am " + id + ".\r\n";
  }
  return text + "EOF\r\n";
}

std::string shortShopText(const std::string& tag) {
  std::string text;
  for (int i = 0; i < 7; ++i) text += "heading\r\n";
  for (int i = 1; i <= 15; ++i) {
    text +=
        tag + " " + std::to_string(i) + "\r\n" + std::to_string(i * 10) + "\r\n1\r\n2\r\n--\r\n";
  }
  return text;
}

// wepmake and wepdump beside their data file, and a work directory with wep.txt.
struct LinkedWeaponTools {
  TempDir program;
  TempDir work;
  std::string wepmake;
  std::string wepdump;
  std::string data;
  LinkedWeaponTools(const std::string& oldData, const std::string& source) {
    wepmake = program / "wepmake";
    wepdump = program / "wepdump";
    linkStagedTool(WEPMAKE_PATH, wepmake);
    linkStagedTool(WEPDUMP_PATH, wepdump);
    data = program / "wepshop.dat";
    writeFile(data, oldData);
    writeFile(work / "wep.txt", source);
  }
};

// SIGQUIT would leave a core file in the run's directory.
const StopSignal& stopNamed(int number) {
  for (const StopSignal& stop : stopSignals()) {
    if (stop.number == number) return stop;
  }
  throw std::logic_error("not a stop signal");
}

// A clean run of npcmake that counts its host calls: the data it makes and the call behind which
// a signal comes in the middle of the record writes.
struct NpcClean {
  std::string data;
  HostCall middleWrite;
};
NpcClean cleanNpcRun(const std::string& text) {
  TempDir dir;
  TempDir counts;
  writeFile(dir / "npc.txt", text);
  RunOptions options = optionsIn(dir.path());
  options.environment = countEnvironment(counts / "calls");
  ToolRun run = runTool(NPCMAKE_PATH, options);
  if (run.exitStatus != 0) throw std::runtime_error("the clean npcmake run failed: " + run.err);
  std::vector<HostCall> writes;
  for (const HostCall& call : readHostCalls(counts / "calls")) {
    if (call.kind == "write" && endsWith(call.target, ".new")) writes.push_back(call);
  }
  if (writes.size() < 10) throw std::runtime_error("too few record writes");
  return {readFile(dir / "npc.dat"), writes[writes.size() / 2]};
}

// The same for wepmake: the signal comes behind the first read of the source, before the writes.
struct ShopClean {
  std::string data;
  HostCall sourceRead;
};
ShopClean cleanShopRun(const std::string& oldData, const std::string& source) {
  LinkedWeaponTools layout(oldData, source);
  TempDir counts;
  RunOptions options = optionsIn(layout.work.path());
  options.environment = countEnvironment(counts / "calls");
  ToolRun run = runTool(layout.wepmake, options);
  if (run.exitStatus != 0) throw std::runtime_error("the clean wepmake run failed: " + run.err);
  for (const HostCall& call : readHostCalls(counts / "calls")) {
    if (call.kind == "read" && endsWith(call.target, "/wep.txt")) {
      return {readFile(layout.data), call};
    }
  }
  throw std::runtime_error("no read of wep.txt");
}

// A signal that the tool was started with ignored stays ignored: the run goes on and ends as a
// complete run. nohup ignores the hangup, a shell's background job the interrupt and the quit.
// Every stop signal is taken this way, by npcmake in the middle of its records and by wepmake in
// the middle of its source; a signal that was not ignored still stops the run.
TEST(StopPaths, ASignalIgnoredAtStartStaysIgnored) {
  const std::string text = townNpcText(200);
  const NpcClean npcClean = cleanNpcRun(text);
  const std::string oldNpc(3 * 2186, 'o');
  const std::string source = shortShopText("Blade");
  const std::string oldShop = oldRecords(5);
  const ShopClean shopClean = cleanShopRun(oldShop, source);

  struct Case {
    std::string what;
    bool npc;                  // npcmake, else wepmake
    std::vector<int> ignored;  // at the start of the tool
    int sent;
  };
  std::vector<Case> cases;
  for (const StopSignal& stop : stopSignals()) {
    for (bool npc : {true, false}) {
      cases.push_back({std::string(npc ? "npcmake" : "wepmake") + " with " + stop.name +
                           " ignored, sent " + stop.name,
                       npc,
                       {stop.number},
                       stop.number});
    }
  }
  // The other side: only the signals ignored at the start are ignored.
  cases.push_back({"npcmake under nohup (SIGHUP ignored), sent SIGINT", true, {SIGHUP}, SIGINT});
  cases.push_back({"npcmake under nohup (SIGHUP ignored), sent SIGTERM", true, {SIGHUP}, SIGTERM});
  cases.push_back({"npcmake as a background job (SIGINT and SIGQUIT ignored), sent SIGHUP",
                   true,
                   {SIGINT, SIGQUIT},
                   SIGHUP});
  cases.push_back({"wepmake as a background job (SIGINT and SIGQUIT ignored), sent SIGTERM",
                   false,
                   {SIGINT, SIGQUIT},
                   SIGTERM});

  std::vector<std::string> failures = runCases(cases.size(), [&](std::size_t i) -> std::string {
    const Case& c = cases[i];
    const std::string label = c.what + ": ";
    bool stops = true;
    for (int ignored : c.ignored) stops = stops && ignored != c.sent;
    const StopSignal& sent = stopNamed(c.sent);
    ToolRun run;
    std::string data;
    std::vector<std::string> left;
    if (c.npc) {
      TempDir dir;
      writeFile(dir / "npc.txt", text);
      writeFile(dir / "npc.dat", oldNpc);
      RunOptions options = optionsIn(dir.path());
      options.ignoredSignals = c.ignored;
      options.environment = signalEnvironment(npcClean.middleWrite, c.sent);
      run = runTool(NPCMAKE_PATH, options);
      data = readFile(dir / "npc.dat");
      left = directoryEntries(dir.path());
      if (left != std::vector<std::string>{"npc.dat", "npc.txt"}) return label + "files left";
    } else {
      LinkedWeaponTools layout(oldShop, source);
      RunOptions options = optionsIn(layout.work.path());
      options.ignoredSignals = c.ignored;
      options.environment = signalEnvironment(shopClean.sourceRead, c.sent);
      run = runTool(layout.wepmake, options);
      data = readFile(layout.data);
    }
    if (!run.out.empty()) return label + "standard output " + shown(run.out);
    if (!stops) {
      if (run.exitStatus != 0 || run.signal != 0) {
        return label + "ended with status " + std::to_string(run.exitStatus) + " and signal " +
               std::to_string(run.signal) + ", not 0";
      }
      if (!run.err.empty()) return label + "standard error " + shown(run.err);
      if (data != (c.npc ? npcClean.data : shopClean.data)) return label + "not the new data";
      return std::string();
    }
    if (const std::string ended = endedBy(run, sent); !ended.empty()) return label + ended;
    const std::string expected = c.npc
                                     ? stopLine("npcmake", sent, "npc.dat was left as it was")
                                     : stopLine("wepmake", sent, "wepshop.dat was left as it was");
    if (run.err != expected) return label + "standard error " + shown(run.err);
    if (data != (c.npc ? oldNpc : oldShop)) return label + "the data file changed";
    return std::string();
  });
  reportTotals("signals ignored at the start: " + std::to_string(cases.size()) + " runs, " +
               std::to_string(cases.size() - failures.size()) + " passed");
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed:\n" << listed(failures);
}

// A signal in the last step of the process's exit, behind the destructors of the tool's storage,
// after a fatal stop (201 of npcmake, 106 of wepmake) and after a complete run: the stop line
// still says what the files hold, read from storage that is still there. Every stop signal is
// sent.
TEST(StopPaths, ASignalDuringTheExitStepsReadsNoFreedNote) {
  const std::string oldNpc(3 * 2186, 'o');
  const std::string oldShop = oldRecords(5);
  const std::string goodSource = shortShopText("Blade");
  std::string badSource = goodSource;
  badSource.replace(badSource.find("\r\n20\r\n"), 6, "\r\n20swords\r\n");
  const ShopClean shopClean = cleanShopRun(oldShop, goodSource);

  struct Run {
    const char* what;
    bool npc;
    std::string text;
    int status;        // of the run before the signal
    const char* note;  // what the stop line says of the data file
  };
  const std::vector<Run> runs{
      {"npcmake stopped with 201", true, "town\r\n#@Anna\r\n4\r\nEOF\r\n", 201,
       "npc.dat was left as it was"},
      {"wepmake stopped with 106", false, badSource, 106, "wepshop.dat was left as it was"},
      {"wepmake after a complete run", false, goodSource, 0, "wepshop.dat holds the new records"}};
  struct Case {
    const Run* run;
    const StopSignal* stop;
  };
  std::vector<Case> cases;
  for (const Run& run : runs) {
    for (const StopSignal& stop : stopSignals()) cases.push_back({&run, &stop});
  }
  std::vector<std::string> failures = runCases(cases.size(), [&](std::size_t i) -> std::string {
    const Case& c = cases[i];
    const std::string label = std::string(c.run->what) + ", " + c.stop->name + ": ";
    ToolRun run;
    std::string data;
    if (c.run->npc) {
      TempDir dir;
      writeFile(dir / "npc.txt", c.run->text);
      writeFile(dir / "npc.dat", oldNpc);
      RunOptions options = optionsIn(dir.path());
      options.environment = exitSignalEnvironment(c.stop->number);
      run = runTool(NPCMAKE_PATH, options);
      data = readFile(dir / "npc.dat");
      if (directoryEntries(dir.path()) != std::vector<std::string>{"npc.dat", "npc.txt"}) {
        return label + "files left";
      }
    } else {
      LinkedWeaponTools layout(oldShop, c.run->text);
      RunOptions options = optionsIn(layout.work.path());
      options.environment = exitSignalEnvironment(c.stop->number);
      run = runTool(layout.wepmake, options);
      data = readFile(layout.data);
    }
    if (const std::string ended = endedBy(run, *c.stop); !ended.empty()) {
      return label + ended + "; standard error " + shown(run.err, 400);
    }
    const std::string tool = c.run->npc ? "npcmake" : "wepmake";
    const std::string line = stopLine(tool.c_str(), *c.stop, c.run->note);
    if (!endsWith(run.err, line)) return label + "standard error " + shown(run.err, 400);
    // In front of the stop line: the fatal stop's one diagnostic line, or nothing.
    const std::string before = run.err.substr(0, run.err.size() - line.size());
    if (c.run->status == 0
            ? !before.empty()
            : before.rfind(tool + ": ", 0) != 0 || before.find('\n') != before.size() - 1) {
      return label + "standard error " + shown(run.err, 400);
    }
    if (c.run->status == 0 ? !run.out.empty() : !isFatalMessage(run.out, c.run->status)) {
      return label + "standard output " + shown(run.out);
    }
    const std::string expected =
        c.run->npc ? oldNpc : (c.run->status == 0 ? shopClean.data : oldShop);
    if (data != expected) return label + "the data file is not as the run left it";
    return std::string();
  });
  reportTotals("signals in the last step of exit: " + stopSignalNames() + " behind " +
               std::to_string(runs.size()) + " kinds of end, " + std::to_string(cases.size()) +
               " runs, " + std::to_string(cases.size() - failures.size()) + " passed");
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed:\n" << listed(failures);
}

// Holds the lock of a data file as another run would, until released or destroyed.
struct HeldLock {
  int fd = -1;
  explicit HeldLock(const std::string& path) {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path);
  }
  void release() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  ~HeldLock() { release(); }
};

// A run that finds the lock of its data file held waits for it, and after about a second says
// so in one line on standard error; once the lock is free it runs as ever. The updater and the
// dumper, on the data file beside the program and on one named with --data.
TEST(StopPaths, AWaitForTheLockIsToldAfterAboutASecond) {
  const std::string source = shortShopText("Blade");
  const std::string oldShop = oldRecords(5);
  const ShopClean shopClean = cleanShopRun(oldShop, source);
  struct Case {
    const char* what;
    bool dumper;
    bool named;  // the data file given with --data
  };
  const Case cases[] = {{"wepmake beside the program", false, false},
                        {"wepmake --data", false, true},
                        {"wepdump beside the program", true, false},
                        {"wepdump --data", true, true}};
  std::vector<std::string> failures = runCases(std::size(cases), [&](std::size_t i) -> std::string {
    const Case& c = cases[i];
    const std::string label = std::string(c.what) + ": ";
    // The dumper reads records the updater wrote, whose names it can show.
    const std::string& before = c.dumper ? shopClean.data : oldShop;
    LinkedWeaponTools layout(before, source);
    // Named with --data, the file lies in the work directory under a name of its own.
    std::string data = layout.data;
    if (c.named) {
      data = layout.work / "game.dat";
      writeFile(data, before);
    }
    const std::string tool = c.dumper ? "wepdump" : "wepmake";
    // The dumper names the file beside the program by its whole path.
    char* real = realpath(layout.program.path().c_str(), nullptr);
    const std::string programDirectory = real != nullptr ? real : "";
    std::free(real);
    const std::string shownName = c.named    ? std::string("game.dat")
                                  : c.dumper ? programDirectory + "/wepshop.dat"
                                             : "wepshop.dat";
    const std::string line = tool + ": waiting for another run to finish with " + shownName + "\n";
    RunOptions options = optionsIn(layout.work.path());
    if (c.named) options.arguments = {"--data", "game.dat"};
    // With the lock free, the dumper's run says nothing of it.
    std::string dump;
    if (c.dumper) {
      ToolRun free = runTool(layout.wepdump, options);
      if (free.exitStatus != 0 || !free.err.empty() || free.out.empty()) {
        return label + "the run without a lock held failed: " + shown(free.err);
      }
      dump = free.out;
    }
    options.errorFile = layout.work / "err";
    writeFile(options.errorFile, "");
    HeldLock lock(data);
    // The lock is given up once the line has come, or after 30 seconds without it.
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration untilLine{};
    std::thread releaser([&] {
      while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        if (readFile(options.errorFile) == line) break;
        usleep(10000);
      }
      untilLine = std::chrono::steady_clock::now() - start;
      lock.release();
    });
    ToolRun run = runTool(c.dumper ? layout.wepdump : layout.wepmake, options);
    releaser.join();
    const std::string err = readFile(options.errorFile);
    if (run.exitStatus != 0) {
      return label + "exit status " + std::to_string(run.exitStatus) + ", " + shown(err);
    }
    if (err != line) return label + "standard error " + shown(err);
    if (untilLine < std::chrono::milliseconds(900)) return label + "told before a second";
    if (c.dumper) {
      if (run.out != dump) return label + "not the dump of the run without a lock held";
    } else if (readFile(data) != shopClean.data) {
      return label + "not updated";
    }
    return std::string();
  });
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed:\n" << listed(failures);
}

// A stop while the run waits for the lock ends it cleanly, as a stop anywhere before the writes:
// the waiting line, then the stop line, and the data file as it was. Every stop signal, sent
// right behind the waiting line.
TEST(StopPaths, AStopWhileWaitingForTheLockEndsTheRunCleanly) {
  const std::string source = shortShopText("Blade");
  const std::string oldShop = oldRecords(5);
  const std::vector<StopSignal>& stops = stopSignals();
  std::vector<std::string> failures = runCases(stops.size(), [&](std::size_t i) -> std::string {
    const StopSignal& stop = stops[i];
    const std::string label = std::string(stop.name) + ": ";
    LinkedWeaponTools layout(oldShop, source);
    HeldLock lock(layout.data);
    RunOptions options = optionsIn(layout.work.path());
    // The waiting line is the first write of the run.
    options.environment = signalEnvironment(HostCall{"write", 1, "", 0}, stop.number);
    ToolRun run = runTool(layout.wepmake, options);
    if (const std::string ended = endedBy(run, stop); !ended.empty()) {
      return label + ended + "; standard error " + shown(run.err);
    }
    const std::string expected = "wepmake: waiting for another run to finish with wepshop.dat\n" +
                                 stopLine("wepmake", stop, "wepshop.dat was left as it was");
    if (run.err != expected) return label + "standard error " + shown(run.err);
    if (!run.out.empty()) return label + "standard output " + shown(run.out);
    if (readFile(layout.data) != oldShop) return label + "the data file changed";
    return std::string();
  });
  EXPECT_TRUE(failures.empty()) << failures.size() << " runs failed:\n" << listed(failures);
}

// Ends the process as a stop by SIGTERM does, with note as the stop note and standard error on
// the file errorPath.
void stopWithNote(const std::string& note, const std::string& errorPath) {
  const int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (error < 0 || dup2(error, STDERR_FILENO) < 0) _exit(1);
  HostEvents events{};
  events.toolName = "tool";
  systemHost().installEventHandlers(events);
  systemHost().setStopCleanup(nullptr, note.c_str());
  raise(SIGTERM);
}

// The stop note is kept in a fixed area of 16383 bytes: a longer note is cut there, in front of
// a UTF-8 character that would not fit whole.
TEST(StopPathsDeathTest, ALongNoteIsCutInFrontOfTheCharacterThatDoesNotFit) {
  const std::string e = "\xC3\xA9";  // one character in two bytes
  struct Case {
    const char* what;
    std::string note;
    std::string shown;
  };
  const Case cases[] = {
      {"16383 bytes", std::string(16383, 'a'), std::string(16383, 'a')},
      {"16384 bytes", std::string(16384, 'a'), std::string(16383, 'a')},
      {"a character ending at byte 16383", std::string(16381, 'a') + e,
       std::string(16381, 'a') + e},
      {"a character across the end", std::string(16382, 'a') + e, std::string(16382, 'a')},
      {"empty", std::string(), std::string()}};
  TempDir dir;
  const std::string errorPath = dir / "err";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(stopWithNote(c.note, errorPath), ::testing::KilledBySignal(SIGTERM), "");
    const std::string line = "tool: the run was stopped by SIGTERM" +
                             (c.shown.empty() ? std::string() : "; " + c.shown) + "\n";
    EXPECT_TRUE(readFile(errorPath) == line) << shown(readFile(errorPath));
  }
}

}  // namespace
