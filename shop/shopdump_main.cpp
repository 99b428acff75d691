#include <cstring>
#include <string>

#include "common/host.h"
#include "common/run_end.h"
#include "shop/shop_dump.h"
#include "shop/shop_settings.h"

namespace {

void say(const std::string& text) {
  hostStandardOutput(text.data(), static_cast<std::uint32_t>(text.size()));
}

// The tool is named after its source text: "wep.txt" gives "wepdump".
const char* nameOfTool() {
  static char name[16];
  std::size_t length = 0;
  for (const char* p = shopSourceName; *p != '\0' && *p != '.' && length < 11; ++p) {
    name[length++] = *p;
  }
  std::memcpy(name + length, "dump", 5);
  return name;
}

std::string usageLine() {
  return std::string("Usage: ") + toolName + " [--utf8] [--record N] [FILE]\n";
}

[[noreturn]] void usageError(const std::string& why) {
  const std::string text = std::string(toolName) + ": " + why + "\n" + usageLine();
  hostStandardError(text.data(), static_cast<std::uint32_t>(text.size()));
  hostExit(64);
}

// A record number: decimal digits only, 0 to 65535.
bool recordNumberOf(const char* text, std::uint16_t& number) {
  unsigned long value = 0;
  if (*text == '\0') return false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<unsigned long>(*p - '0');
    if (value > 65535) return false;
  }
  number = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  hostMakeStandardHandlesSafe();
  toolName = nameOfTool();
  const std::string tool = toolName;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      say(usageLine() + "Writes to standard output the " + shopSourceName + " from which " +
          std::string(shopSourceName, std::strcspn(shopSourceName, ".")) +
          "make rebuilds the fifteen items\n" + "of record N (0 when not given) of FILE: by " +
          "default the " + shopDataName + " that lies beside the\n" + tool +
          " program, as the updater finds it. Lines end with CR LF.\n" +
          "  --utf8      write the text as UTF-8 (code page 437 characters)\n" +
          "  --record N  dump record N, counted from 0\n" +
          "Exit status 1 when a name holds what a text cannot (each one is said on standard\n" +
          "error); the numbered runtime error when the file cannot be read.\n");
      return 0;
    }
    if (std::strcmp(argv[i], "-V") == 0 || std::strcmp(argv[i], "--version") == 0) {
      say(tool + " " GAMEDATA_VERSION "\n");
      return 0;
    }
  }
  bool utf8 = false;
  std::uint16_t record = 0;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--utf8") == 0) {
      utf8 = true;
    } else if (std::strcmp(argument, "--record") == 0) {
      if (i + 1 == argc) usageError("--record needs a record number");
      if (!recordNumberOf(argv[++i], record)) {
        usageError(std::string("the record number \"") + argv[i] + "\" is not one of 0 to 65535");
      }
    } else if (argument[0] == '-' && argument[1] != '\0') {
      usageError(std::string("unknown option \"") + argument + "\"");
    } else if (file != nullptr) {
      usageError(std::string("one file only: \"") + argument + "\" follows \"" + file + "\"");
    } else {
      file = argument;
    }
  }
  hostInstallEventHandlers(false);
  dumpShopData(file != nullptr ? file : "", record, utf8);
}
