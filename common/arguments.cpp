/*
 * Turns a tool's command line into a parsed result by looking each argument up in that tool's
 * table of options, and builds the help, version and usage error texts from the same table.
 * Parsing prints nothing: it records an outcome, and for a bad command line the problem in words.
 * The caller starts with startTool, looks at the outcome, and hands anything but a normal run to
 * answerInsteadOfRunning, which writes the text through the host and returns the exit status. The
 * table is thus the one place where an option's names, value and summary are set.
 */
#include "common/arguments.h"

#include <cstring>

#include "common/printable_text.h"
#include "host/host.h"

namespace {

// A row may lack a short or a long name, so a null on either side counts as no match and never
// reaches strcmp.
bool same(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// The row an argument names, with the value it carries behind "=" (long names only).
int rowOf(const ArgumentRules& rules, const char* argument, const char*& inlineValue) {
  inlineValue = nullptr;
  for (std::size_t row = 0; row < rules.optionCount; ++row) {
    const OptionRow& option = rules.options[row];
    if (same(argument, option.shortName) || same(argument, option.longName)) {
      return static_cast<int>(row);
    }
    // "/?", the help switch of Windows programs, is --help too (on every system, so that a
    // command gives the same answer everywhere; no tool takes a file of that name).
    if (option.meaning == OptionMeaning::help && same(argument, helpSwitch)) {
      return static_cast<int>(row);
    }
    if (option.longName != nullptr) {
      const std::size_t length = std::strlen(option.longName);
      // The "=" must come right after the full name, so for a row "--out" the argument "--out=x"
      // gives "x", while "--output" does not match. "--out=" gives an empty value, which is not
      // null and so counts as given.
      if (std::strncmp(argument, option.longName, length) == 0 && argument[length] == '=') {
        inlineValue = argument + length + 1;
        return static_cast<int>(row);
      }
    }
  }
  return -1;
}

std::string quoted(const char* text) {
  return std::string("\"") + text + "\"";
}

// For the help's option list: "-o", "--out" and "FILE" become "-o, --out FILE".
std::string namesOf(const OptionRow& option) {
  std::string names;
  if (option.shortName != nullptr) names = option.shortName;
  if (option.longName != nullptr) {
    if (!names.empty()) names += ", ";
    names += option.longName;
  }
  if (option.valueName != nullptr) names += std::string(" ") + option.valueName;
  return names;
}

ParsedArguments usageError(ParsedArguments parsed, const std::string& problem) {
  parsed.outcome = ArgumentOutcome::usageError;
  parsed.problem = problem;
  return parsed;
}

}  // namespace

ParsedArguments parseArguments(const ArgumentRules& rules, int argc, const char* const* argv) {
  ParsedArguments parsed{};
  parsed.outcome = ArgumentOutcome::run;
  bool help = false;
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const char* value = nullptr;
    const int row = rowOf(rules, argument, value);
    if (row < 0) {
      // A lone "-" and an empty argument are taken as operands, while "--" counts as an unknown
      // option.
      const bool looksLikeOption = argument[0] == '-' && argument[1] != '\0';
      if (looksLikeOption) return usageError(parsed, "unknown option " + quoted(argument));
      if (rules.operandName == nullptr) {
        return usageError(parsed, "unexpected argument " + quoted(argument));
      }
      if (parsed.operand != nullptr) {
        return usageError(
            parsed, "unexpected second " + std::string(rules.operandName) + " " + quoted(argument));
      }
      // The operand points into argv and is not copied, so argv must outlive the result.
      parsed.operand = argument;
      continue;
    }
    const OptionRow& option = rules.options[row];
    if (option.meaning == OptionMeaning::optionalValue && value == nullptr) {
      const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
      // The next argument is taken as the value unless it looks like an option; a lone "-" is
      // taken. Otherwise value stays null, and given alone tells that the option was there.
      if (next != nullptr && !(next[0] == '-' && next[1] != '\0')) value = argv[++i];
    } else if (option.meaning == OptionMeaning::value && value == nullptr) {
      if (i + 1 >= argc) {
        return usageError(
            parsed, "option " + quoted(argument) + " needs a value (" + option.valueName + ")");
      }
      // A required value is whatever comes next, even if it starts with "-": after such an option,
      // "--help" is its value and asks for no help.
      value = argv[++i];
    } else if (option.meaning != OptionMeaning::value &&
               option.meaning != OptionMeaning::optionalValue && value != nullptr) {
      return usageError(parsed, "option " + quoted(argument) + " takes no value");
    }
    // Both are indexed by the option's row in the table. When an option is repeated, the last one
    // wins, also when it carries no value and so puts null over an earlier one.
    parsed.given[row] = true;
    parsed.values[row] = value;
    help = help || option.meaning == OptionMeaning::help;
    version = version || option.meaning == OptionMeaning::version;
  }
  // Help and version stand alone.
  if ((help || version) && argc != 2) {
    return usageError(parsed, std::string(help ? "--help" : "--version") +
                                  " is given with other arguments; it stands alone");
  }
  if (help) parsed.outcome = ArgumentOutcome::help;
  if (version) parsed.outcome = ArgumentOutcome::version;
  return parsed;
}

std::string usageLine(const ArgumentRules& rules) {
  std::string line = std::string("Usage: ") + rules.tool;
  for (std::size_t row = 0; row < rules.optionCount; ++row) {
    const OptionRow& option = rules.options[row];
    std::string names;
    if (option.shortName != nullptr) names = option.shortName;
    if (option.longName != nullptr) {
      if (!names.empty()) names += " | ";
      names += option.longName;
    }
    if (option.valueName != nullptr) names += std::string(" ") + option.valueName;
    line += " [" + names + "]";
  }
  if (rules.operandName != nullptr) line += std::string(" [") + rules.operandName + "]";
  return line;
}

std::string optionLines(const ArgumentRules& rules) {
  std::string lines;
  for (std::size_t row = 0; row < rules.optionCount; ++row) {
    std::string names = "  " + namesOf(rules.options[row]);
    // The two leading spaces count towards the 20, and one more space follows, so summaries line
    // up after 21 characters. Longer names are not cut; they push their summary to the right.
    if (names.size() < 20) names.append(20 - names.size(), ' ');
    lines += names + " " + rules.options[row].summary + "\n";
  }
  return lines;
}

std::string manualPageLine(const ArgumentRules& rules) {
#ifdef GAMEDATA_HELP_IN_PACKAGE_TEXTS
  // The package holds the manual pages as texts beside the programs: the page of the tool (the
  // armour shop's tools share the weapon shop's) and the page of its text format.
  const bool npcTool = std::strncmp(rules.tool, "npc", 3) == 0;
  const bool dumper = std::strstr(rules.tool, "dump") != nullptr;
  const char* page = npcTool ? (dumper ? "npcdump" : "npcmake") : (dumper ? "wepdump" : "wepmake");
  return std::string("The options, files, exit statuses and warnings: ") + page +
         "-manual.txt and " + (npcTool ? "npc-text-format.txt" : "shop-text-format.txt") +
         " in the zip\n";
#else
  return std::string("The options, files, exit statuses and warnings: man ") + rules.tool + "\n";
#endif
}

std::string usageErrorText(const ArgumentRules& rules, const std::string& problem) {
  // The problem quotes what the user gave: nothing of it may drive the terminal.
  return std::string(rules.tool) + ": " + printableText(problem) + "\n" + usageLine(rules) + "\n";
}

int answerHelp(Host& host, const ArgumentRules& rules, const std::string& description) {
  // No line break is added after the description, so it must bring its own.
  const std::string text =
      usageLine(rules) + "\n" + description + optionLines(rules) + manualPageLine(rules);
  host.standardOutput(text.data(), static_cast<std::uint32_t>(text.size()));
  return 0;
}

int answerVersion(Host& host, const ArgumentRules& rules) {
  // GAMEDATA_VERSION must be a string literal, as it is joined to its neighbours at compile time.
  const std::string text = std::string(rules.tool) + " " GAMEDATA_VERSION "\n";
  host.standardOutput(text.data(), static_cast<std::uint32_t>(text.size()));
  return 0;
}

int answerUsageError(Host& host, const ArgumentRules& rules, const std::string& problem) {
  const std::string text = usageErrorText(rules, problem);
  host.standardError(text.data(), static_cast<std::uint32_t>(text.size()));
  return usageErrorStatus;
}

// To be called only when the outcome is not run: run shares the branch of usageError and would end
// with that status and an empty problem.
int answerInsteadOfRunning(Host& host, const ArgumentRules& rules, const ParsedArguments& arguments,
                           const std::string& description) {
  switch (arguments.outcome) {
    case ArgumentOutcome::help:
      return answerHelp(host, rules, description);
    case ArgumentOutcome::version:
      return answerVersion(host, rules);
    case ArgumentOutcome::usageError:
    case ArgumentOutcome::run:
      break;
  }
  return answerUsageError(host, rules, arguments.problem);
}

ParsedArguments startTool(Host& host, const ArgumentRules& rules, int& argc, char**& argv) {
  host.makeStandardHandlesSafe();
  // argc and argv are references, so what the host sets here is what gets parsed and what the
  // caller sees afterwards.
  host.commandLine(argc, argv);
  return parseArguments(rules, argc, argv);
}
