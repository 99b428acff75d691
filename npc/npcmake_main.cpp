#include <iterator>
#include <string>

#include "common/arguments.h"
#include "common/checked_text.h"
#include "common/failure_path.h"
#include "common/findings.h"
#include "host/host.h"
#include "npc/compile_run.h"
#include "probe/environment_probe.h"

namespace {

constexpr OptionRow npcmakeOptions[] = {
    helpOption,
    versionOption,
    {nullptr, "--utf8", OptionMeaning::flag, nullptr,
     "read npc.txt as UTF-8 and store each character as its code page 437 byte"},
    {nullptr, "--allow-empty", OptionMeaning::flag, nullptr,
     "write an empty npc.dat when npc.txt holds no NPC block"},
    {nullptr, "--check", OptionMeaning::optionalValue, "[FILE | -]",
     "compile npc.txt, FILE or standard input (-) and write no file"},
    diagnosticsOption};
constexpr std::size_t utf8Row = optionRow(npcmakeOptions, "--utf8");
constexpr std::size_t allowEmptyRow = optionRow(npcmakeOptions, "--allow-empty");
constexpr std::size_t checkRow = optionRow(npcmakeOptions, "--check");
constexpr std::size_t diagnosticsRow = optionRow(npcmakeOptions, "--diagnostics");
const ArgumentRules npcmakeArguments{"npcmake", npcmakeOptions, std::size(npcmakeOptions), nullptr};

}  // namespace

int main(int argc, char** argv) {
  Host& host = systemHost();
  const ParsedArguments arguments = startTool(host, npcmakeArguments, argc, argv);
  if (arguments.outcome != ArgumentOutcome::run) {
    return answerInsteadOfRunning(
        host, npcmakeArguments, arguments,
        "Compiles npc.txt in the current directory into npc.dat there, one record per NPC,\n"
        "and shows a table of the NPCs on the terminal.\n");
  }
  FindingFormat format = FindingFormat::text;
  if (arguments.given[diagnosticsRow] &&
      !findingFormatNamed(arguments.values[diagnosticsRow], format)) {
    return answerUsageError(host, npcmakeArguments, "option \"--diagnostics\" takes text or json");
  }
  // A check runs the whole compile on a memory host that holds the text as it is on the disk and
  // npc.dat by its size alone (which decides whether a text without an NPC block would replace
  // records), and that refuses what the disk would refuse: the text that cannot be read, an
  // npc.dat that cannot be rebuilt.
  MemoryHost memory(host, MemoryHost::Writes::measured);
  std::string sourceName;
  const bool check = arguments.given[checkRow];
  if (check) {
    sourceName = copyCheckedText(host, arguments.values[checkRow], npcSourceName, memory);
    copySizeIntoMemory(host, npcDataName, memory);
    copyReplacementChecks(host, npcDataName, memory);
  }
  NpcRun run(check ? memory : host);
  run.findingFormat = format;
  run.sourceName = sourceName;
  run.source.utf8 = arguments.given[utf8Row];
  run.host.setTextEncoding(run.source.utf8 ? TextEncoding::utf8 : TextEncoding::codePage437);
  run.allowEmpty = arguments.given[allowEmptyRow];
  answerHostEvents(run, true, StopSite::npcmakeDivideFault);
  run.host.consoleOpen();
  EnvironmentProbe probe{};
  runStartupProbe(run, probe);
  if (!run.ended) compileNpcText(run);
  host.exit(run.status);
}
