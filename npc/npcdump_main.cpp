#include <string>

#include "common/arguments.h"
#include "common/failure_path.h"
#include "host/host.h"
#include "npc/compile_run.h"
#include "npc/npc_dump.h"

namespace {

const OptionRow npcdumpOptions[] = {
    helpOption,
    versionOption,
    {nullptr, "--utf8", OptionMeaning::flag, nullptr,
     "write the text as UTF-8 (code page 437 characters), for npcmake --utf8"}};
constexpr std::size_t utf8Row = 2;
const ArgumentRules npcdumpArguments{"npcdump", npcdumpOptions,
                                     sizeof npcdumpOptions / sizeof npcdumpOptions[0], "FILE"};

}  // namespace

int main(int argc, char** argv) {
  hostMakeStandardHandlesSafe();
  hostCommandLine(argc, argv);
  toolName = "npcdump";
  const ParsedArguments arguments = parseArguments(npcdumpArguments, argc, argv);
  switch (arguments.outcome) {
    case ArgumentOutcome::help:
      return answerHelp(
          npcdumpArguments,
          "Writes to standard output the npc.txt from which npcmake rebuilds FILE (npc.dat in\n"
          "the current directory when none is named), byte for byte. Lines end with CR LF.\n"
          "Exit status 1 when a record holds what a text cannot (each one is said on standard\n"
          "error); the numbered runtime error when the file cannot be read.\n");
    case ArgumentOutcome::version:
      return answerVersion(npcdumpArguments);
    case ArgumentOutcome::usageError:
      return answerUsageError(npcdumpArguments, arguments.problem);
    case ArgumentOutcome::run:
      break;
  }
  answerHostEvents(false);
  dumpNpcData(arguments.operand != nullptr ? arguments.operand : npcDataName,
              arguments.given[utf8Row]);
}
