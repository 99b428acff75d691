#include <iterator>
#include <string>

#include "common/arguments.h"
#include "common/checked_text.h"
#include "common/failure_path.h"
#include "common/findings.h"
#include "common/printable_text.h"
#include "host/host.h"
#include "shop/data_file.h"
#include "shop/program_shop.h"
#include "shop/shop_settings.h"
#include "shop/stock_run.h"

namespace {

constexpr OptionRow shopOptions[] = {
    helpOption,
    versionOption,
    {nullptr, "--utf8", OptionMeaning::flag, nullptr,
     "read the text as UTF-8 and store each character as its code page 437 byte"},
    {nullptr, "--data", OptionMeaning::value, "FILE",
     "update FILE in place of the data file beside the program"},
    {nullptr, "--allow-empty", OptionMeaning::flag, nullptr,
     "write empty items when the text ends before its first item"},
    {nullptr, "--check", OptionMeaning::optionalValue, "[FILE | -]",
     "update from the text, FILE or standard input (-) and write no file"},
    diagnosticsOption};
constexpr std::size_t utf8Row = optionRow(shopOptions, "--utf8");
constexpr std::size_t dataRow = optionRow(shopOptions, "--data");
constexpr std::size_t allowEmptyRow = optionRow(shopOptions, "--allow-empty");
constexpr std::size_t checkRow = optionRow(shopOptions, "--check");
constexpr std::size_t diagnosticsRow = optionRow(shopOptions, "--diagnostics");

// The data file the run would update, with its full path, or why there is none.
std::string dataFileLine(Host& host) {
  const std::string directory = programDirectory(host);
  if (directory.empty()) {
    return std::string("The directory of the program cannot be found, so no ") + shop.dataName +
           " is there.\n";
  }
  std::string inUse;
  host.nameInUse(directory + shop.dataName, inUse);
  PathKind kind = PathKind::missing;
  // kind counts only when pathKind gives 0. A directory named like the data file is therefore
  // reported as no data file.
  if (host.pathKind(inUse, kind) == 0 && kind == PathKind::regular) {
    return "Data file: " + printableText(inUse) + "\n";
  }
  return "No data file: " + printableText(directory) + " holds no " + shop.dataName + ".\n";
}

// What --help tells of the run, ending with the data file's line.
std::string helpDescription(Host& host) {
  return std::string("Rewrites the fifteen shop items of ") + shop.dataName +
         " (records 0 to 2) beside the\n" + shop.updaterName + " program itself, from " +
         shop.sourceName + " in the current directory.\n" + dataFileLine(host);
}

}  // namespace

int main(int argc, char** argv) {
  Host& host = systemHost();
  const char* toolName = shop.updaterName;
  const std::string tool = toolName;
  const ArgumentRules rules{toolName, shopOptions, std::size(shopOptions), nullptr};
  const ParsedArguments arguments = startTool(host, rules, argc, argv);
  if (arguments.outcome != ArgumentOutcome::run) {
    // The data file is looked for only when the help, which names it, is asked for.
    return answerInsteadOfRunning(
        host, rules, arguments,
        arguments.outcome == ArgumentOutcome::help ? helpDescription(host) : std::string());
  }
  std::string dataPath;
  if (arguments.given[dataRow]) {
    if (arguments.values[dataRow][0] == '\0') {
      return answerUsageError(host, rules, "option \"--data\" needs a file name (FILE)");
    }
    dataPath = arguments.values[dataRow];
  }
  FindingFormat format = FindingFormat::text;
  if (arguments.given[diagnosticsRow] &&
      !findingFormatNamed(arguments.values[diagnosticsRow], format)) {
    return answerUsageError(host, rules, "option \"--diagnostics\" takes text or json");
  }
  // A check runs the whole update on a memory host that holds the text and a copy of the data
  // file the run would update, as it stands (missing, read-only, of another size); only where
  // no data file stands beside the program, and none is named, a blank one takes its place.
  MemoryHost memory(host, MemoryHost::Writes::measured);
  std::string sourceName;
  const bool check = arguments.given[checkRow];
  if (check) {
    sourceName = copyCheckedText(host, arguments.values[checkRow], shop.sourceName, memory);
    if (!dataPath.empty()) {
      mirrorIntoMemory(host, dataPath, memory);
    } else {
      const std::string directory = programDirectory(host);
      // The search for the file beside the program looks at the current directory's too.
      mirrorIntoMemory(host, shop.dataName, memory);
      if (!directory.empty() &&
          mirrorIntoMemory(host, directory + shop.dataName, memory) == PathKind::missing) {
        memory.putFile(directory + shop.dataName,
                       std::string(3 * static_cast<std::size_t>(shop.recordSize), '\0'));
        copyOtherSpellings(host, directory + shop.dataName, memory);
        const std::string line = tool + ": no " + shop.dataName + " beside the program (in " +
                                 printableText(directory) +
                                 "); the check runs on a blank one, of three records of zeros\n";
        host.standardError(line.data(), static_cast<std::uint32_t>(line.size()));
      }
    }
  }
  ShopRun run(check ? memory : host, shop);
  run.findingFormat = format;
  run.sourceName = sourceName;
  run.dataPath = dataPath;
  run.source.utf8 = arguments.given[utf8Row];
  run.allowEmpty = arguments.given[allowEmptyRow];
  answerHostEvents(run, false, StopSite::shopDivideFault);
  updateShopStock(run);
  host.exit(run.status);
}
