#include "npc/compile_run.h"

#include <cstring>
#include <string>

#include "common/code_page_437.h"
#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/printable_text.h"
#include "common/replacement_file.h"
#include "common/utf8_text.h"
#include "common/warnings.h"
#include "host/host.h"
#include "npc/count_line.h"
#include "npc/npc_text.h"

NpcRun npcRun;

namespace {

// NPC blocks begun in this run.
std::uint32_t npcBlocksFound = 0;

ShortString textOf(const char* chars) {
  ShortString text{};
  text.length = static_cast<std::uint8_t>(std::strlen(chars));
  std::memcpy(text.chars, chars, text.length);
  return text;
}

// The keyword slot being read, which the warnings about its lines name.
const KeywordEntry* entryBeingRead = nullptr;

// Set once the table could not be written to standard error: the rest of it is not shown.
bool tableGivenUp = false;

// One console line, written with its CR LF in one piece; for a UTF-8 source each character in
// its UTF-8 form. A control character of a name shows as "?", so that no name drives the
// terminal. A terminal that fails stops the run; standard error, which stands in when there is no
// terminal, only stops the table.
void printLine(const ShortString& text) {
  if (tableGivenUp) return;
  unsigned char bytes[4 * 255 + 2];
  std::uint32_t count = 0;
  if (npcRun.source.utf8) {
    for (std::uint8_t i = 0; i < text.length; ++i) {
      count += static_cast<std::uint32_t>(encodeUtf8(unicodeOfByte(text.chars[i]), bytes + count));
    }
  } else {
    std::memcpy(bytes, text.chars, text.length);
    count = text.length;
  }
  maskControls(bytes, count);
  bytes[count++] = '\r';
  bytes[count++] = '\n';
  if (std::uint16_t error = hostConsoleWrite(bytes, count)) {
    if (hostConsoleIsStandardError()) {
      tableGivenUp = true;
      warnUser("", 0,
               ("the table cannot be shown on standard error (" + hostFailureText() +
                "); the compile goes on without it"));
      return;
    }
    failStep(error, "console", 0, "cannot show the table: " + hostFailureText());
  }
}

bool isEndLine(const ShortString& line) {
  return line.length == 3 && upperByte(line.chars[0]) == 'E' && upperByte(line.chars[1]) == 'O' &&
         upperByte(line.chars[2]) == 'F';
}

// Text of the source as a message quotes it; read as UTF-8, in UTF-8 again.
std::string shown(const unsigned char* chars, std::size_t count) {
  const std::string text = printableText(chars, count);
  return npcRun.source.utf8 ? utf8OfCodePage(text) : text;
}

std::string shown(const ShortString& text) {
  return shown(text.chars, text.length);
}

// The NPC being read, as the warnings name it: 'Old Marta'.
std::string npcName() {
  return std::string("'") + shown(npcRun.record.name + 1, npcRun.record.name[0]) + "'";
}

// What a warning calls a text line of the block.
enum class TextField : std::uint8_t { huhLine, keyword, answerLine };

// Where the count that made a line be read stands, for the warning about a "#@" line in a block.
struct CountPlace {
  const char* what;  // "Huh count"
  std::uint32_t line;
  std::uint8_t count;
};

std::string fieldName(TextField field, int index) {
  switch (field) {
    case TextField::huhLine:
      return std::string("Huh line ") + std::to_string(index);
    case TextField::keyword:
      return std::string("keyword ") + std::to_string(index);
    case TextField::answerLine:
      return std::string("line ") + std::to_string(index) + " of keyword '" +
             shown(entryBeingRead->keyword + 1, entryBeingRead->keyword[0]) + "'";
  }
  return std::string();
}

// The first UTF-8 character of the run is told once: true when this text holds it.
bool firstUtf8Text(const unsigned char* chars, std::size_t count) {
  // Most texts are ASCII: eight bytes at a time show that none is 128 or above.
  std::size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, chars + at, 8);
    if ((eight & 0x8080808080808080u) != 0) break;
  }
  for (; at < count; ++at) {
    if (chars[at] >= 0x80 && utf8SequenceAt(chars, count, at) != 0) {
      return firstTimeFor(OnceWarning::utf8Text);
    }
  }
  return false;
}

void warnAboutUtf8(const unsigned char* chars, std::size_t count, const std::string& where) {
  warnUser(npcRun.source.name, npcRun.source.itemLine,
           where + " holds UTF-8 text (\"" + firstUtf8Character(chars, count) +
               "\"); the game shows its texts in code page 437, where each such character shows "
               "as other characters");
}

// The warnings for a block line as stored: a cut, UTF-8 and a "#@" line.
void warnAboutTextLine(TextField field, int index, const unsigned char* stored, std::uint8_t limit,
                       const CountPlace& count) {
  const SourceText& source = npcRun.source;
  const std::uint8_t length = stored[0];
  const unsigned char* chars = stored + 1;
  if (length >= 2 && chars[0] == '#' && chars[1] == '@') {
    warnUser(source.name, source.itemLine,
             std::string(count.what) + " " + std::to_string(count.count) + " of " + npcName() +
                 " on line " + std::to_string(count.line) + " reads this line as " +
                 fieldName(field, index) +
                 ", but it starts with \"#@\"; the count is probably too high");
  }
  if (source.lineLength > limit) {
    std::string text = fieldName(field, index) + " of " + npcName() + " is cut to " +
                       std::to_string(limit) + " of its " + std::to_string(source.lineLength) +
                       " characters; kept: \"" + shown(chars, length) + "\"";
    if (!source.utf8 && cutInsideUtf8(chars, length, source.byteAfterCut)) {
      text += "; the cut falls inside a UTF-8 character";
    }
    warnUser(source.name, source.itemLine, text);
  }
  // Read as UTF-8, the text holds code page bytes, which are meant.
  if (!source.utf8 && source.mayHoldHighBytes && firstUtf8Text(chars, length)) {
    warnAboutUtf8(chars, length, fieldName(field, index) + " of " + npcName());
  }
}

// The text of a block line as stored, looked at for what warnUser would tell: most lines are
// passed at a glance.
inline void checkTextLine(TextField field, int index, const unsigned char* stored,
                          std::uint8_t limit, const CountPlace& count) {
  const SourceText& source = npcRun.source;
  const bool startsBlock = stored[0] >= 2 && stored[1] == '#' && stored[2] == '@';
  if (startsBlock || source.lineLength > limit || (!source.utf8 && source.mayHoldHighBytes)) {
    warnAboutTextLine(field, index, stored, limit, count);
  }
}

// A count outside 0..maximum would overrun the fixed record: it ends the run with 201, and the
// message tells how the line was read when it is not a plain number.
std::uint8_t takeCount(std::int32_t value, std::int32_t maximum, const char* what,
                       bool behindTheEnd) {
  NpcRun& run = npcRun;
  // A block that the end of the text cuts short is completed with empty lines; the missing
  // "EOF" line is warned about at the end.
  const std::string reading = behindTheEnd ? std::string() : countLineReading(run.line, value);
  if (value < 0 || value > maximum) {
    std::string detail = std::string(what) + " " + shown(numberToText(value)) + " is outside 0.." +
                         std::to_string(maximum);
    if (!reading.empty()) detail += "; " + reading;
    failStep(errorNumber::rangeCheckError, run.source.name, run.source.itemLine, detail);
  } else if (!reading.empty()) {
    warnUser(run.source.name, run.source.itemLine,
             std::string(what) + " of " + npcName() + ": " + reading);
  }
  return static_cast<std::uint8_t>(value & 0xFF);
}

// A count line of one to four digits 0 to 9, as nearly every one is, reads as the decimal
// number it shows and needs no words.
bool isPlainCount(const ShortString& line, std::int32_t& value) {
  if (line.length == 0 || line.length > 4) return false;
  value = 0;
  for (std::uint8_t i = 0; i < line.length; ++i) {
    const unsigned char c = line.chars[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Reads a count line; place receives where it stood and what it gave.
std::uint8_t readCount(std::int32_t maximum, const char* what, CountPlace& place) {
  NpcRun& run = npcRun;
  const bool behindTheEnd = atEndOfText(run.source);
  checkIo();
  readLine(run.source, 255, run.line);
  checkIo();
  place.what = what;
  place.line = run.source.itemLine;
  std::int32_t value = 0;
  if (isPlainCount(run.line, value) && value <= maximum) {
    place.count = static_cast<std::uint8_t>(value);
    return place.count;
  }
  place.count = takeCount(textToNumber(run.line), maximum, what, behindTheEnd);
  checkIo();
  return place.count;
}

// Appends the characters, then blanks up to width characters in all.
void appendPadded(ShortString& line, const unsigned char* chars, std::uint8_t count,
                  std::uint8_t width) {
  std::memcpy(line.chars + line.length, chars, count);
  line.length = static_cast<std::uint8_t>(line.length + count);
  for (std::uint8_t i = count; i < width; ++i) line.chars[line.length++] = ' ';
}

void appendCount(ShortString& line, std::uint8_t count, std::uint8_t width) {
  unsigned char digits[3];
  std::uint8_t length = 0;
  if (count >= 100) digits[length++] = static_cast<unsigned char>('0' + count / 100);
  if (count >= 10) digits[length++] = static_cast<unsigned char>('0' + count / 10 % 10);
  digits[length++] = static_cast<unsigned char>('0' + count % 10);
  appendPadded(line, digits, length, width);
}

// The table line of an NPC: its name and its Huh count, each padded to 17 characters, and its
// keyword count.
void printSummary(const NpcRecord& record) {
  ShortString line;
  line.length = 0;
  appendPadded(line, record.name + 1, record.name[0], 17);
  appendCount(line, record.huhCount, 17);
  appendCount(line, record.keywordCount, 0);
  printLine(line);
}

void readBlock() {
  NpcRun& run = npcRun;
  SourceText& source = run.source;
  const std::uint64_t nameLength = source.lineLength - 2u;
  storeShortString(run.record.name, 15, run.line.chars + 2, run.line.length - 2u);
  if (nameLength > 15) {
    std::string text = "the name of NPC " + npcName() + " is cut to 15 of its " +
                       std::to_string(nameLength) + " characters";
    const int next = run.line.length > 17 ? run.line.chars[17] : source.byteAfterCut;
    if (!source.utf8 && cutInsideUtf8(run.record.name + 1, 15, next)) {
      text += "; the cut falls inside a UTF-8 character";
    }
    warnUser(source.name, source.itemLine, text);
  }
  if (!source.utf8 && source.mayHoldHighBytes &&
      firstUtf8Text(run.record.name + 1, run.record.name[0])) {
    warnAboutUtf8(run.record.name + 1, run.record.name[0], "the name of NPC " + npcName());
  }
  ++npcBlocksFound;

  CountPlace huhCount{};
  run.record.huhCount = readCount(3, "Huh count", huhCount);
  for (int k = 0; k < run.record.huhCount; ++k) {
    readLine(source, 60, run.record.huhLines[k]);
    checkIo();
    checkTextLine(TextField::huhLine, k + 1, run.record.huhLines[k], 60, huhCount);
  }

  CountPlace keywordCount{};
  run.record.keywordCount = readCount(5, "keyword count", keywordCount);
  // Each keyword is read into its slot, which the reset of the record left an empty entry.
  for (int j = 0; j < run.record.keywordCount; ++j) {
    KeywordEntry& entry = run.record.keywords[j];
    entryBeingRead = &entry;
    readLine(source, 15, entry.keyword);
    checkIo();
    checkTextLine(TextField::keyword, j + 1, entry.keyword, 15, keywordCount);
    CountPlace lineCount{};
    entry.lineCount = readCount(5, "line count", lineCount);
    for (int i = 0; i < entry.lineCount; ++i) {
      readLine(source, 75, entry.lines[i]);
      checkIo();
      checkTextLine(TextField::answerLine, i + 1, entry.lines[i], 75, lineCount);
    }
  }

  printSummary(run.record);
  checkIo();

  const std::int64_t n = recordCount(run.data);
  checkIo();
  seekTo(run.data, n);
  checkIo();
  writeNext(run.data, &run.record);
  checkIo();
}

}  // namespace

void compileNpcText() {
  NpcRun& run = npcRun;
  // What a stop leaves of npc.dat, told by the line a break or a signal writes on standard error;
  // from the creation of the new file on, the note names the file as the letter-case rule finds
  // it ("NPC.DAT").
  hostSetStopCleanup(nullptr, "npc.dat was left as it was");
  // The source is opened first, so a run without one leaves an existing npc.dat as it was.
  npcBlocksFound = 0;
  openText(run.source, npcSourceName);
  checkIo();
  // Records written over the source would destroy it: npc.dat must be another file.
  if (isFileOfText(run.source, npcDataName)) {
    failStep(errorNumber::accessDenied, npcDataName, 0,
             "npc.dat is npc.txt itself (a link to it), and writing it would destroy the source");
  }
  checkIo();
  // The records go into a new file, which takes npc.dat's place only when the run ends well.
  createReplacement(run.data, npcDataName, npcRecordSize);
  checkIo();
  run.endFlag = false;

  printLine(textOf("NPC Name        #Huh?          #Words"));
  checkIo();
  printLine(textOf("-------------------------------------"));
  checkIo();

  do {
    resetRecord(run.record);
    if (atEndOfText(run.source)) {
      checkIo();
      warnUser(run.source.name, run.source.line, "the text ends without an \"EOF\" line");
      run.endFlag = true;
      continue;
    }
    readLine(run.source, 255, run.line);
    checkIo();
    if (isEndLine(run.line)) {
      run.endFlag = true;
    } else if (run.line.length >= 2 && run.line.chars[0] == '#' && run.line.chars[1] == '@') {
      readBlock();
    }
  } while (!run.endFlag);
  if (npcBlocksFound == 0) {
    warnUser(
        run.source.name, run.source.itemLine,
        "no NPC block (a line starting with \"#@\") was found; " + run.data.name + " holds no NPC");
  }

  closeText(run.source);
  checkIo();
  commitReplacement(run.data);
  checkIo();
}
