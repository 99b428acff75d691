/*
 * Collects what a tool run writes in the shared strings of runOutput instead of letting it out,
 * and judges the diagnostics found there. A target clears the strings, makes a run on
 * harnessHost(), then compares the strings with what it expects. The text helpers take a copy of
 * standard error and pick out or drop warning lines by their exact form. A check that does not
 * hold goes through require, which ends the process.
 */
#include "tests/fuzz/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/host.h"

RunOutput runOutput;
std::string harnessProgramPath;

namespace {

// In front of the system host: everything written is kept in runOutput, and the program lives
// where the target says.
class HarnessHost final : public HostWrapper {
 public:
  HarnessHost() : HostWrapper(systemHost()) {}
  void consoleOpen() override {}
  std::uint16_t consoleWrite(const void* bytes, std::uint32_t count) override {
    runOutput.console.append(static_cast<const char*>(bytes), count);
    return 0;
  }
  bool consoleIsStandardError() override { return false; }
  void standardOutput(const void* bytes, std::uint32_t count) override {
    runOutput.out.append(static_cast<const char*>(bytes), count);
  }
  // Shares one string with standardOutput, so bytes from both calls stand in the order they were
  // made.
  std::uint16_t outputWrite(const void* bytes, std::uint32_t count) override {
    runOutput.out.append(static_cast<const char*>(bytes), count);
    return 0;
  }
  void standardError(const void* bytes, std::uint32_t count) override {
    runOutput.err.append(static_cast<const char*>(bytes), count);
  }
  // Read at each call, so a target may set the path after the host exists.
  std::string programPath() override { return harnessProgramPath; }
};

}  // namespace

Host& harnessHost() {
  static HarnessHost host;
  return host;
}

const std::string& workDirectory() {
  static std::string path;
  if (path.empty()) {
    // Memory-backed when the machine has it: every input writes and reads its files.
    const char* base = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty gives /tmp, not /dev/shm, since the next test asks only
    // whether it is unset.
    std::string root = base != nullptr && *base != '\0' ? base : "/tmp";
    if (base == nullptr && access("/dev/shm", W_OK) == 0) root = "/dev/shm";
    std::string pattern = root + "/gamedata-fuzz-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy ended by a zero
    // byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) require(false, "mkdtemp failed");
    path = name.data();
    // Registered after path was constructed, so at exit it runs before path is destroyed. An abort
    // skips it and leaves the directory behind.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(workDirectory(), ignored);
    });
  }
  return path;
}

void enterWorkDirectory() {
  static bool entered = false;
  if (entered) return;
  require(chdir(workDirectory().c_str()) == 0, "chdir to the work directory");
  entered = true;
}

void clearRunOutput() {
  runOutput.console.clear();
  runOutput.out.clear();
  runOutput.err.clear();
}

std::vector<std::string> errorLines(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(err.substr(start));  // a line without its LF: never equal to a whole one
      break;
    }
    lines.push_back(err.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

namespace {

// Where the text of "tool: file:line: warning: text" (with a line number) begins, or npos. The
// file name is the source's, which holds no ':'; quoted source text comes only behind.
std::size_t warningTextAt(const std::string& line, const std::string& tool) {
  // For tool npcmake and "npcmake: npc.txt:12: warning: x", the search starts at 9, the colon is
  // at 16, the digits end at 19 and the result is 30.
  if (line.rfind(tool + ": ", 0) != 0) return std::string::npos;
  std::size_t at = line.find(':', tool.size() + 2);
  if (at == std::string::npos) return std::string::npos;
  std::size_t digits = at + 1;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits == at + 1 || line.compare(digits, 11, ": warning: ") != 0) return std::string::npos;
  return digits + 11;
}

bool isWarningLine(const std::string& line, const std::string& tool) {
  return warningTextAt(line, tool) != std::string::npos;
}

}  // namespace

bool isMixedLineEndWarning(const std::string& line, const std::string& tool) {
  const std::size_t text = warningTextAt(line, tool);
  // The npos test must come first: a match proves the line is not empty, which back() needs.
  if (text == std::string::npos || line.back() != '\n') return false;
  // 50 and 53 are the full lengths of the two texts and must change with the wording.
  return line.compare(text, 50, "a line holds an LF alone: the text mixes line ends") == 0 ||
         line.compare(text, 53, "the line ends with CR alone: the text mixes line ends") == 0;
}

std::size_t mixedLineEndWarnings(const std::string& err, const std::string& tool) {
  std::size_t count = 0;
  for (const std::string& line : errorLines(err))
    count += isMixedLineEndWarning(line, tool) ? 1 : 0;
  return count;
}

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", what);
  std::abort();
}

namespace {

bool isHiddenWarningsLine(const std::string& line, const std::string& tool) {
  if (line.rfind(tool + ": ", 0) != 0) return false;
  std::size_t digits = tool.size() + 2;
  std::size_t end = digits;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  const std::string rest = line.substr(end);
  // The rest must match up to its LF, so a line cut short is kept by withoutWarnings.
  return end > digits && (rest == " more warning not shown (only the first 50 are)\n" ||
                          rest == " more warnings not shown (only the first 50 are)\n");
}

}  // namespace

std::string withoutWarnings(const std::string& err, const std::string& tool) {
  std::string kept;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    // An unfinished last line runs to the end of the text, so start still advances and the loop
    // ends.
    end = end == std::string::npos ? err.size() : end + 1;
    const std::string line = err.substr(start, end - start);
    if (!isWarningLine(line, tool) && !isHiddenWarningsLine(line, tool)) kept += line;
    start = end;
  }
  return kept;
}
