#include <cstring>
#include <string>

#include "common/failure_path.h"
#include "host/host.h"
#include "shop/shop_settings.h"
#include "shop/stock_run.h"

namespace {

void say(const std::string& text) {
  hostStandardOutput(text.data(), static_cast<std::uint32_t>(text.size()));
}

// The tool is named after its source text: "wep.txt" gives "wepmake".
const char* nameOfTool() {
  static char name[16];
  std::size_t length = 0;
  for (const char* p = shopSourceName; *p != '\0' && *p != '.' && length < 11; ++p) {
    name[length++] = *p;
  }
  std::memcpy(name + length, "make", 5);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  hostMakeStandardHandlesSafe();
  toolName = nameOfTool();
  const std::string tool = toolName;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    say("Usage: " + tool + "\n" + "Rewrites the fifteen shop items of " + shopDataName +
        ", which must lie in the directory of\n" + "the " + tool + " program itself, from " +
        shopSourceName + " in the current directory. The updated record is\n" +
        "stored as records 0, 1 and 2. Other arguments are ignored.\n");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    say(tool + " " GAMEDATA_VERSION "\n");
    return 0;
  }
  answerHostEvents(false);
  updateShopStock();
}
