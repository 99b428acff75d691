/*
 * Turns what is known of a broken-off run into one line of text. The run leaves a name, a stage, a
 * handle and counts in file-level storage through noteBreakFile and noteRecordWritten, and
 * formatBreakReport reads them back when the break comes. The text is built in the caller's buffer
 * through Writer, without heap strings or stdio.
 */
#include "common/break_report.h"

#include <cstring>

#include "common/run_end.h"

namespace {

char fileName[256];
volatile std::sig_atomic_t stage = static_cast<std::sig_atomic_t>(BreakStage::untouched);
volatile std::sig_atomic_t recordsWritten = 0;
HostHandle rebuiltHandle = noHostHandle;
std::uint16_t rebuiltRecordSize = 0;

// Appends text to out while there is room; async-signal-safe.
struct Writer {
  char* out;
  std::size_t size;
  std::size_t length;
  void put(const char* text) {
    for (; *text != '\0' && length < size; ++text) out[length++] = *text;
  }
  void putNumber(long value) {
    char digits[24];
    int count = 0;
    // A negative value is shown as 0. Digits are taken from the low end, so 305 is stored as 5, 0,
    // 3 and copied out backwards; the do loop gives 0 its one digit.
    unsigned long magnitude = value < 0 ? 0ul : static_cast<unsigned long>(value);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0 && length < size) out[length++] = digits[--count];
  }
};

}  // namespace

void noteBreakFile(const std::string& name, BreakStage newStage, HostHandle handle,
                   std::uint16_t recordSize) {
  rebuiltHandle = handle;
  rebuiltRecordSize = recordSize;
  // A longer name is cut to 255 bytes to leave room for the terminating null.
  std::size_t length = name.size() < sizeof fileName - 1 ? name.size() : sizeof fileName - 1;
  std::memcpy(fileName, name.data(), length);
  fileName[length] = '\0';
  recordsWritten = 0;
  // Set after the name, handle and record size, which the report reads according to the stage.
  stage = static_cast<std::sig_atomic_t>(newStage);
}

void noteRecordWritten() {
  recordsWritten = recordsWritten + 1;
}

std::size_t formatBreakReport(char* out, std::size_t size) {
  // One byte is held back so that the line end fits even when the text is cut. No null is added.
  Writer w{out, size > 0 ? size - 1 : 0, 0};
  w.put(toolName != nullptr ? toolName : "tool");
  w.put(": the run was broken off (Ctrl-C)");
  const BreakStage now = static_cast<BreakStage>(stage);
  long records = recordsWritten;
  // The size is asked of the file itself (one fstat): a break can come between a record's write
  // and the run's count of it.
  std::int64_t fileSize = 0;
  // The zero test guards the division below. With records of 100 bytes, a file of 250 bytes counts
  // as 2, the partial one being dropped; if the size cannot be had, the noted count stands.
  if (now == BreakStage::rebuilding && rebuiltRecordSize != 0 &&
      hostFileSize(rebuiltHandle, fileSize) == 0) {
    records = static_cast<long>(fileSize / rebuiltRecordSize);
  }
  if (fileName[0] != '\0') {
    w.put("; ");
    w.put(fileName);
    if (now == BreakStage::untouched) {
      w.put(" was not changed");
    } else if (now == BreakStage::rebuilding && records == 0) {
      w.put(" is empty: no whole record was written before the break");
    } else if (now == BreakStage::rebuilding) {
      w.put(" holds the ");
      w.putNumber(records);
      w.put(records == 1 ? " record" : " records");
      w.put(" written before the break");
    } else {
      w.put(" holds ");
      w.putNumber(records);
      w.put(" of the 3 updated records; the rest is as it was");
    }
  }
  if (w.length < size) out[w.length++] = '\n';
  return w.length;
}
