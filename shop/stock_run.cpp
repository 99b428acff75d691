#include "shop/stock_run.h"

#include "common/failure_path.h"
#include "shop/data_file.h"

ShopRun shopRun;

namespace {

constexpr int headingLines = 7;

void readItem(ShopItem& item) {
  SourceText& source = shopRun.source;
  readLine(source, 255, item.itemName);
  checkIo();
  storeNumber1(item, readNumber(source));
  skipLine(source);
  checkIo();
  item.number2 = lowByte(readNumber(source));
  skipLine(source);
  checkIo();
  item.number3 = lowByte(readNumber(source));
  skipLine(source);
  checkIo();
  skipLine(source);  // the separator line
  checkIo();
}

}  // namespace

void updateShopStock() {
  ShopRun& run = shopRun;
  run.directory = programDirectory();
  // Neither result is looked at: a data file that could not be opened stops the run with 103 at
  // its first record step, before the source text is opened.
  openDataFile(run.directory, shopDataName, sharedReadWrite);
  readRecordAt(run.record, 0);

  openText(run.source, shopSourceName);
  checkIo();
  for (int i = 0; i < headingLines; ++i) {
    skipLine(run.source);
    checkIo();
  }
  for (run.item = 1; run.item <= shopItemCount; ++run.item) {
    readItem(run.record.items[run.item - 1]);
  }

  // The data file is written only now that the whole source has been read.
  seekTo(dataFile, 0);
  checkIo();
  for (int copy = 0; copy < 3; ++copy) {
    writeNext(dataFile, &run.record);
    checkIo();
  }
  closeText(run.source);
  checkIo();
  closeDataFile();
  programEnd();
}
