#include <cstring>
#include <string>

#include "common/host.h"
#include "common/run_end.h"
#include "npc/compile_run.h"
#include "npc/npc_dump.h"

namespace {

void say(const std::string& text) {
  hostStandardOutput(text.data(), static_cast<std::uint32_t>(text.size()));
}

const char* const usage = "Usage: npcdump [--utf8] [FILE]\n";

[[noreturn]] void usageError(const std::string& why) {
  const std::string text = std::string("npcdump: ") + why + "\n" + usage;
  hostStandardError(text.data(), static_cast<std::uint32_t>(text.size()));
  hostExit(64);
}

}  // namespace

int main(int argc, char** argv) {
  hostMakeStandardHandlesSafe();
  toolName = "npcdump";
  bool utf8 = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
      say(std::string(usage) +
          "Writes to standard output the npc.txt from which npcmake rebuilds FILE (npc.dat in\n"
          "the current directory when none is named), byte for byte. Lines end with CR LF.\n"
          "  --utf8  write the text as UTF-8 (code page 437 characters), for npcmake --utf8\n"
          "Exit status 1 when a record holds what a text cannot (each one is said on standard\n"
          "error); the numbered runtime error when the file cannot be read.\n");
      return 0;
    }
    if (std::strcmp(argument, "-V") == 0 || std::strcmp(argument, "--version") == 0) {
      say("npcdump " GAMEDATA_VERSION "\n");
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--utf8") == 0) {
      utf8 = true;
    } else if (argument[0] == '-' && argument[1] != '\0') {
      usageError(std::string("unknown option \"") + argument + "\"");
    } else if (file != nullptr) {
      usageError(std::string("one file only: \"") + argument + "\" follows \"" + file + "\"");
    } else {
      file = argument;
    }
  }
  hostInstallEventHandlers(false);
  dumpNpcData(file != nullptr ? file : npcDataName, utf8);
}
