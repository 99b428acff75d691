/*
 * Reads the command line against one option table, then either answers it in place of a run or
 * writes an NPC data file out as text. The settings of a run are gathered in one NpcDump before
 * dumpNpcData starts. That object's status then becomes the exit status of the process.
 */
#include <iterator>
#include <string>

#include "common/arguments.h"
#include "common/failure_path.h"
#include "host/host.h"
#include "npc/compile_run.h"
#include "npc/npc_dump.h"

namespace {

constexpr OptionRow npcdumpOptions[] = {
    helpOption,
    versionOption,
    {nullptr, "--utf8", OptionMeaning::flag, nullptr,
     "write the text as UTF-8 (code page 437 characters), for npcmake --utf8"},
    outputOption,
    noBackupOption};
// The row is found by option name at compile time, so given[] and values[] stay matched to the
// table when its rows are reordered.
constexpr std::size_t utf8Row = optionRow(npcdumpOptions, "--utf8");
constexpr std::size_t outputRow = optionRow(npcdumpOptions, "--output");
constexpr std::size_t noBackupRow = optionRow(npcdumpOptions, "--no-backup");
const ArgumentRules npcdumpArguments{"npcdump", npcdumpOptions, std::size(npcdumpOptions), "FILE"};

}  // namespace

int main(int argc, char** argv) {
  Host& host = systemHost();
  ParsedArguments arguments = startTool(host, npcdumpArguments, argc, argv);
  // An empty --output value still counts as given, so it becomes a usage error here, before the
  // test below picks the answer. An outcome other than run that startTool has set is kept.
  if (arguments.outcome == ArgumentOutcome::run && arguments.given[outputRow] &&
      arguments.values[outputRow][0] == '\0') {
    arguments.outcome = ArgumentOutcome::usageError;
    arguments.problem = "option \"--output\" needs a file name (FILE)";
  }
  if (arguments.outcome != ArgumentOutcome::run) {
    return answerInsteadOfRunning(
        host, npcdumpArguments, arguments,
        "Writes to standard output (or into the file of --output) the npc.txt from which\n"
        "npcmake rebuilds FILE (npc.dat in the current directory when none is named), byte\n"
        "for byte. Lines end with CR LF, or as in the text --output replaces. Exit status 1\n"
        "when a record holds what a text cannot (each one is said on standard error); the\n"
        "numbered runtime error on standard error when the file cannot be read.\n");
  }
  NpcDump dump(host);
  if (arguments.given[outputRow]) dump.outputName = arguments.values[outputRow];
  dump.output.noBackup = arguments.given[noBackupRow];
  keepStandardOutputForText(dump);
  answerHostEvents(dump, false, StopSite::npcdumpDivideFault);
  dumpNpcData(dump, arguments.operand != nullptr ? arguments.operand : npcDataName,
              arguments.given[utf8Row]);
  host.exit(dump.status);
}
