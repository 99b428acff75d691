#include <cstring>
#include <string>

#include "common/arguments.h"
#include "common/failure_path.h"
#include "host/host.h"
#include "npc/compile_run.h"
#include "probe/environment_probe.h"

namespace {

void say(const std::string& text) {
  hostStandardOutput(text.data(), static_cast<std::uint32_t>(text.size()));
}

const OptionRow npcmakeOptions[] = {
    helpOption,
    versionOption,
    {nullptr, "--utf8", OptionMeaning::flag, nullptr,
     "read npc.txt as UTF-8 and store each character as its code page 437 byte"}};
constexpr std::size_t utf8Row = 2;
const ArgumentRules npcmakeArguments{"npcmake", npcmakeOptions,
                                     sizeof npcmakeOptions / sizeof npcmakeOptions[0], nullptr};

}  // namespace

int main(int argc, char** argv) {
  hostMakeStandardHandlesSafe();
  hostCommandLine(argc, argv);
  toolName = "npcmake";
  const ParsedArguments arguments = parseArguments(npcmakeArguments, argc, argv);
  switch (arguments.outcome) {
    case ArgumentOutcome::help:
      say(usageLine(npcmakeArguments) + "\n" +
          "Compiles npc.txt in the current directory into npc.dat there, one record per NPC,\n"
          "and shows a table of the NPCs on the terminal.\n" +
          optionLines(npcmakeArguments) + manualPageLine(npcmakeArguments));
      return 0;
    case ArgumentOutcome::version:
      say("npcmake " GAMEDATA_VERSION "\n");
      return 0;
    case ArgumentOutcome::usageError: {
      const std::string text = usageErrorText(npcmakeArguments, arguments.problem);
      hostStandardError(text.data(), static_cast<std::uint32_t>(text.size()));
      return usageErrorStatus;
    }
    case ArgumentOutcome::run:
      break;
  }
  npcRun.source.utf8 = arguments.given[utf8Row];
  answerHostEvents(true);
  hostConsoleOpen();
  runStartupProbe();
  compileNpcText();
  programEnd();
}
