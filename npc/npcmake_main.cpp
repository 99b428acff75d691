#include <cstring>

#include "common/failure_path.h"
#include "host/host.h"
#include "npc/compile_run.h"
#include "probe/environment_probe.h"

namespace {

void say(const char* text) {
  hostStandardOutput(text, static_cast<std::uint32_t>(std::strlen(text)));
}

}  // namespace

int main(int argc, char** argv) {
  hostMakeStandardHandlesSafe();
  toolName = "npcmake";
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    say("Usage: npcmake\n"
        "Compiles npc.txt in the current directory into npc.dat there, one record per NPC,\n"
        "and shows a table of the NPCs on the terminal. Other arguments are ignored.\n");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    say("npcmake " GAMEDATA_VERSION "\n");
    return 0;
  }
  answerHostEvents(true);
  hostConsoleOpen();
  runStartupProbe();
  compileNpcText();
  programEnd();
}
