#pragma once

#include <cstdint>
#include <string>

#include "common/run.h"
#include "shop/data_file.h"
#include "shop/shop_record.h"
#include "shop/shop_settings.h"

// The working state of a run of the shop dumper, one of each for the whole run.
struct ShopDump : Run {
  ShopDump(Host& host, const ShopSettings& settings)
      : Run(host, settings.dumperName), shop(settings) {
    data.recordSize = settings.recordSize;
  }
  ~ShopDump() {
    if (data.file.open) host.close(data.file.handle);
  }

  const ShopSettings& shop;
  ShopRecord record{};
  DataFile data{};
  std::string shownName;          // the data file as the text and the messages name it
  std::string dataPath;           // the data file named with --data, or empty
  std::string outputName;         // the file the text goes into, or empty for standard output
  bool utf8 = false;              // the text is written as UTF-8
  std::int64_t recordNumber = 0;  // the record dumped, or the one a report is about
  std::uint32_t problems = 0;     // what the text could not hold
  std::string comments[5];        // the first of them, for the heading lines
  unsigned char line[256]{};      // the line being written
};

// Writes to standard output (or into the file outputName, put in place only when the text is
// complete) the source text from which the updater rebuilds record recordNumber's fifteen slots:
// seven heading lines, then five lines per item, CR LF line ends.
// The data file is the one named with --data (dataPath, under the updater's rules for its data
// file: a regular file, the letter-case rule on its last part, the lock), else fileName, or when
// that is empty the one the updater would update beside the program. Ends the run: 0 when the
// text holds the record's slots whole; 1 when it could not (each thing said on standard error and
// in a heading line, a size that is no whole number of records first of all); through fatalStop
// when a file step fails or the file holds no such record.
void dumpShopData(ShopDump& dump, const std::string& fileName, std::uint16_t recordNumber,
                  bool utf8);
