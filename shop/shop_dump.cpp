#include "shop/shop_dump.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/dump_problems.h"
#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/record_size_mismatch.h"
#include "common/text_output.h"
#include "host/host.h"
#include "shop/data_file.h"

namespace {

constexpr unsigned char cr = 13;
constexpr unsigned char ctrlZ = 26;
// Of the heading's lines, the first and the ruler stand around the comment lines.
constexpr int commentLines = shopHeadingLines - 2;

const char* const captions[] = {
    "Seven heading lines, then five lines for each of the 15 items:",
    "  item name",
    "  first number (stored whole)",
    "  second number (0 to 255), third number (0 to 255), a separator line",
    "",
};
static_assert(std::size(captions) == commentLines);

// One thing the text cannot hold: a line on standard error now, a heading line of the text. A
// problem of the file as a whole names no record.
void report(ShopDump& dump, const std::string& what, bool ofTheFile = false) {
  const std::string record =
      ofTheFile ? std::string() : "record " + std::to_string(dump.recordNumber) + ": ";
  tellProblem(dump, std::string(dump.toolName) + ": " + dump.shownName + ": " + record + what);
  if (dump.problems < commentLines) dump.comments[dump.problems] = "problem: " + what;
  ++dump.problems;
}

void checkItems(ShopDump& dump) {
  for (int i = 0; i < shopItemCount; ++i) {
    const unsigned char* name = dump.record.items[i].itemName;
    bool crSeen = false;
    bool ctrlZSeen = false;
    for (int k = 1; k <= name[0]; ++k) {
      crSeen = crSeen || name[k] == cr;
      ctrlZSeen = ctrlZSeen || name[k] == ctrlZ;
    }
    const std::string item = "item " + std::to_string(i + 1) + " name: ";
    if (crSeen) report(dump, item + "holds a CR, which would end its line; every CR is left out");
    if (ctrlZSeen) {
      report(dump, item + "holds a Ctrl-Z, which would end the text; every Ctrl-Z is left out");
    }
  }
}

void writeHeading(ShopDump& dump) {
  const std::string first = std::string(dump.shop.sourceName) + " written by " + dump.toolName +
                            " from " + dump.shownName + ", record " +
                            std::to_string(dump.recordNumber);
  testedBelow(writeNameLine(dump, first, dump.utf8));
  int shown = dump.problems < commentLines ? static_cast<int>(dump.problems) : commentLines;
  if (dump.problems > commentLines) {
    --shown;
    dump.comments[shown] =
        "problem: " + std::to_string(dump.problems - shown) + " more, said on standard error";
    ++shown;
  }
  for (int k = 0; k < commentLines; ++k) {
    testedBelow(
        writeTextLine(dump, k < shown ? dump.comments[k].c_str() : captions[k - shown], false));
  }
  if (!checkIo(dump, writeTextLine(dump, "====================================", false),
               StopSite::shopDumpHeadings))
    return;
}

void writeNumber(ShopDump& dump, long value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%ld", value);
  testedBelow(writeTextLine(dump, digits, false));
}

void writeItem(ShopDump& dump, const ShopItem& item) {
  std::size_t count = 0;
  for (int k = 1; k <= item.itemName[0]; ++k) {
    if (item.itemName[k] != cr && item.itemName[k] != ctrlZ) dump.line[count++] = item.itemName[k];
  }
  testedBelow(writeTextLine(dump, dump.line, count, dump.utf8));
  std::uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | item.number1[i];
  writeNumber(dump, static_cast<std::int32_t>(bits));
  writeNumber(dump, item.number2);
  writeNumber(dump, item.number3);
  if (!checkIo(dump, writeTextLine(dump, "------------------------------------", false),
               StopSite::shopDumpItem))
    return;
}

}  // namespace

void dumpShopData(ShopDump& dump, const std::string& fileName, std::uint16_t recordNumber,
                  bool utf8) {
  dump.utf8 = utf8;
  dump.host.setTextEncoding(utf8 ? TextEncoding::utf8 : TextEncoding::codePage437);
  dump.recordNumber = recordNumber;
  if (!dump.dataPath.empty()) {
    // As the updater takes a data file named with --data; a file that cannot be taken stops the
    // run with 103 at the first step on it, which says why. Runs on the file take turns.
    dump.shownName = dumpedFileName(dump.dataPath);
    openNamedDataFile(dump, dump.data, dump.dataPath, readSharedMode);
    lockDataFile(dump, dump.data, dump.shownName);
    if (dump.ended) return;
  } else if (fileName.empty()) {
    // The file the updater would update; a search that fails stops the run with 103 at the
    // first step on the file, which says why. Runs on the file take turns.
    const std::string directory = programDirectory(dump.host);
    dump.shownName = dumpedFileName(directory + dump.shop.dataName);
    openDataFile(dump, dump.data, directory, dump.shop.dataName, readSharedMode);
    lockDataFile(dump, dump.data, dump.shownName);
    if (dump.ended) return;
  } else {
    dump.shownName = dumpedFileName(fileName);
    const std::uint8_t earlierMode = dump.openMode;
    dump.openMode = readSharedMode;
    testedBelow(openRecords(dump, dump.data.file, fileName, dump.shop.recordSize));
    dump.openMode = earlierMode;
    if (!checkIo(dump, StopSite::shopDumpOpen)) return;
  }
  // The text and the messages name the file read, as the letter-case rule found it.
  if (dump.data.file.open) dump.shownName = dumpedFileName(dump.data.file.name);
  if (!seekRecord(dump, dump.data, recordNumber)) {
    if (dump.ended) return;
    const std::int64_t count = recordCount(dump, dump.data.file);
    if (!checkIo(dump, StopSite::shopDumpCount)) return;
    failStep(dump, errorNumber::diskReadError, dump.shownName, 0,
             "the file holds " + std::to_string(count) + (count == 1 ? " record" : " records") +
                 " of " + std::to_string(dump.shop.recordSize) + " bytes, so no record " +
                 std::to_string(recordNumber));
    if (!checkIo(dump, StopSite::shopDumpNoRecord)) return;
  }
  readRecord(dump, dump.data, dump.record);
  if (dump.ended) return;
  const std::int64_t size = byteCount(dump, dump.data.file);
  if (!checkIo(dump, StopSite::shopDumpSize)) return;
  if (!dump.outputName.empty()) {
    // A file that is no whole number of records is not what the updater would take: the file
    // the text would go into, perhaps written by hand, is worth more than such a dump.
    if (refusePartialDump(dump, size, dump.shop.recordSize, dump.shownName, dump.outputName)) {
      return;
    }
    if (!checkIo(dump, sendTextToFile(dump, dump.outputName, dump.data.file),
                 StopSite::shopDumpOutputFile))
      return;
    for (const ShopItem& item : dump.record.items) {
      if (std::memchr(item.itemName + 1, '\n', item.itemName[0]) != nullptr) {
        keepCrLfForStoredLf(dump);
        break;
      }
    }
  }

  // A file of other records (the other shop's, npc.dat) says so before anything it seems to hold.
  const std::string mismatch = recordSizeMismatch(size, dump.shop.recordSize);
  if (!mismatch.empty()) report(dump, mismatch, true);
  checkItems(dump);
  const std::int64_t whole = size / dump.shop.recordSize;
  const std::int64_t partial = size - whole * dump.shop.recordSize;
  if (partial > 0) {
    const std::int64_t dumped = dump.recordNumber;
    dump.recordNumber = whole;
    report(dump, "the file ends " + std::to_string(partial) + " of its " +
                     std::to_string(dump.shop.recordSize) + " bytes into it; it is left out");
    dump.recordNumber = dumped;
  }

  writeHeading(dump);
  if (dump.ended) return;
  for (const ShopItem& item : dump.record.items) {
    writeItem(dump, item);
    if (dump.ended) return;
  }
  if (!checkIo(dump, flushTextOutput(dump), StopSite::shopDumpEnd)) return;
  closeDataFile(dump, dump.data);
  if (dump.ended) return;
  // The last step that can fail: from here on the text is in place.
  if (!checkIo(dump, finishTextOutput(dump), StopSite::shopDumpFinish)) return;
  reportHiddenProblems(dump);
  programEnd(dump, dump.problems == 0 ? 0 : 1);
}
