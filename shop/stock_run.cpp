#include "shop/stock_run.h"

#include "common/error_number.h"
#include "common/failure_path.h"
#include "host/host.h"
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
  static const std::string untouched = std::string(shopDataName) + " was left as it was";
  static const std::string rewritten = std::string(shopDataName) + " holds the new records";
  hostSetStopCleanup(nullptr, untouched.c_str());
  run.directory = programDirectory();
  // Neither result is looked at: a data file that could not be opened stops the run with 103 at
  // its first record step, before the source text is opened.
  openDataFile(run.directory, shopDataName, sharedReadWrite);
  // Runs on one data file take turns: the lock is held from here to the end of the run.
  lockDataFile();
  readRecordAt(run.record, 0);

  openText(run.source, shopSourceName);
  checkIo();
  if (isFileOfText(run.source, dataFile.name)) {
    failStep(errorNumber::fileNotOpen, dataFile.name, 0,
             std::string("the data file is the source text ") + shopSourceName +
                 " itself (a link to it), and writing it would destroy the source");
  }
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
  // Records 0 to 2 are all old or all new: a stop that comes during the writes (or the rollback
  // of a failed one) takes effect behind them.
  hostHoldSignals();
  for (int copy = 0; copy < 3; ++copy) {
    writeNext(dataFile, &run.record);
    checkIo();
  }
  hostSetStopCleanup(nullptr, rewritten.c_str());
  hostReleaseSignals();
  closeText(run.source);
  checkIo();
  closeDataFile();
  programEnd();
}
