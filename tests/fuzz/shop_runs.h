#pragma once

// Runs of the shop dumper and updater in one process, with the build settings of the library the
// target links (wepshop.dat or armshop.dat): each a fresh run, the data file lying in the program
// directory of the harness.

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "host/host.h"
#include "shop/shop_dump.h"
#include "shop/stock_run.h"
#include "tests/fuzz/harness.h"

// The shop of the target, named by the build, and its settings by the names the targets use.
constexpr const ShopSettings& testedShop = GAMEDATA_TESTED_SHOP;
constexpr std::size_t shopRecordSize = testedShop.recordSize;
constexpr const char* shopDataName = testedShop.dataName;
constexpr const char* shopSourceName = testedShop.sourceName;

struct ShopRunResult {
  int status;
  RunOutput output;
  std::string data;  // the data file afterwards
};

inline std::string shopProgramDirectory() {
  return workDirectory() + "/program";
}
inline std::string shopDataPath() {
  return shopProgramDirectory() + "/" + shopDataName;
}

// Once per process: the program directory and a current directory of its own.
inline void enterShopDirectories() {
  static bool entered = false;
  if (entered) return;
  mkdir(shopProgramDirectory().c_str(), 0755);
  mkdir((workDirectory() + "/work").c_str(), 0755);
  require(chdir((workDirectory() + "/work").c_str()) == 0, "chdir to the work directory");
  harnessProgramPath = shopProgramDirectory() + "/shoptool";
  entered = true;
}

// The dumper on the data file beside the program, holding data.
inline ShopRunResult runShopDump(const std::string& data, std::uint16_t record, bool utf8) {
  writeFile(shopDataPath(), data);
  clearRunOutput();
  ShopRunResult result{-1, {}, {}};
  {
    const auto dump = std::make_unique<ShopDump>(harnessHost(), testedShop);
    dump->toolName = "shopdump";
    dumpShopData(*dump, std::string(), record, utf8);
    result.status = dump->status;
  }
  result.output = runOutput;
  result.data = readFile(shopDataPath());
  return result;
}

// The updater with source as its text, over the data file holding data; its diagnostics name
// it tool.
inline ShopRunResult runShopUpdate(const std::string& data, const std::string& source, bool utf8,
                                   const char* tool = "shopmake") {
  writeFile(shopSourceName, source);
  writeFile(shopDataPath(), data);
  clearRunOutput();
  ShopRunResult result{-1, {}, {}};
  {
    const auto run = std::make_unique<ShopRun>(harnessHost(), testedShop);
    run->toolName = tool;
    run->source.utf8 = utf8;
    updateShopStock(*run);
    result.status = run->status;
  }
  result.output = runOutput;
  result.data = readFile(shopDataPath());
  return result;
}
