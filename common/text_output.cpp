#include "common/text_output.h"

#include <cstring>

#include "common/code_page_437.h"
#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/replacement_file.h"
#include "host/host.h"

namespace {

constexpr std::size_t heldSize = 16384;
// A line of 255 characters at 4 bytes each, with its line end, always fits behind a flush.
constexpr std::size_t longestLine = 255 * 4 + 2;

unsigned char held[heldSize];
std::size_t heldCount = 0;
// The file the text goes into; standard output while it is not open.
RecordFile textFile;

void makeRoom(std::size_t count) {
  if (heldCount + count > heldSize) flushTextOutput();
}

}  // namespace

std::uint16_t writeHeldOutput() {
  if (heldCount == 0) return 0;
  const std::uint32_t count = static_cast<std::uint32_t>(heldCount);
  heldCount = 0;
  if (!textFile.open) return hostOutputWrite(held, count);
  std::uint32_t written = 0;
  return hostWrite(textFile.handle, held, count, written);
}

void flushTextOutput() {
  if (std::uint16_t error = writeHeldOutput()) {
    failStep(error, textFile.open ? textFile.name : "standard output", 0,
             "cannot write the text: " + hostFailureText());
  }
}

void sendTextToFile(const std::string& name, const RecordFile& dumped) {
  // The text written over the file it is made of would destroy that file.
  std::string inUse;
  if (hostNameInUse(name, inUse) == 0 && dumped.open) {
    bool same = false;
    if (std::uint16_t error = hostSameFile(dumped.handle, inUse, same)) {
      failStep(error, inUse, 0, "cannot compare it with the data file: " + hostFailureText());
      return;
    }
    if (same) {
      failStep(errorNumber::accessDenied, inUse, 0,
               "the output file is the data file being dumped (or a link to it), and writing "
               "the text there would destroy the data");
      return;
    }
  }
  createReplacement(textFile, name, 1);
}

void finishTextOutput() {
  flushTextOutput();
  if (pendingError != 0 || !textFile.open) return;
  commitReplacement(textFile);
}

void writeTextLine(const unsigned char* chars, std::size_t count, bool utf8) {
  if (pendingError != 0) return;
  if (count > 255) count = 255;
  makeRoom(longestLine);
  if (pendingError != 0) return;
  if (utf8) {
    for (std::size_t i = 0; i < count; ++i) {
      heldCount += encodeUtf8(unicodeOfByte(chars[i]), held + heldCount);
    }
  } else {
    std::memcpy(held + heldCount, chars, count);
    heldCount += count;
  }
  held[heldCount++] = '\r';
  held[heldCount++] = '\n';
}

void writeTextLine(const char* text, bool utf8) {
  writeTextLine(reinterpret_cast<const unsigned char*>(text), std::strlen(text), utf8);
}

std::string dumpedFileName(const std::string& name) {
  std::string shown = name;
  for (char& c : shown) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) c = '?';
  }
  return shown;
}
