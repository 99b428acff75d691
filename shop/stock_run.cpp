#include "shop/stock_run.h"

#include <string>

#include "common/code_page_437.h"
#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/printable_text.h"
#include "common/record_size_mismatch.h"
#include "common/utf8_text.h"
#include "common/warnings.h"
#include "host/host.h"
#include "shop/data_file.h"

namespace {

// The text's heading, shopHeadingLines lines, is skipped: the items begin behind it.

// Text of the source as a message quotes it; read as UTF-8, in UTF-8 again.
std::string shown(ShopRun& run, const unsigned char* chars, std::size_t count) {
  const std::string text = printableText(chars, count);
  return run.source.utf8 ? utf8OfCodePage(text) : text;
}

// The item being read, as the warnings name it: item 3 'Hand axe'.
std::string itemName(ShopRun& run, const ShopItem& item) {
  return std::string("item ") + std::to_string(run.item) + " '" +
         shown(run, item.itemName + 1, item.itemName[0]) + "'";
}

// What a stop or a warning behind the shift adds; empty before it.
std::string shiftCause(ShopRun& run) {
  const LineShift& shift = run.lineShift;
  if (!shift.seen) return std::string();
  const std::string item = std::string("item ") + std::to_string(shift.item) + " '" +
                           shown(run, shift.slot->itemName + 1, shift.slot->itemName[0]) + "'";
  if (shift.which == nullptr) {
    return "; " + noteRelated(run, shift.nameLine,
                              item + " on line " + std::to_string(shift.nameLine) +
                                  " has only a number for its name, so a line before it is "
                                  "probably missing and the lines from there on are read in "
                                  "shifted roles");
  }
  return "; " +
         noteRelated(run, shift.numberLine,
                     "line " + std::to_string(shift.numberLine) + ", the " + shift.which +
                         " number line of " + item + " (line " + std::to_string(shift.nameLine) +
                         "), holds no number, so the number was taken from line " +
                         std::to_string(shift.tokenLine) +
                         " and the lines from there on are read in shifted roles");
}

// A name that is a number and nothing else (blanks around it apart): "120".
bool nameIsNumber(const ShopItem& item) {
  const unsigned char* chars = item.itemName + 1;
  const std::uint8_t length = item.itemName[0];
  std::uint8_t at = 0;
  while (at < length && chars[at] == ' ') ++at;
  if (at < length && (chars[at] == '-' || chars[at] == '+')) ++at;
  const std::uint8_t digits = at;
  while (at < length && chars[at] >= '0' && chars[at] <= '9') ++at;
  if (at == digits) return false;
  while (at < length && chars[at] == ' ') ++at;
  return at == length;
}

void checkName(ShopRun& run, const ShopItem& item) {
  const SourceText& source = run.source;
  const unsigned char* chars = item.itemName + 1;
  const std::uint8_t length = item.itemName[0];
  if (source.lineLength > 255) {
    std::string text = std::string("the name of item ") + std::to_string(run.item) +
                       " is cut to 255 of its " + std::to_string(source.lineLength) + " characters";
    if (!source.utf8 && cutInsideUtf8(chars, length, source.byteAfterCut)) {
      text += "; the cut falls inside a UTF-8 character";
    }
    warnUser(run, "cut-name", source.name, source.itemLine, text,
             FindingSpan{256, source.lineLength + 1});
  }
  // Read as UTF-8, the name holds code page bytes, which are meant.
  for (std::size_t at = 0; !source.utf8 && at < length; ++at) {
    if (chars[at] < 0x80 || utf8SequenceAt(chars, length, at) == 0) continue;
    if (firstTimeFor(run, OnceWarning::utf8Text)) {
      warnUser(run, "utf8-text", source.name, source.itemLine,
               "the name of " + itemName(run, item) + " holds UTF-8 text (\"" +
                   firstUtf8Character(chars, length) +
                   "\"); the game shows its texts in code page 437, where each such character "
                   "shows as other characters; give --utf8 to store it in code page 437");
    }
    break;
  }
}

// Reads a number line; which is "first", "second" or "third". A number that stands on a later
// line than its own shifts the lines behind it.
std::int32_t readItemNumber(ShopRun& run, const ShopItem& item, const char* which) {
  SourceText& source = run.source;
  const std::uint32_t numberLine = source.line;
  const std::int32_t value = readNumber(source);
  if (source.itemLine != numberLine && !run.lineShift.seen) {
    run.lineShift =
        LineShift{true, run.item, &item, run.itemNameLine, which, numberLine, source.itemLine};
  }
  if (run.pendingError == errorNumber::invalidNumericFormat) {
    // The step has failed already: the cause goes with its report.
    run.failureReport.detail += shiftCause(run);
    for (RelatedPlace& place : run.related) run.failureReport.related.push_back(place);
    run.related.clear();
  } else if (run.pendingError == 0 && source.tokenCut) {
    warnUser(run, "long-number-token", source.name, source.itemLine,
             std::string("the ") + which + " number of " + itemName(run, item) +
                 " is a token of more than 32 characters; only its first 32 are read" +
                 shiftCause(run));
  }
  return value;
}

// The second and third numbers keep their low 8 bits only.
unsigned char smallNumber(ShopRun& run, const ShopItem& item, const char* which) {
  const std::int32_t value = readItemNumber(run, item, which);
  const unsigned char stored = lowByte(value);
  if (run.pendingError == 0 && (value < 0 || value > 255)) {
    warnUser(run, "number-stored-cut", run.source.name, run.source.itemLine,
             std::string("the ") + which + " number of " + itemName(run, item) +
                 " is outside 0..255: " + std::to_string(value) + " is stored as " +
                 std::to_string(stored) + shiftCause(run));
  }
  return stored;
}

// The text ends before this item: it and the items behind it get empty names and 0.
void warnEmptied(ShopRun& run, const ShopItem& item) {
  const int first = run.item;
  const int count = shopItemCount - first + 1;
  std::string text = std::string("the text ends before item ") + std::to_string(first) + " of " +
                     std::to_string(shopItemCount) + "; ";
  text += count == 1 ? "item 15 is"
                     : "items " + std::to_string(first) + " to 15 (" + std::to_string(count) +
                           " items) are";
  text += " emptied: empty name and numbers 0";
  if (item.itemName[0] != 0) {
    text += ", the first of them was '" + shown(run, item.itemName + 1, item.itemName[0]) + "'";
  }
  warnUser(run, "items-emptied", run.source.name, run.source.line, text);
}

// What the data file holds after a failure behind the first of the three record writes, for the
// diagnostic line: records 0 to written - 1 hold the new image, the rest were not written (a
// write that fails part way is taken out again).
std::string heldRecords(int written) {
  switch (written) {
    case 1:
      return "record 0 holds the new items; records 1 and 2 were not written";
    case 2:
      return "records 0 and 1 hold the new items; record 2 was not written";
    case 3:
      return "records 0, 1 and 2 hold the new items";
    default:
      return std::string();
  }
}

// A text that ends before its first item (an emptied file, a failed dump) would wipe every
// item of record 0: unless that is asked for, or record 0 names no item, nothing is written.
void refuseEmptyUpdate(ShopRun& run) {
  int named = 0;
  for (const ShopItem& item : run.record.items) named += item.itemName[0] != 0 ? 1 : 0;
  if (run.allowEmpty || named == 0) return;
  refusalStop(run, emptyTextStatus,
              run.source.name + " holds no item (it ends before line " +
                  std::to_string(shopHeadingLines + 1) + ", the first item's name); " +
                  run.dataName + " (" + std::to_string(named) + (named == 1 ? " item" : " items") +
                  " with a name in record 0) was left as it was; give --allow-empty to write "
                  "empty items");
}

// The first line of a dump names its record: "wep.txt written by wepdump from wepshop.dat, record
// 1". A dump of record 1 or 2 goes back into records 0 to 2, as every update does.
void checkDumpedRecord(ShopRun& run, const ShortString& line) {
  const std::string text(reinterpret_cast<const char*>(line.chars), line.length);
  const std::string written = std::string(" written by ") + run.shop.dumperName + " from ";
  const std::string tail = ", record ";
  if (text.find(written) == std::string::npos || text.size() < tail.size() + 1) return;
  const std::size_t at = text.size() - tail.size() - 1;
  if (text.compare(at, tail.size(), tail) != 0) return;
  const char record = text.back();
  if (record != '1' && record != '2') return;
  const std::string others = record == '1' ? "records 0 and 2" : "records 0 and 1";
  warnUser(run, "dump-of-other-record", run.source.name, 1,
           std::string("the text is a dump of record ") + record +
               " (its first line says so); the update writes its items to records 0 to 2, so " +
               others + " get them too");
}

// The text ended at a Ctrl-Z with lines behind it: told once.
void warnCtrlZ(ShopRun& run, bool& told) {
  if (told) return;
  told = true;
  const std::string text = ctrlZEndText(run.source, false);
  if (!text.empty()) warnUser(run, "ctrl-z-end", run.source.name, run.source.ctrlZLine, text);
}

void readItem(ShopRun& run, ShopItem& item) {
  SourceText& source = run.source;
  if (!checkIo(run, readLine(source, 255, item.itemName), StopSite::itemNameRead)) return;
  run.itemNameLine = source.itemLine;
  checkName(run, item);
  if (!run.lineShift.seen && nameIsNumber(item)) {
    run.lineShift = LineShift{true, run.item, &item, source.itemLine, nullptr, 0, 0};
  }
  storeNumber1(item, readItemNumber(run, item, "first"));
  if (!checkIo(run, skipLine(source), StopSite::itemFirstNumber)) return;
  item.number2 = smallNumber(run, item, "second");
  if (!checkIo(run, skipLine(source), StopSite::itemSecondNumber)) return;
  item.number3 = smallNumber(run, item, "third");
  if (!checkIo(run, skipLine(source), StopSite::itemThirdNumber)) return;
  // The separator line.
  if (!checkIo(run, skipLine(source), StopSite::itemSeparator)) return;
}

}  // namespace

void updateShopStock(ShopRun& run) {
  // What a stop leaves of the data file, told by the line a break or a signal writes on standard
  // error (the host keeps a copy of the note); once the file is open, the note names it as the
  // letter-case rule found it (a file named with --data by its path).
  // Named as every message names a file: nothing of a name given with --data drives the terminal.
  std::string shownName =
      run.dataPath.empty() ? std::string(run.shop.dataName) : printableText(run.dataPath);
  run.host.setStopCleanup(nullptr, (shownName + " was left as it was").c_str());
  // Neither result is looked at: a data file that could not be opened stops the run with 103 at
  // its first record step, before the source text is opened.
  if (run.dataPath.empty()) {
    run.directory = programDirectory(run.host);
    openDataFile(run, run.data, run.directory, run.shop.dataName, sharedReadWrite);
  } else {
    openNamedDataFile(run, run.data, run.dataPath, sharedReadWrite);
  }
  if (run.data.file.open) {
    shownName = printableText(run.dataPath.empty() ? run.host.lastPathPart(run.data.file.name)
                                                   : run.data.file.name);
    run.host.setStopCleanup(nullptr, (shownName + " was left as it was").c_str());
    // Beside the program the file is named without the program's directory.
    run.dataName =
        run.dataPath.empty() ? run.data.file.name.substr(run.directory.size()) : run.data.file.name;
  }
  const std::string rewritten = shownName + " holds the new records";
  // Runs on one data file take turns: the lock is held from here to the end of the run.
  lockDataFile(run, run.data, shownName);
  if (run.ended) return;
  // A file of other records (the other shop's, npc.dat) is never rewritten with these, nor a
  // file named with --data that holds less than one record and is not empty (told once the
  // source text is known, which the file may be).
  std::string notData;
  if (run.data.file.open) {
    const std::int64_t size = byteCount(run, run.data.file);
    if (!checkIo(run, StopSite::shopDataSize)) return;
    const std::string mismatch = recordSizeMismatch(size, run.shop.recordSize);
    if (!mismatch.empty()) failStep(run, errorNumber::fileNotOpen, run.data.file.name, 0, mismatch);
    if (!checkIo(run, StopSite::shopDataOfOtherRecords)) return;
    if (!run.dataPath.empty()) notData = namedFileSizeMismatch(size, run.shop.recordSize);
  }
  readRecordAt(run, run.data, run.record, 0);
  if (run.ended) return;

  if (!checkIo(run,
               openText(run, run.source,
                        run.sourceName.empty() ? std::string(run.shop.sourceName) : run.sourceName),
               StopSite::shopSourceOpen))
    return;
  if (isFileOfText(run.source, run.data.file.name)) {
    failStep(run, errorNumber::fileNotOpen, run.data.file.name, 0,
             std::string("the data file is the source text ") + run.shop.sourceName +
                 " itself (a link to it), and writing it would destroy the source");
  }
  if (!checkIo(run, StopSite::shopDataIsSource)) return;
  if (!notData.empty()) failStep(run, errorNumber::fileNotOpen, run.data.file.name, 0, notData);
  if (!checkIo(run, StopSite::shopNamedFileNotData)) return;
  // The first heading line is read (a dump names its record there), the others passed over.
  ShortString first;
  first.length = 0;
  for (int i = 0; i < shopHeadingLines; ++i) {
    if (!checkIo(run, i == 0 ? readLine(run.source, 255, first) : skipLine(run.source),
                 StopSite::shopHeadingSkip)) {
      return;
    }
    if (i == 0) checkDumpedRecord(run, first);
  }
  bool ctrlZTold = false;
  for (run.item = 1; run.item <= shopItemCount; ++run.item) {
    ShopItem& item = run.record.items[run.item - 1];
    if (atEndOfText(run.source)) {
      if (!checkIo(run, StopSite::shopTextEnd)) return;
      if (run.item == 1) refuseEmptyUpdate(run);
      if (run.ended) return;
      warnCtrlZ(run, ctrlZTold);
      warnEmptied(run, item);
      // The rest of the slots are filled as before, from the empty lines behind the end.
      for (; run.item <= shopItemCount; ++run.item) {
        readItem(run, run.record.items[run.item - 1]);
        if (run.ended) return;
      }
      break;
    }
    readItem(run, item);
    if (run.ended) return;
  }

  if (run.source.endedAtCtrlZ) warnCtrlZ(run, ctrlZTold);

  // The data file is written only now that the whole source has been read.
  if (!checkIo(run, seekTo(run, run.data.file, 0), StopSite::shopRecordSeek)) return;
  // Records 0 to 2 are all old or all new: a stop that comes during the writes (or the rollback
  // of a failed one) takes effect behind them.
  run.host.holdSignals();
  run.signalsHeld = true;
  for (int copy = 0; copy < 3; ++copy) {
    testedBelow(writeNext(run, run.data.file, &run.record));
    if (run.pendingError != 0 && copy > 0 && copy < 3) {
      run.failureReport.detail += "; " + heldRecords(copy);
    }
    // A stop of the run keeps every stop held off to the end of the run (of the process, when it
    // ends there).
    if (!checkIo(run, StopSite::shopRecordWrite)) return;
  }
  run.host.setStopCleanup(nullptr, rewritten.c_str());
  run.host.releaseSignals();
  run.signalsHeld = false;
  // A failure from here on comes after the last record write: its line says so.
  testedBelow(closeText(run.source));
  if (run.pendingError != 0) run.failureReport.detail += "; " + heldRecords(3);
  if (!checkIo(run, StopSite::shopSourceClose)) return;
  closeDataFile(run, run.data, heldRecords(3));
  if (run.ended) return;
  programEnd(run);
}
