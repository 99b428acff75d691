// npcdump and wepdump writing their text into a file (--output) with each of their host calls
// failing in turn, and with a stop signal behind each call: the file named is either exactly as
// it was or holds the whole text, never a part of it; it is whole only after a run that ended
// well (or a stop that came after it was put in place); no new file is left behind; the data
// file is never changed; standard output stays empty.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// Records with a name, one Huh line and one keyword each.
std::string npcData(int count) {
  std::string data;
  for (int n = 0; n < count; ++n) {
    std::string record(npcDatRecordSize, '\0');
    const std::string name = "Folk " + std::to_string(n);
    record[0] = static_cast<char>(name.size());
    record.replace(1, name.size(), name);
    record[16] = 1;
    record[17] = 4;
    record.replace(18, 4, "I am");
    record[16 + 381] = 3;
    record.replace(16 + 382, 3, "job");
    record[2001] = 3;
    record.replace(2002, 3, "Eh?");
    record[2184] = 1;
    record[2185] = 1;
    data += record;
  }
  return data;
}

std::string shopData() {
  std::string record(wepshopDatRecordSize, '\0');
  for (int i = 0; i < 15; ++i) {
    const std::string name = "Blade " + std::to_string(i + 1);
    const std::size_t slot = 261 + 265 * static_cast<std::size_t>(i);
    record[slot] = static_cast<char>(name.size());
    record.replace(slot + 1, name.size(), name);
  }
  return record + record + record;
}

struct Dumper {
  const char* name;
  const char* path;
  const char* dataName;
  std::string data;
  std::vector<std::string> arguments;
};

const std::string oldText = "the text as it was\r\n";

// The files of a run: the data file and the old text.
void lay(const TempDir& dir, const Dumper& dumper) {
  writeFile(dir / dumper.dataName, dumper.data);
  writeFile(dir / "out.txt", oldText);
}

RunOptions dumpOptionsIn(const TempDir& dir, const Dumper& dumper) {
  RunOptions options;
  options.directory = dir.path();
  options.arguments = dumper.arguments;
  options.terminal = false;
  options.limits.push_back({RLIMIT_CORE, 0});
  return options;
}

// What a run left, against the clean run's text; "" when it is sound.
std::string checkLeft(const TempDir& dir, const Dumper& dumper, const std::string& text,
                      const ToolRun& run, bool textMayBeNew) {
  std::vector<std::string> expected{dumper.dataName, "out.txt"};
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> entries = directoryEntries(dir.path());
  // The old text may be kept beside it, whole, from the step before the replacement on.
  const auto backup = std::find(entries.begin(), entries.end(), "out.txt~");
  if (backup != entries.end()) {
    if (readFile(dir / "out.txt~") != oldText)
      return "out.txt~ holds other bytes than the old text";
    entries.erase(backup);
  } else if (run.exitStatus == 0) {
    return "a run that ended well kept no out.txt~";
  }
  if (entries != expected) return "other files than before are left";
  if (readFile(dir / dumper.dataName) != dumper.data) return "the data file was changed";
  if (!run.out.empty()) return "standard output holds " + shown(run.out);
  const std::string left = readFile(dir / "out.txt");
  if (left == oldText) {
    return run.exitStatus == 0 ? "a run that ended well left the old text" : "";
  }
  // The first line names the data file, which lies in another directory in every run.
  auto behindFirstLine = [](const std::string& t) { return t.substr(t.find("\r\n")); };
  if (left.find("\r\n") == std::string::npos || behindFirstLine(left) != behindFirstLine(text)) {
    return "the text file holds neither text: " + shown(left);
  }
  return textMayBeNew ? "" : "a failed run put its text in place";
}

void PrintTo(const Dumper& dumper, std::ostream* out) {
  *out << dumper.name;
}

// The host calls of a clean dump into out.txt, counted, and the text it writes there.
void countCalls(const Dumper& dumper, std::vector<HostCall>& calls, std::string& text) {
  TempDir dir;
  TempDir counts;
  lay(dir, dumper);
  RunOptions options = dumpOptionsIn(dir, dumper);
  options.environment = countEnvironment(counts / "calls");
  ToolRun run = runTool(dumper.path, options);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_EQ(run.err, std::string(dumper.name) + ": the old out.txt is kept as out.txt~\n");
  calls = readHostCalls(counts / "calls");
  text = readFile(dir / "out.txt");
  ASSERT_NE(text, oldText);
}

class DumpOutputSweep : public testing::TestWithParam<Dumper> {};

TEST_P(DumpOutputSweep, EveryFailedCallLeavesTheOldTextOrTheWholeNewOne) {
  const Dumper& dumper = GetParam();
  std::vector<HostCall> calls;
  std::string text;
  ASSERT_NO_FATAL_FAILURE(countCalls(dumper, calls, text));
  struct Case {
    std::size_t call;
    Fault fault;
  };
  std::vector<Case> cases;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].kind == "malloc") continue;
    for (Fault fault : faultsFor(calls[i].kind)) cases.push_back({i, fault});
  }
  const std::vector<std::string> failures = runCases(cases.size(), [&](std::size_t n) {
    const HostCall& call = calls[cases[n].call];
    TempDir dir;
    lay(dir, dumper);
    RunOptions options = dumpOptionsIn(dir, dumper);
    options.environment = faultEnvironment(call, cases[n].fault);
    ToolRun run = runTool(dumper.path, options);
    // Only the flush of the directory fails behind the rename, and the run says so.
    const bool placed = run.err.find(
                            ": holds the new contents, but its directory cannot be "
                            "flushed to the disk: ") != std::string::npos;
    std::string what = checkLeft(dir, dumper, text, run, run.exitStatus == 0 || placed);
    if (what.empty() && placed && readFile(dir / "out.txt") == oldText) {
      what = "the new text was said to be in place: " + shown(run.err);
    }
    // A removal that fails may leave the new file behind; nothing else may.
    if (!what.empty() && call.kind == "unlink") what.clear();
    if (what.empty() && run.exitStatus != 0 && run.err.find("Runtime error ") != 0 &&
        call.target.find("/dev/") != 0 && call.kind != "write") {
      what = "no numbered message first on standard error: " + shown(run.err);
    }
    return what.empty() ? what
                        : call.kind + " " + std::to_string(call.nth) + " (" + call.target + ") " +
                              faultName(cases[n].fault) + ": " + what;
  });
  reportTotals(std::string(dumper.name) + " --output sweep: " + std::to_string(cases.size()) +
               " failed calls (" + callsByKind(calls) + ")");
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

TEST_P(DumpOutputSweep, AStopBehindEveryCallLeavesTheOldTextOrTheWholeNewOne) {
  const Dumper& dumper = GetParam();
  std::vector<HostCall> calls;
  std::string text;
  ASSERT_NO_FATAL_FAILURE(countCalls(dumper, calls, text));
  const std::vector<std::string> failures = runCases(calls.size(), [&](std::size_t n) {
    if (calls[n].kind == "malloc") return std::string();
    TempDir dir;
    lay(dir, dumper);
    RunOptions options = dumpOptionsIn(dir, dumper);
    options.environment = signalEnvironment(calls[n], SIGTERM);
    ToolRun run = runTool(dumper.path, options);
    // The stop may come behind the step that put the text in place.
    std::string what = checkLeft(dir, dumper, text, run, true);
    if (what.empty() && run.exitStatus == 0) what.clear();
    if (what.empty() && run.signal != SIGTERM && run.exitStatus != 0) {
      what = "ended with " + std::to_string(run.exitStatus) + ": " + shown(run.err);
    }
    return what.empty() ? what
                        : calls[n].kind + " " + std::to_string(calls[n].nth) + " (" +
                              calls[n].target + "): " + what;
  });
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Dumpers, DumpOutputSweep,
    testing::Values(Dumper{"npcdump", NPCDUMP_PATH, "npc.dat", npcData(3), {"-o", "out.txt"}},
                    Dumper{"wepdump",
                           WEPDUMP_PATH,
                           "wepshop.dat",
                           shopData(),
                           {"--output", "out.txt", "wepshop.dat"}}),
    [](const testing::TestParamInfo<Dumper>& info) { return std::string(info.param.name); });

}  // namespace
