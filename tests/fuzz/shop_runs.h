#pragma once

// Runs of the shop dumper and updater in one process, with the build settings of the library the
// target links (wepshop.dat or armshop.dat): each starts from the state of a fresh program, the
// data file lying in the program directory of the harness.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/failure_path.h"
#include "host/host.h"
#include "shop/data_file.h"
#include "shop/shop_dump.h"
#include "shop/stock_run.h"
#include "tests/fuzz/harness.h"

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

inline void resetShopRuns() {
  ShopRun& run = shopRun;
  if (run.source.open) hostClose(run.source.handle);
  if (dataFile.open) hostClose(dataFile.handle);
  run.source.open = false;
  run.source.utf8 = false;
  dataFile.open = false;
  std::memset(&run.record, 0, sizeof run.record);
  run.directory.clear();
  run.item = 0;
  savedOpenMode = 0;
  dataFileFailure.clear();
  resetModule();
}

// The dumper on the data file beside the program, holding data.
inline ShopRunResult runShopDump(const std::string& data, std::uint16_t record, bool utf8) {
  writeFile(shopDataPath(), data);
  resetShopRuns();
  toolName = "shopdump";
  ShopRunResult result{-1, {}, {}};
  try {
    dumpShopData(std::string(), record, utf8);
  } catch (const RunEnded& end) {
    result.status = end.status;
  }
  result.output = runOutput;
  resetShopRuns();
  result.data = readFile(shopDataPath());
  return result;
}

// The updater with source as its text, over the data file holding data; its diagnostics name
// it tool.
inline ShopRunResult runShopUpdate(const std::string& data, const std::string& source, bool utf8,
                                   const char* tool = "shopmake") {
  writeFile(shopSourceName, source);
  writeFile(shopDataPath(), data);
  resetShopRuns();
  toolName = tool;
  shopRun.source.utf8 = utf8;
  ShopRunResult result{-1, {}, {}};
  try {
    updateShopStock();
  } catch (const RunEnded& end) {
    result.status = end.status;
  }
  result.output = runOutput;
  resetShopRuns();
  result.data = readFile(shopDataPath());
  return result;
}
