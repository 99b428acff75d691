#pragma once

#include <string>

#include "common/run.h"
#include "common/source_text.h"
#include "shop/data_file.h"
#include "shop/shop_record.h"
#include "shop/shop_settings.h"

// Where the lines of the text were first seen out of their roles: a number line without a number,
// whose number was taken from a later line, or a name line that holds only a number, behind a
// missing line. From there on every line is read in a role that is not its own, so the stops and
// warnings behind it name the place.
struct LineShift {
  bool seen;
  int item;
  const ShopItem* slot;
  std::uint32_t nameLine;
  const char* which;         // "first", "second", "third" number line; none for the name
  std::uint32_t numberLine;  // the number line without a number
  std::uint32_t tokenLine;   // where its number was taken from
};

// The working state of a run of the shop updater, one of each for the whole run.
struct ShopRun : Run {
  ShopRun(Host& host, const ShopSettings& settings)
      : Run(host, settings.updaterName), shop(settings) {
    source.run = this;
    data.recordSize = settings.recordSize;
  }
  ~ShopRun() {
    // A run that a failed record write stopped held every stop off to the end; a process that
    // goes on gets them back.
    if (signalsHeld) host.releaseSignals();
    if (source.open) host.close(source.handle);
    if (data.file.open) host.close(data.file.handle);
  }

  const ShopSettings& shop;
  ShopRecord record{};  // record 0 of the data file, its fifteen slots rewritten from the source
  DataFile data{};
  std::string directory;
  std::string dataPath;  // the data file named with --data; empty for the one beside the program
  SourceText source{};
  int item = 0;  // 1 to 15 while the slots are filled
  bool allowEmpty =
      false;               // a text that ends before its first item may empty the items of record 0
  std::string dataName;    // the open data file as the messages name it
  std::string sourceName;  // the text read; empty for the shop's own text
  LineShift lineShift{};
  std::uint32_t itemNameLine = 0;  // the line of the name of the item being read
  bool signalsHeld = false;        // around the writes of the three records
};

// Rewrites the fifteen item slots of record 0 of the data file (the one beside the program, or
// dataPath) from the source text in the current directory and stores the record as records 0, 1
// and 2. Ends the run: with exit status 0, or through fatalStop at the first failed step.
void updateShopStock(ShopRun& run);
