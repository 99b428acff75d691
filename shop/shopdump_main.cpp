/*
 * Turns the command line into a filled ShopDump, lets dumpShopData do the work and exits with the
 * status left in it. The checks share the parsed outcome: each acts only while it is still "run",
 * and one that finds a fault changes it to a usage error with its own text. So the first fault is
 * the one reported, and no data file is opened for a bad command line.
 */
#include <charconv>
#include <cstring>
#include <iterator>
#include <string>

#include "common/arguments.h"
#include "common/failure_path.h"
#include "host/host.h"
#include "shop/program_shop.h"
#include "shop/shop_dump.h"
#include "shop/shop_settings.h"

namespace {

constexpr OptionRow shopdumpOptions[] = {
    helpOption,
    versionOption,
    {nullptr, "--utf8", OptionMeaning::flag, nullptr,
     "write the text as UTF-8 (code page 437 characters)"},
    {nullptr, "--record", OptionMeaning::value, "N", "dump record N, counted from 0 (0 to 65535)"},
    {nullptr, "--data", OptionMeaning::value, "FILE",
     "read FILE as the data file, under the rules of the data file beside the program"},
    outputOption,
    noBackupOption};
// These rows index arguments.given and arguments.values; looking them up by option name keeps them
// right when the table is reordered.
constexpr std::size_t utf8Row = optionRow(shopdumpOptions, "--utf8");
constexpr std::size_t recordRow = optionRow(shopdumpOptions, "--record");
constexpr std::size_t dataRow = optionRow(shopdumpOptions, "--data");
constexpr std::size_t outputRow = optionRow(shopdumpOptions, "--output");
constexpr std::size_t noBackupRow = optionRow(shopdumpOptions, "--no-backup");

// A record number: decimal digits only, 0 to 65535.
bool recordNumberOf(const char* text, std::uint16_t& number) {
  const char* const last = text + std::strlen(text);
  std::uint16_t value = 0;
  // from_chars skips no blanks and takes no plus sign, nor a minus for an unsigned type; 65536
  // comes back as out of range.
  const std::from_chars_result read = std::from_chars(text, last, value);
  // "12x" reads as 12 but stops at the x, before last, so it is refused.
  if (read.ec != std::errc() || read.ptr != last || text == last) return false;
  number = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Host& host = systemHost();
  const char* toolName = shop.dumperName;
  const std::string tool = toolName;
  const std::string updater = shop.updaterName;
  const ArgumentRules rules{toolName, shopdumpOptions, std::size(shopdumpOptions), "FILE"};
  ParsedArguments arguments = startTool(host, rules, argc, argv);
  ShopDump dump(host, shop);
  std::uint16_t record = 0;
  if (arguments.outcome == ArgumentOutcome::run && arguments.given[recordRow] &&
      !recordNumberOf(arguments.values[recordRow], record)) {
    arguments.outcome = ArgumentOutcome::usageError;
    arguments.problem = std::string("the record number \"") + arguments.values[recordRow] +
                        "\" is not one of 0 to 65535";
  }
  if (arguments.outcome == ArgumentOutcome::run && arguments.given[dataRow]) {
    // An empty dataPath means "not given" to dumpShopData, which would then dump another file than
    // the one asked for.
    if (arguments.values[dataRow][0] == '\0') {
      arguments.outcome = ArgumentOutcome::usageError;
      arguments.problem = "option \"--data\" needs a file name (FILE)";
    } else if (arguments.operand != nullptr) {
      // dumpShopData looks at dataPath first, so the operand would otherwise be ignored without a
      // word.
      arguments.outcome = ArgumentOutcome::usageError;
      arguments.problem = std::string("\"--data ") + arguments.values[dataRow] + "\" and \"" +
                          arguments.operand + "\" both name the data file; give one";
    } else {
      dump.dataPath = arguments.values[dataRow];
    }
  }
  if (arguments.outcome == ArgumentOutcome::run && arguments.given[outputRow]) {
    // An empty outputName stands for standard output, so an empty value must not get through.
    if (arguments.values[outputRow][0] == '\0') {
      arguments.outcome = ArgumentOutcome::usageError;
      arguments.problem = "option \"--output\" needs a file name (FILE)";
    } else {
      dump.outputName = arguments.values[outputRow];
    }
  }
  if (arguments.outcome != ArgumentOutcome::run) {
    return answerInsteadOfRunning(host, rules, arguments,
                                  std::string("Writes the ") + shop.sourceName + " from which " +
                                      updater +
                                      " rebuilds the fifteen items of record N (0 when not\n" +
                                      "given) of FILE (by default the " + shop.dataName +
                                      " beside " + tool + ") to standard output or --output.\n" +
                                      "Exit status 1 when a name holds what a text cannot; "
                                      "runtime errors go to standard error.\n");
  }
  dump.output.noBackup = arguments.given[noBackupRow];
  keepStandardOutputForText(dump);
  answerHostEvents(dump, false, StopSite::shopdumpDivideFault);
  // Without an operand the pointer is null, from which no std::string may be built; the empty name
  // selects the file beside the program unless dataPath is set.
  dumpShopData(dump, arguments.operand != nullptr ? arguments.operand : "", record,
               arguments.given[utf8Row]);
  // dumpShopData also returns after a failed step, so the result is taken from the run's status.
  host.exit(dump.status);
}
