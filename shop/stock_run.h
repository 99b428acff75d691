#pragma once

#include <string>

#include "common/source_text.h"
#include "shop/shop_record.h"

// The working state of the shop updater, one of each for the whole run.
struct ShopRun {
  ShopRecord record;  // record 0 of the data file, its fifteen slots rewritten from the source
  std::string directory;
  std::string dataPath;  // the data file named with --data; empty for the one beside the program
  SourceText source;
  int item;                // 1 to 15 while the slots are filled
  bool allowEmpty;         // a text that ends before its first item may empty the items of record 0
  std::string dataName;    // the open data file as the messages name it
  std::string sourceName;  // the text read; empty for the shop's own text
};
extern ShopRun shopRun;

// Rewrites the fifteen item slots of record 0 of the data file (the one beside the program, or
// dataPath) from the source text in the current directory and stores the record as records 0, 1
// and 2. Ends the program: with exit status 0, or through fatalStop at the first failed step.
[[noreturn]] void updateShopStock();
