// The runs of npcmake and wepmake in process, with a HostWrapper in front of the host that fails
// one host call at a time: every failure ends the run with the number the host gave, the fatal
// message and one diagnostic line, and leaves the files as promised (npc.dat intact before its
// create, afterwards only the whole records written before the failure; the shop data file
// unchanged before its first record write and never holding a torn record). The wrapper also
// stands in for the console, which a test process on Windows cannot open, so the table is
// checked there.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/error_number.h"
#include "common/failure_path.h"
#include "host/host.h"
#include "host/memory_host.h"
#include "npc/compile_run.h"
#include "shop/data_file.h"
#include "shop/stock_run.h"
#include "tests/support/fatal_message.h"
#include "tests/support/process_run.h"
#include "tests/support/shop_texts.h"
#include "tests/support/temp_dir.h"

namespace {

enum class Call {
  openText,
  openFile,
  createFile,
  read,
  write,
  seek,
  fileSize,
  truncate,
  close,
  pathKind,
  consoleWrite,
  createReplacement,
  flush,
  replace,
  sameFile,
  lockExclusive
};

// The shop of the in-process updates: the weapons.
constexpr std::size_t shopRecordSize = weaponShop.recordSize;

constexpr int callKinds = 16;
const char* const callNames[callKinds] = {
    "openText", "openFile", "createFile", "read",         "write",        "seek",
    "fileSize", "truncate", "close",      "pathKind",     "consoleWrite", "createReplacement",
    "flush",    "replace",  "sameFile",   "lockExclusive"};

// How the chosen call fails: with a number, or as a write that moves half its bytes and then
// reports the disk full.
struct Fault {
  std::uint16_t number;
  bool halfWrite;
};

// The numbers each kind of call is swept with.
std::vector<Fault> faultsFor(Call call) {
  switch (call) {
    case Call::openText:
    case Call::openFile:
    case Call::createFile:
    case Call::createReplacement:
      return {{errorNumber::accessDenied, false},
              {errorNumber::tooManyOpenFiles, false},
              {errorNumber::driveNotReady, false}};
    case Call::read:
      return {{errorNumber::readFault, false}};
    case Call::write:
      return {{errorNumber::writeFault, false},
              {errorNumber::diskWriteError, false},
              {errorNumber::diskWriteError, true}};
    case Call::seek:
      return {{errorNumber::seekError, false}};
    case Call::consoleWrite:
      return {{errorNumber::writeFault, false}};
    default:
      return {{errorNumber::generalFailure, false}};
  }
}

// What a run left and how its calls went.
struct RunResult {
  int status = -1;
  std::string console;
  std::string out;
  std::string err;
  int calls[callKinds] = {};
  bool failed = false;                 // the chosen call was reached and failed
  std::vector<std::string> entries;    // what the run's directory holds afterwards
  std::vector<std::string> stopNotes;  // every note of the run, in the order it was set
};

class FaultHost final : public HostWrapper {
 public:
  FaultHost() : HostWrapper(systemHost()) {}

  void start(Call call, int nth, Fault fault, const std::string& program) {
    result_ = RunResult{};
    failCall_ = call;
    failNth_ = nth;
    fault_ = fault;
    program_ = program;
  }
  RunResult& result() { return result_; }

  std::uint16_t openText(const std::string& name, HostHandle& handle) override {
    if (fails(Call::openText)) return fault_.number;
    return HostWrapper::openText(name, handle);
  }
  std::uint16_t openFile(const std::string& name, std::uint8_t mode, HostHandle& handle) override {
    if (fails(Call::openFile)) return fault_.number;
    return HostWrapper::openFile(name, mode, handle);
  }
  std::uint16_t createFile(const std::string& name, HostHandle& handle) override {
    if (fails(Call::createFile)) return fault_.number;
    return HostWrapper::createFile(name, handle);
  }
  std::uint16_t read(HostHandle handle, void* buffer, std::uint32_t count,
                     std::uint32_t& got) override {
    got = 0;
    if (fails(Call::read)) return fault_.number;
    return HostWrapper::read(handle, buffer, count, got);
  }
  std::uint16_t write(HostHandle handle, const void* buffer, std::uint32_t count,
                      std::uint32_t& written) override {
    written = 0;
    if (fails(Call::write)) {
      if (fault_.halfWrite && count >= 2) HostWrapper::write(handle, buffer, count / 2, written);
      return fault_.number;
    }
    return HostWrapper::write(handle, buffer, count, written);
  }
  std::uint16_t seek(HostHandle handle, std::int64_t offset) override {
    if (fails(Call::seek)) return fault_.number;
    return HostWrapper::seek(handle, offset);
  }
  std::uint16_t fileSize(HostHandle handle, std::int64_t& size) override {
    if (fails(Call::fileSize)) return fault_.number;
    return HostWrapper::fileSize(handle, size);
  }
  std::uint16_t truncate(HostHandle handle, std::int64_t size) override {
    if (fails(Call::truncate)) return fault_.number;
    return HostWrapper::truncate(handle, size);
  }
  std::uint16_t close(HostHandle handle) override {
    // A failed close has still released the file, as on every host.
    std::uint16_t error = HostWrapper::close(handle);
    if (fails(Call::close)) return fault_.number;
    return error;
  }
  std::uint16_t createReplacement(const std::string& name, HostReplacement& replacement) override {
    if (fails(Call::createReplacement)) return fault_.number;
    return HostWrapper::createReplacement(name, replacement);
  }
  std::uint16_t flush(HostHandle handle) override {
    if (fails(Call::flush)) return fault_.number;
    return HostWrapper::flush(handle);
  }
  std::uint16_t replace(HostReplacement& replacement) override {
    if (fails(Call::replace)) return fault_.number;
    return HostWrapper::replace(replacement);
  }
  std::uint16_t sameFile(HostHandle handle, const std::string& path, bool& same) override {
    same = false;
    if (fails(Call::sameFile)) return fault_.number;
    return HostWrapper::sameFile(handle, path, same);
  }
  std::uint16_t lockExclusive(HostHandle handle, const char* waitingLine) override {
    if (fails(Call::lockExclusive)) return fault_.number;
    return HostWrapper::lockExclusive(handle, waitingLine);
  }
  // The console of the run is the wrapper's: a terminal unless a test makes it standard error.
  bool consoleIsStandardError() override { return consoleOnStandardError_; }
  void setConsoleOnStandardError(bool onStandardError) {
    consoleOnStandardError_ = onStandardError;
  }
  void setStopCleanup(const char* removal, const char* stopNote) override {
    result_.stopNotes.push_back(stopNote != nullptr ? stopNote : "");
    HostWrapper::setStopCleanup(removal, stopNote);
  }
  std::uint16_t pathKind(const std::string& path, PathKind& kind) override {
    kind = PathKind::missing;
    if (fails(Call::pathKind)) return fault_.number;
    return HostWrapper::pathKind(path, kind);
  }
  const std::string& failureText() override {
    static const std::string injected = "injected failure";
    return result_.failed ? injected : HostWrapper::failureText();
  }
  std::string programPath() override { return program_; }
  void consoleOpen() override {}
  std::uint16_t consoleWrite(const void* bytes, std::uint32_t count) override {
    if (fails(Call::consoleWrite)) return fault_.number;
    result_.console.append(static_cast<const char*>(bytes), count);
    return 0;
  }
  void standardOutput(const void* bytes, std::uint32_t count) override {
    result_.out.append(static_cast<const char*>(bytes), count);
  }
  void standardError(const void* bytes, std::uint32_t count) override {
    result_.err.append(static_cast<const char*>(bytes), count);
  }

 private:
  bool fails(Call call) {
    int n = ++result_.calls[static_cast<int>(call)];
    if (call != failCall_ || n != failNth_) return false;
    result_.failed = true;
    return true;
  }

  RunResult result_;
  Call failCall_ = Call::openText;
  int failNth_ = 0;  // 0: nothing fails
  Fault fault_{0, false};
  std::string program_;
  bool consoleOnStandardError_ = false;
};

FaultHost faultHost;
// The host the runs go to: faultHost, or one that a test puts in front of it.
Host* runHost = &faultHost;

// Runs the compile in directory with the chosen call failing, as npcmake's main does (or, without
// tableWanted, as the language server does).
RunResult runNpcmake(const std::string& directory, Call call, int nth, Fault fault,
                     bool tableWanted = true) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  faultHost.start(call, nth, fault, "");
  {
    const auto run = std::make_unique<NpcRun>(*runHost);
    run->tableWanted = tableWanted;
    run->host.consoleOpen();
    compileNpcText(*run);
    faultHost.result().status = run->status;
  }
  std::filesystem::current_path(before);
  return faultHost.result();
}

// Runs the shop update in directory, with the program (and its data file) in program; data
// names the data file as --data does (empty for the one beside the program).
RunResult runWepmake(const std::string& directory, const std::string& program, Call call, int nth,
                     Fault fault, const std::string& data = std::string()) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  faultHost.start(call, nth, fault, program);
  {
    const auto run = std::make_unique<ShopRun>(*runHost, weaponShop);
    run->dataPath = data;
    updateShopStock(*run);
    faultHost.result().status = run->status;
  }
  std::filesystem::current_path(before);
  return faultHost.result();
}

// One line on standard error, naming the tool.
bool isOneDiagnosticLine(const std::string& text, const std::string& tool) {
  return text.rfind(tool + ": ", 0) == 0 && text.find('\n') == text.size() - 1;
}

// Every call of the clean run in turn, failing with each of its faults; check gives "" for a
// run as promised, or what went wrong.
template <typename Run, typename Check>
std::string sweep(const RunResult& clean, Run run, Check check, int& runs) {
  std::string failures;
  for (int kind = 0; kind < callKinds; ++kind) {
    const Call call = static_cast<Call>(kind);
    for (int nth = 1; nth <= clean.calls[kind]; ++nth) {
      for (const Fault& fault : faultsFor(call)) {
        ++runs;
        RunResult result = run(call, nth, fault);
        std::string what = check(call, fault, result);
        if (!what.empty()) {
          failures += std::string(callNames[kind]) + " " + std::to_string(nth) + " failing with " +
                      std::to_string(fault.number) + (fault.halfWrite ? " (half written)" : "") +
                      ": " + what + "\n";
        }
      }
    }
  }
  return failures;
}

std::string callsByKind(const RunResult& run) {
  std::string text;
  for (int kind = 0; kind < callKinds; ++kind) {
    if (run.calls[kind] == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::string(callNames[kind]) + " " + std::to_string(run.calls[kind]);
  }
  return text;
}

void reportTotals(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (const char* file = std::getenv("RELIABILITY_TOTALS")) {
    if (std::FILE* out = std::fopen(file, "a")) {
      std::fprintf(out, "%s\n", line.c_str());
      std::fclose(out);
    }
  }
}

const char* const heading =
    "NPC Name        #Huh?          #Words\r\n"
    "-------------------------------------\r\n";

// Three NPCs over more than one buffer filling of the reader.
std::string npcSource() {
  std::string text = std::string(20000, ';') + "\r\n";
  text += "#@Ann\r\n1\r\nEh?\r\n1\r\njob\r\n1\r\nI bake.\r\n";
  text += "#@Bert\r\n0\r\n2\r\nname\r\n1\r\nBert.\r\nbye\r\n0\r\n";
  text += "#@Cora\r\n2\r\nWhat?\r\nHm?\r\n0\r\nEOF\r\n";
  return text;
}

// The game directory as written by today's editors, and as copied from DOS in capitals.
struct NpcNames {
  const char* scenario;
  const char* source;
  const char* data;
};
const NpcNames npcNames[] = {{"lower-case names", "npc.txt", "npc.dat"},
                             {"names in capitals", "NPC.TXT", "NPC.DAT"}};

class HostSweepNpcmake : public ::testing::TestWithParam<NpcNames> {};

TEST_P(HostSweepNpcmake, EveryHostCallFailsInTurn) {
  const NpcNames names = GetParam();
  const std::string oldData(3000, 'o');
  const std::string source = npcSource();
  RunResult clean;
  std::string cleanData;
  {
    TempDir dir;
    writeFile(dir / names.source, source);
    writeFile(dir / names.data, oldData);
    clean = runNpcmake(dir.path(), Call::openText, 0, Fault{0, false});
    ASSERT_EQ(clean.status, 0) << clean.err;
    // The table goes to the console and nowhere else.
    EXPECT_EQ(clean.console, std::string(heading) +
                                 "Ann              1                1\r\n"
                                 "Bert             0                2\r\n"
                                 "Cora             2                0\r\n");
    EXPECT_EQ(clean.out, "");
    EXPECT_EQ(clean.err, "");
    cleanData = readFile(dir / names.data);
    ASSERT_EQ(cleanData.size(), 3 * npcRecordSize);
  }
  int runs = 0;
  auto run = [&](Call call, int nth, Fault fault) {
    TempDir dir;
    writeFile(dir / names.source, source);
    writeFile(dir / names.data, oldData);
    RunResult result = runNpcmake(dir.path(), call, nth, fault);
    result.console = readFile(dir / names.data);  // the data file, kept for the check
    result.entries = directoryEntries(dir.path());
    return result;
  };
  auto check = [&](Call call, Fault fault, const RunResult& result) -> std::string {
    const std::string& data = result.console;
    if (!result.failed) return "the call was not reached";
    if (result.status != fault.number) return "status " + std::to_string(result.status);
    if (!isFatalMessage(result.out, fault.number)) return "stdout \"" + result.out + "\"";
    if (!isOneDiagnosticLine(result.err, "npcmake")) return "stderr \"" + result.err + "\"";
    // The new npc.dat goes in place only after the last step: the old one stays whole, and the
    // new file is gone.
    if (call == Call::close && result.calls[static_cast<int>(Call::replace)] > 0) {
      if (data != cleanData) return "npc.dat is not the new one after its replace";
    } else if (data != oldData) {
      return "npc.dat changed";
    }
    if (result.entries != std::vector<std::string>{names.data, names.source}) {
      std::string names;
      for (const std::string& name : result.entries) names += " " + name;
      return "the directory holds" + names;
    }
    return "";
  };
  std::string failures = sweep(clean, run, check, runs);
  EXPECT_EQ(failures, "");
  reportTotals("host sweep npcmake, " + std::string(names.scenario) + ": " + std::to_string(runs) +
               " runs over " + callsByKind(clean) + ", " +
               (failures.empty() ? std::to_string(runs) + " passed" : std::string("some failed")));
}

INSTANTIATE_TEST_SUITE_P(Names, HostSweepNpcmake, ::testing::ValuesIn(npcNames),
                         [](const ::testing::TestParamInfo<NpcNames>& info) {
                           return info.index == 0 ? std::string("LowerCase")
                                                  : std::string("Capitals");
                         });

TEST(HostSweep, EveryHostCallOfWepmakeFailsInTurn) {
  std::string oldData;
  for (int r = 0; r < 3; ++r) oldData += std::string(shopRecordSize, static_cast<char>('a' + r));
  const std::string source = shopSource();
  auto prepare = [&](const TempDir& dir) {
    makeDirectory(dir / "work");
    makeDirectory(dir / "program");
    writeFile(dir / "work/wep.txt", source);
    writeFile(dir / "program/wepshop.dat", oldData);
  };
  auto program = [](const TempDir& dir) {
    std::string path = dir / "program/wepmake";
    if (systemHost().pathSeparator() != '/') {
      for (char& c : path) {
        if (c == '/') c = systemHost().pathSeparator();
      }
    }
    return path;
  };
  RunResult clean;
  std::string newRecord;
  {
    TempDir dir;
    prepare(dir);
    clean = runWepmake(dir / "work", program(dir), Call::openText, 0, Fault{0, false});
    ASSERT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, "");
    EXPECT_EQ(clean.err, "");
    std::string data = readFile(dir / "program/wepshop.dat");
    ASSERT_EQ(data.size(), 3 * shopRecordSize);
    newRecord = data.substr(0, shopRecordSize);
    ASSERT_EQ(data, newRecord + newRecord + newRecord);
  }
  int runs = 0;
  auto run = [&](Call call, int nth, Fault fault) {
    TempDir dir;
    prepare(dir);
    RunResult result = runWepmake(dir / "work", program(dir), call, nth, fault);
    result.console = readFile(dir / "program/wepshop.dat");
    return result;
  };
  auto check = [&](Call call, Fault fault, const RunResult& result) -> std::string {
    const std::string& data = result.console;
    if (!result.failed) return "the call was not reached";
    // A search that cannot look at a candidate goes on to the next; the run then succeeds.
    if (call == Call::pathKind && result.status == 0) {
      return data == newRecord + newRecord + newRecord ? "" : "a run of status 0 left old records";
    }
    // The search and the open of the data file take their failures: the run ends with 103.
    const bool dataFileStep =
        call == Call::pathKind ||
        (call == Call::openFile && result.calls[static_cast<int>(Call::openText)] == 0);
    const int expected = dataFileStep ? errorNumber::fileNotOpen : fault.number;
    if (result.status != expected) return "status " + std::to_string(result.status);
    if (!isFatalMessage(result.out, expected)) return "stdout \"" + result.out + "\"";
    if (!isOneDiagnosticLine(result.err, "wepmake")) return "stderr \"" + result.err + "\"";
    if (data.size() != oldData.size()) return std::to_string(data.size()) + " bytes in the file";
    for (std::size_t r = 0; r < 3; ++r) {
      const std::string record = data.substr(r * shopRecordSize, shopRecordSize);
      if (record != oldData.substr(r * shopRecordSize, shopRecordSize) && record != newRecord) {
        return "record " + std::to_string(r) + " is torn";
      }
    }
    if (result.calls[static_cast<int>(Call::write)] == 0 && data != oldData) {
      return "the data file changed before its first write";
    }
    return "";
  };
  std::string failures = sweep(clean, run, check, runs);
  EXPECT_EQ(failures, "");
  reportTotals("host sweep wepmake: " + std::to_string(runs) + " runs over " + callsByKind(clean) +
               ", " +
               (failures.empty() ? std::to_string(runs) + " passed" : std::string("some failed")));
}

// Runs in one process start from nothing that an earlier run left: a table given up on standard
// error in one run is shown in the next.
TEST(HostSweep, ATableGivenUpInOneRunIsShownInTheNext) {
  TempDir dir;
  writeFile(dir / "npc.txt", "#@Bob\r\n0\r\n0\r\nEOF\r\n");
  const std::string table =
      "NPC Name        #Huh?          #Words\r\n"
      "-------------------------------------\r\n"
      "Bob              0                0\r\n";
  struct Case {
    bool consoleFails;
    const char* console;
    bool warned;
  };
  const Case cases[] = {
      {true, "", true},
      {false, table.c_str(), false},
      {true, "", true},
      {false, table.c_str(), false},
  };
  faultHost.setConsoleOnStandardError(true);
  int runNumber = 0;
  for (const Case& c : cases) {
    ++runNumber;
    const RunResult result = runNpcmake(dir.path(), Call::consoleWrite, c.consoleFails ? 1 : 0,
                                        Fault{errorNumber::writeFault, false});
    EXPECT_EQ(result.status, 0) << "run " << runNumber << ": " << result.err;
    EXPECT_EQ(result.console, c.console) << "run " << runNumber;
    EXPECT_EQ(result.err.find("the table cannot be shown on standard error") != std::string::npos,
              c.warned)
        << "run " << runNumber << ": " << result.err;
  }
  faultHost.setConsoleOnStandardError(false);
}

// The stop notes of a run name its own data file: a second run with another --data file never
// names the first one's.
#ifndef _WIN32
// A run that a failed record write stops holds every stop off to its own end, and no further: a
// later run of the process starts with none held.
TEST(HostSweep, AFailedRecordWriteHoldsTheStopsOffOnlyToTheEndOfItsRun) {
  TempDir dir;
  makeDirectory(dir / "work");
  makeDirectory(dir / "program");
  writeFile(dir / "work/wep.txt", shopSource());
  writeFile(dir / "program/wepshop.dat", std::string(3 * shopRecordSize, 'a'));
  const RunResult result = runWepmake(dir / "work", dir / "program/wepmake", Call::write, 2,
                                      Fault{errorNumber::diskWriteError, false});
  EXPECT_EQ(result.status, errorNumber::diskWriteError) << result.err;
  sigset_t blocked;
  ASSERT_EQ(sigprocmask(SIG_BLOCK, nullptr, &blocked), 0);
  for (int stop : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM}) {
    EXPECT_FALSE(sigismember(&blocked, stop)) << "signal " << stop;
  }
}
#endif

TEST(HostSweep, TheStopNotesOfARunNameItsOwnDataFile) {
  TempDir dir;
  makeDirectory(dir / "work");
  makeDirectory(dir / "program");
  writeFile(dir / "work/wep.txt", shopSource());
  const std::string blank(3 * shopRecordSize, '\0');
  const char* const names[] = {"first.dat", "second.dat", "first.dat"};
  for (const char* name : names) {
    const std::string data = dir / (std::string("work/") + name);
    writeFile(data, blank);
    const RunResult result =
        runWepmake(dir / "work", dir / "program/wepmake", Call::openText, 0, Fault{0, false}, data);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_FALSE(result.stopNotes.empty());
    const std::string other = std::string(name) == "first.dat" ? "second.dat" : "first.dat";
    for (const std::string& note : result.stopNotes) {
      EXPECT_NE(note.find(name), std::string::npos) << note;
      EXPECT_EQ(note.find(other), std::string::npos) << note;
    }
    EXPECT_NE(result.stopNotes.back().find(" holds the new records"), std::string::npos);
  }
}

// A run on the memory host reads its text from memory and keeps its files there: the same status,
// messages and records as the run on the disk, no table, and nothing on the disk.
TEST(HostSweep, ARunOnTheMemoryHostIsTheRunOnTheDiskWithoutTheDisk) {
  const std::string record(npcRecordSize, 'r');
  struct Case {
    const char* name;
    std::string text;
    std::string oldData;  // none when empty
    int status;
  };
  const Case cases[] = {
      {"two NPCs",
       "#@Bob\r\n1\r\nHm?\r\n1\r\njob\r\n1\r\nI shoe horses.\r\n#@Ann\r\n0\r\n0\r\nEOF\r\n", "", 0},
      {"over an old npc.dat", "#@Bob\n0\n0\nEOF\n", record + record, 0},
      {"warnings", "#@A name longer than fifteen\n0\n0\n", "", 0},
      {"a count out of range", "#@Bob\n4\nEOF\n", record, 201},
      {"no NPC block, no npc.dat", "just a comment\n", "", 0},
      {"no NPC block over records", "just a comment\n", record, emptyTextStatus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir disk;
    writeFile(disk / "npc.txt", c.text);
    if (!c.oldData.empty()) writeFile(disk / "npc.dat", c.oldData);
    const RunResult onDisk = runNpcmake(disk.path(), Call::openText, 0, Fault{0, false});
    ASSERT_EQ(onDisk.status, c.status) << onDisk.err;

    TempDir empty;
    MemoryHost memory(faultHost);
    memory.putFile("npc.txt", c.text);
    if (!c.oldData.empty()) memory.putFile("npc.dat", c.oldData);
    runHost = &memory;
    const RunResult inMemory = runNpcmake(empty.path(), Call::openText, 0, Fault{0, false});
    runHost = &faultHost;
    EXPECT_EQ(inMemory.status, onDisk.status);
    EXPECT_EQ(inMemory.out, onDisk.out);
    EXPECT_EQ(inMemory.err, onDisk.err);
    EXPECT_EQ(inMemory.console, "");
    const std::string* data = memory.file("npc.dat");
    if (fileExists(disk / "npc.dat")) {
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(*data, readFile(disk / "npc.dat"));
    } else {
      EXPECT_EQ(data, nullptr);
    }
    EXPECT_EQ(memory.file("npc.dat.new"), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
  }
}

// A compile that wants no table (the language server's) writes nothing to the console, so that a
// console that would fail neither stops it nor is warned of; all else is the run with the table.
TEST(HostSweep, ARunWithoutTheTableIsTheRunWithItButForTheConsole) {
  const std::string twoNpcs =
      "#@Bob\r\n1\r\nHm?\r\n1\r\njob\r\n1\r\nI shoe horses.\r\n#@A name longer than fifteen\r\n"
      "0\r\n0\r\n";
  const struct {
    const char* name;
    std::string text;
    int status;
  } texts[] = {{"a name cut, no EOF line", twoNpcs, 0},
               {"a count out of range", twoNpcs + "#@Ann\r\n4\r\nEOF\r\n", 201}};
  for (const auto& t : texts) {
    TempDir shown;
    writeFile(shown / "npc.txt", t.text);
    const RunResult withTable = runNpcmake(shown.path(), Call::openText, 0, Fault{0, false});
    ASSERT_EQ(withTable.status, t.status) << withTable.err;
    ASSERT_NE(withTable.console, "");
    for (const int consoleFails : {0, 1}) {
      SCOPED_TRACE(std::string(t.name) +
                   (consoleFails == 0 ? ", a console that works" : ", a console that fails"));
      TempDir hidden;
      writeFile(hidden / "npc.txt", t.text);
      const RunResult without = runNpcmake(hidden.path(), Call::consoleWrite, consoleFails,
                                           Fault{errorNumber::diskWriteError, false}, false);
      EXPECT_EQ(without.status, withTable.status);
      EXPECT_EQ(without.out, withTable.out);
      EXPECT_EQ(without.err, withTable.err);
      EXPECT_EQ(without.console, "");
      EXPECT_EQ(without.calls[static_cast<int>(Call::consoleWrite)], 0);
      EXPECT_EQ(directoryEntries(hidden.path()), directoryEntries(shown.path()));
      if (t.status == 0) {
        EXPECT_EQ(readFile(hidden / "npc.dat"), readFile(shown / "npc.dat"));
      }
    }
  }
}

TEST(HostSweep, AShopUpdateOnTheMemoryHostIsTheUpdateOnTheDiskWithoutTheDisk) {
  const std::string zeros(3 * shopRecordSize, '\0');
  const std::string items(3 * shopRecordSize, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::string data;
    int status;
  };
  const Case cases[] = {
      {"fifteen items", shopSource(), zeros, 0},
      {"a bad number", "1\n2\n3\n4\n5\n6\n7\nSword\n12swords\n", items, 106},
      {"an empty text over no items", "", zeros, 0},
      {"an empty text over items", "", items, emptyTextStatus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir disk;
    makeDirectory(disk / "work");
    makeDirectory(disk / "program");
    writeFile(disk / "work/wep.txt", c.text);
    writeFile(disk / "program/wepshop.dat", c.data);
    std::string programOnDisk = disk / "program/wepmake";
    for (char& ch : programOnDisk) {
      if (ch == '/') ch = systemHost().pathSeparator();
    }
    const RunResult onDisk =
        runWepmake(disk / "work", programOnDisk, Call::openText, 0, Fault{0, false});
    ASSERT_EQ(onDisk.status, c.status) << onDisk.err;

    TempDir empty;
    MemoryHost memory(faultHost);
    const std::string program = std::string("program") + systemHost().pathSeparator();
    memory.putFile("wep.txt", c.text);
    memory.putFile(program + "wepshop.dat", c.data);
    runHost = &memory;
    const RunResult inMemory =
        runWepmake(empty.path(), program + "wepmake", Call::openText, 0, Fault{0, false});
    runHost = &faultHost;
    EXPECT_EQ(inMemory.status, onDisk.status);
    EXPECT_EQ(inMemory.out, onDisk.out);
    EXPECT_EQ(inMemory.err, onDisk.err);
    ASSERT_NE(memory.file(program + "wepshop.dat"), nullptr);
    EXPECT_EQ(*memory.file(program + "wepshop.dat"), readFile(disk / "program/wepshop.dat"));
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
  }
}

// A thousand compiles in one process, over texts and injected faults that alternate: each gives
// what a fresh process gives for its text (status, standard output, every finding and the
// records; checked against a fresh npcmake in every tenth round of the cases), and each run with a
// fault what the first run of that fault gave, so that nothing one run leaves changes the next.
TEST(HostSweep, AThousandCompilesInOneProcessEachAsInAFreshOne) {
  struct Case {
    const char* name;
    std::string text;
    Call call;  // the call that fails; openText with nth 0 for none
    int nth;
    Fault fault;
    bool consoleOnStandardError;
  };
  const Fault none{0, false};
  const Case cases[] = {
      {"two NPCs",
       "#@Bob\r\n1\r\nHm?\r\n1\r\njob\r\n1\r\nI shoe horses.\r\n#@Ann\r\n0\r\n0\r\nEOF\r\n",
       Call::openText, 0, none, false},
      {"a count out of range", "#@Bob\n4\nEOF\n", Call::openText, 0, none, false},
      {"warnings", "#@A name far longer than fifteen\n3\nx\n", Call::openText, 0, none, false},
      {"a failed record write", "#@Bob\n0\n0\n#@Ann\n0\n0\nEOF\n", Call::write, 2,
       Fault{errorNumber::diskWriteError, false}, false},
      {"a table given up", "#@Bob\n0\n0\nEOF\n", Call::consoleWrite, 1,
       Fault{errorNumber::writeFault, false}, true},
      {"no NPC block", "nothing\n", Call::openText, 0, none, false},
      {"a failed replace", "#@Bob\n0\n0\nEOF\n", Call::replace, 1,
       Fault{errorNumber::accessDenied, false}, false},
  };
  constexpr std::size_t caseCount = sizeof cases / sizeof cases[0];
  RunResult first[caseCount];
  std::string firstData[caseCount];
  TempDir dir;
  int compared = 0;
  for (int run = 0; run < 1000; ++run) {
    const std::size_t index = static_cast<std::size_t>(run) % caseCount;
    const Case& c = cases[index];
    SCOPED_TRACE("run " + std::to_string(run) + ": " + c.name);
    writeFile(dir / "npc.txt", c.text);
    std::filesystem::remove(dir / "npc.dat");
    faultHost.setConsoleOnStandardError(c.consoleOnStandardError);
    RunResult result = runNpcmake(dir.path(), c.call, c.nth, c.fault);
    faultHost.setConsoleOnStandardError(false);
    const std::string data = fileExists(dir / "npc.dat") ? readFile(dir / "npc.dat") : "<none>";
    if (run < static_cast<int>(caseCount)) {
      first[index] = result;
      firstData[index] = data;
    }
    ASSERT_EQ(result.status, first[index].status);
    ASSERT_EQ(result.out, first[index].out);
    ASSERT_EQ(result.err, first[index].err);
    ASSERT_EQ(result.console, first[index].console);
    ASSERT_EQ(data, firstData[index]);
    // Without a fault, a fresh process: the check gives the findings, the real run the records.
    if (c.nth == 0 && (static_cast<std::size_t>(run) / caseCount) % 10 == 0) {
      TempDir fresh;
      writeFile(fresh / "npc.txt", c.text);
      const ProcessRun check = runProgram(NPCMAKE_PATH, fresh.path(), {"--check"});
      EXPECT_EQ(result.status, check.exitStatus);
      EXPECT_EQ(result.out, check.out);
      EXPECT_EQ(result.err, check.err);
      const ProcessRun made = runProgram(NPCMAKE_PATH, fresh.path());
      EXPECT_EQ(made.exitStatus, check.exitStatus);
      EXPECT_EQ(data, fileExists(fresh / "npc.dat") ? readFile(fresh / "npc.dat") : "<none>");
      ++compared;
    }
  }
  EXPECT_GT(compared, 50);
}

}  // namespace
