#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Host;

// The command line of a tool, read against the tool's own table of options. An option is a flag
// or takes a value ("--record 3" or "--record=3") or may take one ("--check", "--check FILE" or
// "--check=FILE": the next argument is its value unless it is an option; "-" alone is a value);
// a tool may also take one operand (a file name). Anything the table does not allow is a usage
// error, found before any file is touched.

enum class OptionMeaning : std::uint8_t { help, version, flag, value, optionalValue };

struct OptionRow {
  const char* shortName;  // "-h", or nullptr
  const char* longName;   // "--help"
  OptionMeaning meaning;
  const char* valueName;  // for an option that takes a value: "N", "FILE"; otherwise nullptr
  const char* summary;    // one line for --help
};

// The options every tool has.
// The other spelling of --help, as Windows programs take it.
constexpr const char* helpSwitch = "/?";
constexpr OptionRow helpOption{"-h", "--help", OptionMeaning::help, nullptr,
                               "show this help and touch no file"};
constexpr OptionRow versionOption{"-V", "--version", OptionMeaning::version, nullptr,
                                  "show the version and touch no file"};
// The options more than one tool has, alike in each: how the compiling tools write their
// findings, and where the dumping tools write their text.
constexpr OptionRow diagnosticsOption{
    nullptr, "--diagnostics", OptionMeaning::value, "FORMAT",
    "write warnings and errors as text (the default) or json, one object a line"};
constexpr OptionRow outputOption{
    "-o", "--output", OptionMeaning::value, "FILE",
    "write the text into FILE, replacing it only when the dump is complete"};
constexpr OptionRow noBackupOption{nullptr, "--no-backup", OptionMeaning::flag, nullptr,
                                   "with -o, keep no copy of the replaced FILE as FILE~"};

struct ArgumentRules {
  const char* tool;
  const OptionRow* options;
  std::size_t optionCount;
  const char* operandName;  // the one operand the tool takes ("FILE"), or nullptr for none
};

constexpr std::size_t maxOptionRows = 8;

namespace argumentsDetail {
// Not constexpr: a lookup that reaches it does not compile.
inline std::size_t noSuchOption() {
  return maxOptionRows;
}
constexpr bool sameName(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}
}  // namespace argumentsDetail

// The row of options whose long name is longName ("--utf8"), for given[] and values[]: a tool
// finds its options by name, so the order of its table means nothing. A name the table does not
// hold, or a table of more than maxOptionRows, does not compile.
template <std::size_t rowCount>
consteval std::size_t optionRow(const OptionRow (&options)[rowCount], const char* longName) {
  static_assert(rowCount <= maxOptionRows, "more options than ParsedArguments holds");
  for (std::size_t row = 0; row < rowCount; ++row) {
    if (argumentsDetail::sameName(options[row].longName, longName)) return row;
  }
  return argumentsDetail::noSuchOption();
}

enum class ArgumentOutcome : std::uint8_t { run, help, version, usageError };

struct ParsedArguments {
  ArgumentOutcome outcome;
  bool given[maxOptionRows];          // by row of the table
  const char* values[maxOptionRows];  // the value of a row that takes one, when given
  const char* operand;                // nullptr when none was given
  std::string problem;                // for a usage error: what was wrong, naming the argument
};

// Exit status of a usage error.
constexpr int usageErrorStatus = 64;

ParsedArguments parseArguments(const ArgumentRules& rules, int argc, const char* const* argv);
// The start of every tool's main: the host's standard handles made safe, the command line taken
// from it (which may replace argc and argv) and read against the rules.
ParsedArguments startTool(Host& host, const ArgumentRules& rules, int& argc, char**& argv);

// "Usage: npcmake [-h | --help] [-V | --version]"
std::string usageLine(const ArgumentRules& rules);
// One line per option: its names and its summary.
std::string optionLines(const ArgumentRules& rules);
// The last line of every --help: the tool's manual page, where the rest is told; in a build whose
// package holds no manual pages, the README and the text format beside the programs.
std::string manualPageLine(const ArgumentRules& rules);
// The two lines of a usage error: "tool: problem" and the usage line.
std::string usageErrorText(const ArgumentRules& rules, const std::string& problem);

// The answers a tool gives instead of running, each written in one piece; each returns the exit
// status to end with.
// --help on standard output: the usage line, the description (whole lines), the option lines and
// the manual page line; 0.
int answerHelp(Host& host, const ArgumentRules& rules, const std::string& description);
// --version on standard output: "npcmake 1.0.0"; 0.
int answerVersion(Host& host, const ArgumentRules& rules);
// A usage error's two lines on standard error; usageErrorStatus.
int answerUsageError(Host& host, const ArgumentRules& rules, const std::string& problem);
// The one of the three answers above that an outcome other than run asks for, the description
// going to --help.
int answerInsteadOfRunning(Host& host, const ArgumentRules& rules, const ParsedArguments& arguments,
                           const std::string& description);
