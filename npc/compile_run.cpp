#include "npc/compile_run.h"

#include <cstring>
#include <string>

#include "common/code_page_437.h"
#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/other_spellings.h"
#include "common/printable_text.h"
#include "common/replacement_file.h"
#include "common/utf8_text.h"
#include "common/warnings.h"
#include "host/host.h"
#include "npc/count_line.h"
#include "npc/npc_text.h"

namespace {

ShortString textOf(const char* chars) {
  ShortString text{};
  text.length = static_cast<std::uint8_t>(std::strlen(chars));
  std::memcpy(text.chars, chars, text.length);
  return text;
}

// One console line, written with its CR LF in one piece; for a UTF-8 source each character in
// its UTF-8 form. A control character of a name shows as "?", so that no name drives the
// terminal. A terminal that fails stops the run; standard error, which stands in when there is no
// terminal, only stops the table.
void printLine(NpcRun& run, const ShortString& text) {
  if (run.reading.tableGivenUp || !run.tableWanted) return;
  unsigned char bytes[4 * 255 + 2];
  std::uint32_t count = 0;
  if (run.source.utf8) {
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
  if (std::uint16_t error = run.host.consoleWrite(bytes, count)) {
    if (run.host.consoleIsStandardError()) {
      run.reading.tableGivenUp = true;
      warnUser(run, "table-not-shown", "", 0,
               ("the table cannot be shown on standard error (" + run.host.failureText() +
                "); the compile goes on without it"));
      return;
    }
    failStep(run, error, "console", 0, "cannot show the table: " + run.host.failureText());
  }
}

bool isEndLine(const ShortString& line) {
  return isEndText(line.chars, line.length);
}

// Text of the source as a message quotes it; read as UTF-8, in UTF-8 again.
std::string shown(NpcRun& run, const unsigned char* chars, std::size_t count) {
  const std::string text = printableText(chars, count);
  return run.source.utf8 ? utf8OfCodePage(text) : text;
}

std::string shown(NpcRun& run, const ShortString& text) {
  return shown(run, text.chars, text.length);
}

// The NPC being read, as the warnings name it: 'Old Marta'.
std::string npcName(NpcRun& run) {
  return std::string("'") + shown(run, run.record.name + 1, run.record.name[0]) + "'";
}

// What a warning calls a text line of the block.
enum class TextField : std::uint8_t { huhLine, keyword, answerLine };

// A line of one digit 0 to 5 and nothing else reads as a count line; read in a text role, it was
// probably meant as one.
inline bool readsAsCount(const unsigned char* stored) {
  return stored[0] == 1 && stored[1] >= '0' && stored[1] <= '5';
}

void noteDrawingCount(NpcRun& run, const CountPlace& count) {
  if (run.reading.drawingCountKnown) return;
  run.reading.drawingCount = count;
  run.reading.drawingCountKnown = true;
}

// "the line count 2 of keyword 'job' of 'Anna' on line 5"
std::string countPlaceText(NpcRun& run, const CountPlace& count) {
  std::string text = std::string("the ") + count.what + " " + std::to_string(count.count) + " of ";
  if (count.entry != nullptr) {
    text += "keyword '" + shown(run, count.entry->keyword + 1, count.entry->keyword[0]) + "' of ";
  }
  return text + npcName(run) + " on line " + std::to_string(count.line);
}

// What a problem of the block adds about its cause: empty unless a count drew lines in.
std::string drawnInCause(NpcRun& run) {
  if (!run.reading.drawingCountKnown) return std::string();
  return "; " +
         noteRelated(run, run.reading.drawingCount.line,
                     countPlaceText(run, run.reading.drawingCount) + " is probably too high");
}

bool isBlank(unsigned char c) {
  return c == ' ' || c == '\t';
}

const char* blankName(unsigned char c) {
  return c == ' ' ? "a blank" : "a tab";
}

// What a warning says of a text (a name, a keyword) that begins or ends with blanks: "starts with
// a blank, which is stored as part of the keyword ..."; empty when it does neither.
std::string edgeBlanks(const unsigned char* chars, std::uint8_t length, const char* what) {
  if (length == 0) return std::string();
  const unsigned char first = chars[0];
  const unsigned char last = chars[length - 1];
  if (!isBlank(first) && !isBlank(last)) return std::string();
  const std::string kept =
      std::string(" stored as part of the ") + what + " (blanks are never trimmed)";
  std::uint8_t blanks = 0;
  while (blanks < length && isBlank(chars[blanks])) ++blanks;
  if (blanks == length) return "holds nothing but blanks, which are" + kept;
  std::string where;
  if (!isBlank(last)) {
    where = std::string("starts with ") + blankName(first);
  } else if (!isBlank(first)) {
    where = std::string("ends with ") + blankName(last);
  } else if (first == last) {
    where = std::string("starts and ends with ") + blankName(first);
  } else {
    where = std::string("starts with ") + blankName(first) + " and ends with " + blankName(last);
  }
  return where + (isBlank(first) && isBlank(last) ? ", which are" : ", which is") + kept;
}

std::string fieldName(NpcRun& run, TextField field, int index) {
  switch (field) {
    case TextField::huhLine:
      return std::string("Huh line ") + std::to_string(index);
    case TextField::keyword:
      return std::string("keyword ") + std::to_string(index);
    case TextField::answerLine:
      return std::string("line ") + std::to_string(index) + " of keyword '" +
             shown(run, run.reading.entryBeingRead->keyword + 1,
                   run.reading.entryBeingRead->keyword[0]) +
             "'";
  }
  return std::string();
}

// The first UTF-8 character of the run is told once: true when this text holds it.
bool firstUtf8Text(NpcRun& run, const unsigned char* chars, std::size_t count) {
  // Most texts are ASCII: eight bytes at a time show that none is 128 or above.
  std::size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, chars + at, 8);
    if ((eight & 0x8080808080808080u) != 0) break;
  }
  for (; at < count; ++at) {
    if (chars[at] >= 0x80 && utf8SequenceAt(chars, count, at) != 0) {
      return firstTimeFor(run, OnceWarning::utf8Text);
    }
  }
  return false;
}

void warnAboutUtf8(NpcRun& run, const unsigned char* chars, std::size_t count,
                   const std::string& where) {
  warnUser(run, "utf8-text", run.source.name, run.source.itemLine,
           where + " holds UTF-8 text (\"" + firstUtf8Character(chars, count) +
               "\"); the game shows its texts in code page 437, where each such character shows "
               "as other characters; give --utf8 to store it in code page 437");
}

// The warnings for a block line as stored: a cut, UTF-8, a "#@" line and blanks around a
// keyword. A count that drew lines into the block before is named as their probable cause.
void warnAboutTextLine(NpcRun& run, TextField field, int index, const unsigned char* stored,
                       std::uint8_t limit, const CountPlace& count) {
  const SourceText& source = run.source;
  const std::uint8_t length = stored[0];
  const unsigned char* chars = stored + 1;
  if (startsNpcBlock(chars, length)) {
    run.reading.blockMarkInside = true;
    // An earlier count whose lines read as counts is the likelier cause than this one.
    const bool earlierCause =
        run.reading.drawingCountKnown && run.reading.drawingCount.line != count.line;
    const CountPlace& cause = earlierCause ? run.reading.drawingCount : count;
    const std::string causeText =
        noteRelated(run, cause.line, countPlaceText(run, cause) + " is probably too high");
    warnUser(run, "block-mark-in-block", source.name, source.itemLine,
             std::string(count.what) + " " + std::to_string(count.count) + " of " + npcName(run) +
                 " on line " + std::to_string(count.line) + " reads this line as " +
                 fieldName(run, field, index) + ", but it starts with \"#@\"; " +
                 (earlierCause ? causeText : std::string("the count is probably too high")));
  }
  if (source.lineLength > limit) {
    std::string text = fieldName(run, field, index) + " of " + npcName(run) + " is cut to " +
                       std::to_string(limit) + " of its " + std::to_string(source.lineLength) +
                       " characters; kept: \"" + shown(run, chars, length) + "\"";
    if (!source.utf8 && cutInsideUtf8(chars, length, source.byteAfterCut)) {
      text += "; the cut falls inside a UTF-8 character";
    }
    warnUser(run, "cut-text", source.name, source.itemLine, text + drawnInCause(run),
             FindingSpan{std::uint64_t{limit} + 1, source.lineLength + 1});
  }
  if (field == TextField::keyword) {
    const std::string blanks = edgeBlanks(chars, length, "keyword");
    if (!blanks.empty()) {
      warnUser(run, "blanks-around-keyword", source.name, source.itemLine,
               fieldName(run, field, index) + " '" + shown(run, chars, length) + "' of " +
                   npcName(run) + " " + blanks + drawnInCause(run));
    }
  }
  // Read as UTF-8, the text holds code page bytes, which are meant.
  if (!source.utf8 && source.mayHoldHighBytes && firstUtf8Text(run, chars, length)) {
    warnAboutUtf8(run, chars, length, fieldName(run, field, index) + " of " + npcName(run));
  }
}

// An "EOF" line read as a line of a block does not end the text: the missing end line is told
// with the count that drew it in.
void noteEndLine(NpcRun& run, TextField field, int index, const unsigned char* stored,
                 const CountPlace& count) {
  const CountPlace& cause = run.reading.drawingCountKnown ? run.reading.drawingCount : count;
  run.reading.endLineCause =
      RelatedPlace{cause.line, countPlaceText(run, cause) + " is probably too high"};
  run.reading.endLineDrawnIn = "; line " + std::to_string(run.source.itemLine) + ", \"" +
                               shown(run, stored + 1, stored[0]) + "\", was read as " +
                               fieldName(run, field, index) + " of " + npcName(run) + ": " +
                               run.reading.endLineCause.message;
}

// A text line of at most 3 characters: a Huh line or an answer line that reads as a count line
// was probably drawn in by its count; an "EOF" line read as text is named at the end.
void checkShortLine(NpcRun& run, TextField field, int index, const unsigned char* stored,
                    const CountPlace& count) {
  if (field != TextField::keyword && readsAsCount(stored)) noteDrawingCount(run, count);
  if (stored[0] == 3 && run.reading.endLineDrawnIn.empty() && isEndText(stored + 1, 3)) {
    noteEndLine(run, field, index, stored, count);
  }
}

// The text of a block line as stored, looked at for what warnUser would tell: most lines are
// passed at a glance.
inline void checkTextLine(NpcRun& run, TextField field, int index, const unsigned char* stored,
                          std::uint8_t limit, const CountPlace& count) {
  const SourceText& source = run.source;
  const bool startsBlock = startsNpcBlock(stored + 1, stored[0]);
  // A keyword is looked at for blanks at its edges; the other text lines may hold them freely.
  const bool blankEdge = field == TextField::keyword && stored[0] > 0 &&
                         (isBlank(stored[1]) || isBlank(stored[stored[0]]));
  if (startsBlock || blankEdge || source.lineLength > limit ||
      (!source.utf8 && source.mayHoldHighBytes)) {
    warnAboutTextLine(run, field, index, stored, limit, count);
  }
  // Only a short line can be a count line or an "EOF" line read as text.
  if (stored[0] <= 3) checkShortLine(run, field, index, stored, count);
}

// True when a count line reads as text rather than as a mistyped number: it starts with none of
// the digits, a sign, "$" or a blank.
bool readsAsText(const ShortString& line) {
  if (line.length == 0) return false;
  const unsigned char c = line.chars[0];
  return !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '$' && !isBlank(c);
}

// A count line that holds text was probably a line of the count before it, which is then too
// low; empty when there is no such count.
std::string tooLowCause(NpcRun& run) {
  if (!run.reading.countBeforeKnown || !readsAsText(run.line)) return std::string();
  run.reading.tooLowTold = true;
  return "; " + noteRelated(run, run.reading.countBefore.line,
                            countPlaceText(run, run.reading.countBefore) + " is probably too low");
}

// What a problem at the count line in the line buffer adds about its cause: the count that drew
// lines into the block before; failing that, for a line that starts with "#@", that the block
// runs on into the next NPC: drawer, when given, is the count whose lines brought this count
// line to the "#@" line (the keyword count for a keyword's line count, the Huh count for the
// keyword count). firstOfBlock: the Huh count line, behind the "#@" line itself.
std::string countLineCause(NpcRun& run, bool firstOfBlock, const CountPlace* drawer) {
  if (run.reading.drawingCountKnown) return drawnInCause(run);
  const ShortString& line = run.line;
  if (!startsNpcBlock(line.chars, line.length)) return tooLowCause(run);
  if (firstOfBlock)
    return "; the line starts with \"#@\": the counts of " + npcName(run) + " are probably missing";
  if (drawer != nullptr)
    return "; the line starts with \"#@\": " +
           noteRelated(run, drawer->line, countPlaceText(run, *drawer) + " is probably too high");
  return "; the line starts with \"#@\": a count of " + npcName(run) +
         " before it is probably too high, or a count line is missing";
}

// A count outside 0..maximum would overrun the fixed record: it ends the run with 201, and the
// message tells how the line was read when it is not a plain number, and what probably drew the
// line in.
std::uint8_t takeCount(NpcRun& run, std::int32_t value, std::int32_t maximum, const char* what,
                       bool behindTheEnd, bool firstOfBlock, const CountPlace* drawer) {
  // A block that the end of the text cuts short is completed with empty lines; the missing
  // "EOF" line is warned about at the end.
  const std::string reading = behindTheEnd ? std::string() : countLineReading(run.line, value);
  if (value < 0 || value > maximum) {
    std::string detail = std::string(what) + " " + shown(run, numberToText(value)) +
                         " is outside 0.." + std::to_string(maximum);
    if (!reading.empty()) detail += "; " + reading;
    if (!behindTheEnd) detail += countLineCause(run, firstOfBlock, drawer);
    failStep(run, errorNumber::rangeCheckError, run.source.name, run.source.itemLine, detail);
  } else if (!reading.empty()) {
    warnUser(run, "count-not-plain-number", run.source.name, run.source.itemLine,
             std::string(what) + " of " + npcName(run) + ": " + reading +
                 countLineCause(run, firstOfBlock, drawer));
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

// Reads a count line; place receives where it stood and what it gave. firstOfBlock: the Huh
// count line, the first line behind the "#@" line; drawer: the count whose lines come right
// before this one, if any (see countLineCause).
std::uint8_t readCount(NpcRun& run, std::int32_t maximum, const char* what, bool firstOfBlock,
                       CountPlace& place, const CountPlace* drawer = nullptr) {
  const bool behindTheEnd = atEndOfText(run.source);
  if (!checkIo(run, StopSite::countLineBehindTheEnd)) return 0;
  if (!checkIo(run, readLine(run.source, 255, run.line), StopSite::countLineRead)) return 0;
  place.what = what;
  place.line = run.source.itemLine;
  std::int32_t value = 0;
  if (isPlainCount(run.line, value) && value <= maximum) {
    place.count = static_cast<std::uint8_t>(value);
    return place.count;
  }
  place.count =
      takeCount(run, textToNumber(run.line), maximum, what, behindTheEnd, firstOfBlock, drawer);
  if (!checkIo(run, StopSite::countLineValue)) return 0;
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
void printSummary(NpcRun& run, const NpcRecord& record) {
  ShortString line;
  line.length = 0;
  appendPadded(line, record.name + 1, record.name[0], 17);
  appendCount(line, record.huhCount, 17);
  appendCount(line, record.keywordCount, 0);
  printLine(run, line);
}

bool isEmptyLine(const ShortString& line) {
  for (std::uint8_t i = 0; i < line.length; ++i) {
    if (!isBlank(line.chars[i])) return false;
  }
  return true;
}

// The comment lines npcdump writes behind a block: "record 4", "problem: ...".
bool isDumpComment(const ShortString& line) {
  constexpr char record[] = "record ";
  constexpr char problem[] = "problem: ";
  const std::size_t recordLength = sizeof record - 1;
  const std::size_t problemLength = sizeof problem - 1;
  if (line.length >= problemLength && std::memcmp(line.chars, problem, problemLength) == 0) {
    return true;
  }
  if (line.length <= recordLength || std::memcmp(line.chars, record, recordLength) != 0) {
    return false;
  }
  for (std::size_t i = recordLength; i < line.length; ++i) {
    if (line.chars[i] < '0' || line.chars[i] > '9') return false;
  }
  return true;
}

// The block just read ends here.
void beginTail(NpcRun& run, const CountPlace& keywordCount, const CountPlace& lastLineCount) {
  BlockTail& tail = run.reading.blockTail;
  // A block that took lines of other roles in, or one of whose counts was told as too low, leaves
  // its lines behind for that reason, which is told already.
  tail.nextIsDirect =
      !run.reading.drawingCountKnown && !run.reading.blockMarkInside && !run.reading.tooLowTold;
  tail.directLine = 0;
  // A line right behind the block was probably one of its last count's lines.
  std::string cause;
  std::uint32_t causeLine = 0;
  if (keywordCount.count > 0 && lastLineCount.count < 5) {
    cause = countPlaceText(run, lastLineCount);
    causeLine = lastLineCount.line;
  } else if (keywordCount.count < 5) {
    cause = countPlaceText(run, keywordCount);
    causeLine = keywordCount.line;
  }
  run.reading.directCause =
      cause.empty() ? RelatedPlace{} : RelatedPlace{causeLine, cause + " is probably too low"};
  tail.step = BlockTail::Step::keyword;
  tail.keywords = 0;
  std::memcpy(tail.name, run.record.name, sizeof tail.name);
  tail.countLine = keywordCount.line;
  tail.keywordCount = keywordCount.count;
  if (run.reading.drawingCountKnown) {
    // Told only with the keywords behind the block, if any: its place is noted then.
    run.reading.tailCause =
        RelatedPlace{run.reading.drawingCount.line,
                     countPlaceText(run, run.reading.drawingCount) + " is probably too high"};
  } else {
    run.reading.tailCause = RelatedPlace{};
  }
}

// A line behind the block that is neither "#@" nor "EOF".
void followTail(NpcRun& run, const ShortString& line, std::uint32_t lineNumber) {
  BlockTail& tail = run.reading.blockTail;
  if (tail.nextIsDirect) {
    tail.nextIsDirect = false;
    if (!isEmptyLine(line) && !isDumpComment(line)) {
      tail.directLine = lineNumber;
      storeShortString(tail.directText, 255, line.chars, line.length);
    }
  }
  switch (tail.step) {
    case BlockTail::Step::none:
      return;
    case BlockTail::Step::keyword:
      if (isEmptyLine(line)) {
        tail.step = tail.keywords > 0 ? BlockTail::Step::blanks : BlockTail::Step::none;
        return;
      }
      if (tail.keywords == 0) {
        storeShortString(tail.firstKeyword, 15, line.chars, line.length);
        tail.firstLine = lineNumber;
      }
      tail.step = BlockTail::Step::count;
      return;
    case BlockTail::Step::count: {
      std::int32_t value = 0;
      if (!isPlainCount(line, value) || value > 5) {
        tail.step = BlockTail::Step::none;
        return;
      }
      tail.linesLeft = static_cast<std::uint8_t>(value);
      break;
    }
    case BlockTail::Step::lines:
      --tail.linesLeft;
      break;
    case BlockTail::Step::blanks:
      if (!isEmptyLine(line)) tail.step = BlockTail::Step::none;
      return;
  }
  if (tail.linesLeft > 0) {
    tail.step = BlockTail::Step::lines;
    return;
  }
  ++tail.keywords;
  tail.lastLine = lineNumber;
  tail.step = BlockTail::Step::keyword;
}

// The lines behind the block end at a "#@" or "EOF" line, or at the end of the text.
void endTail(NpcRun& run) {
  BlockTail& tail = run.reading.blockTail;
  const bool keywordsBehind =
      (tail.step == BlockTail::Step::keyword || tail.step == BlockTail::Step::blanks) &&
      tail.keywords > 0;
  tail.step = BlockTail::Step::none;
  tail.nextIsDirect = false;
  const std::string npc = std::string("'") + shown(run, tail.name + 1, tail.name[0]) + "'";
  if (!keywordsBehind) {
    if (tail.directLine == 0) return;
    // Built piece by piece: a literal in front of a string upsets the compiler's overlap check.
    std::string text(1, '"');
    text += shown(run, tail.directText + 1, tail.directText[0]);
    text += "\" stands behind the block of ";
    text += npc;
    text += " and is not read";
    if (tail.keywords > 0 && tail.keywordCount < 5) {
      // Whole keywords followed it, up to a line that no keyword has: the keyword count is the
      // likelier cause.
      text += "; " + noteRelated(run, tail.countLine,
                                 "the keyword count " + std::to_string(tail.keywordCount) + " of " +
                                     npc + " on line " + std::to_string(tail.countLine) +
                                     " is probably too low");
    } else if (!run.reading.directCause.message.empty()) {
      text +=
          "; " + noteRelated(run, run.reading.directCause.line, run.reading.directCause.message);
    }
    const std::uint32_t line = tail.directLine;
    tail.directLine = 0;
    warnUser(run, "line-behind-block", run.source.name, line, text);
    return;
  }
  tail.directLine = 0;
  const std::string keyword =
      std::string("'") + shown(run, tail.firstKeyword + 1, tail.firstKeyword[0]) + "'";
  std::string text = "lines " + std::to_string(tail.firstLine) + " to " +
                     std::to_string(tail.lastLine) + " read as ";
  text += tail.keywords == 1 ? "keyword " + keyword + " with its lines"
                             : std::to_string(tail.keywords) + " keywords with their lines (" +
                                   keyword + " first)";
  text += ", but they stand behind the block of " + npc + " and are ignored";
  if (!run.reading.tailCause.message.empty()) {
    text += "; " + noteRelated(run, run.reading.tailCause.line, run.reading.tailCause.message);
  } else if (tail.keywordCount < 5) {
    text += "; " +
            noteRelated(run, tail.countLine,
                        "the keyword count " + std::to_string(tail.keywordCount) + " of " + npc +
                            " on line " + std::to_string(tail.countLine) + " is probably too low");
  } else {
    text += "; an NPC holds at most 5 keywords";
  }
  warnUser(run, "keywords-behind-block", run.source.name, tail.firstLine, text);
}

void readBlock(NpcRun& run) {
  SourceText& source = run.source;
  const std::uint64_t nameLength = source.lineLength - 2u;
  storeShortString(run.record.name, 15, run.line.chars + 2, run.line.length - 2u);
  if (nameLength > 15) {
    std::string text = "the name of NPC " + npcName(run) + " is cut to 15 of its " +
                       std::to_string(nameLength) + " characters";
    const int next = run.line.length > 17 ? run.line.chars[17] : source.byteAfterCut;
    if (!source.utf8 && cutInsideUtf8(run.record.name + 1, 15, next)) {
      text += "; the cut falls inside a UTF-8 character";
    }
    warnUser(run, "cut-name", source.name, source.itemLine, text,
             FindingSpan{2 + 15 + 1, source.lineLength + 1});
  }
  if (!source.utf8 && source.mayHoldHighBytes &&
      firstUtf8Text(run, run.record.name + 1, run.record.name[0])) {
    warnAboutUtf8(run, run.record.name + 1, run.record.name[0], "the name of NPC " + npcName(run));
  }
  const std::uint8_t storedLength = run.record.name[0];
  if (storedLength > 0 && (isBlank(run.record.name[1]) || isBlank(run.record.name[storedLength]))) {
    warnUser(run, "blanks-around-name", source.name, source.itemLine,
             "the name of NPC " + npcName(run) + " " +
                 edgeBlanks(run.record.name + 1, storedLength, "name"));
  }
  ++run.reading.blocksFound;
  run.reading.drawingCountKnown = false;
  run.reading.countBeforeKnown = false;
  run.reading.blockMarkInside = false;
  run.reading.tooLowTold = false;

  CountPlace huhCount{};
  run.record.huhCount = readCount(run, 3, "Huh count", true, huhCount);
  if (run.ended) return;
  for (int k = 0; k < run.record.huhCount; ++k) {
    if (!checkIo(run, readLine(source, 60, run.record.huhLines[k]), StopSite::huhLineRead)) return;
    checkTextLine(run, TextField::huhLine, k + 1, run.record.huhLines[k], 60, huhCount);
  }

  CountPlace keywordCount{};
  run.reading.countBefore = huhCount;
  run.reading.countBeforeKnown = huhCount.count < 3;
  // A "#@" line where the keyword count belongs, behind two or more Huh lines, was probably
  // reached by a Huh count too high; behind one, a missing keyword count is as likely.
  run.record.keywordCount = readCount(run, 5, "keyword count", false, keywordCount,
                                      huhCount.count >= 2 ? &huhCount : nullptr);
  if (run.ended) return;
  CountPlace lineCount{};  // of the keyword before
  // Each keyword is read into its slot, which the reset of the record left an empty entry.
  for (int j = 0; j < run.record.keywordCount; ++j) {
    KeywordEntry& entry = run.record.keywords[j];
    run.reading.entryBeingRead = &entry;
    if (!checkIo(run, readLine(source, 15, entry.keyword), StopSite::keywordRead)) return;
    // A keyword that reads as a count line was probably a line count, and the keyword meant for
    // it drawn in as an answer line of the keyword before. An empty keyword is probably the empty
    // line behind the block, drawn in by the keyword count.
    if (j > 0 && lineCount.count > 0 && readsAsCount(entry.keyword))
      noteDrawingCount(run, lineCount);
    if (entry.keyword[0] == 0) noteDrawingCount(run, keywordCount);
    checkTextLine(run, TextField::keyword, j + 1, entry.keyword, 15, keywordCount);
    // The line count of the keyword before, too low, leaves its last line to be read as this
    // keyword and the keyword as this line count.
    run.reading.countBefore = lineCount;
    run.reading.countBeforeKnown = j > 0 && lineCount.count < 5;
    lineCount = CountPlace{};
    // Likewise a "#@" line where the line count of a second or later keyword belongs was
    // probably reached by a keyword count too high; for the first keyword, a missing line count
    // is as likely.
    entry.lineCount =
        readCount(run, 5, "line count", false, lineCount, j >= 1 ? &keywordCount : nullptr);
    if (run.ended) return;
    lineCount.entry = &entry;
    for (int i = 0; i < entry.lineCount; ++i) {
      if (!checkIo(run, readLine(source, 75, entry.lines[i]), StopSite::answerLineRead)) return;
      checkTextLine(run, TextField::answerLine, i + 1, entry.lines[i], 75, lineCount);
    }
  }

  if (run.tableWanted) printSummary(run, run.record);
  if (!checkIo(run, StopSite::npcSummaryShown)) return;

  const std::int64_t n = recordCount(run, run.data);
  if (!checkIo(run, StopSite::npcRecordCount)) return;
  if (!checkIo(run, seekTo(run, run.data, n), StopSite::npcRecordSeek)) return;
  if (!checkIo(run, writeNext(run, run.data, &run.record), StopSite::npcRecordWrite)) return;
  run.reading.countBeforeKnown = false;
  beginTail(run, keywordCount, lineCount);
}

// A text without an NPC block would replace the records of npc.dat with nothing, as a failed
// dump or an emptied file does: unless that is asked for, npc.dat stays as it is.
void refuseEmptyRebuild(NpcRun& run) {
  if (run.allowEmpty) return;
  const std::int64_t records = wholeRecordsIn(run, npcDataName, npcRecordSize);
  if (!checkIo(run, StopSite::npcDataRecordsCounted)) return;
  if (records == 0) return;
  refusalStop(run, emptyTextStatus,
              run.source.name + " holds no NPC block (a line starting with \"#@\"); " +
                  run.data.name + " (" + std::to_string(records) +
                  (records == 1 ? " NPC" : " NPCs") +
                  ") was left as it was; give --allow-empty to write an empty " + run.data.name);
}

}  // namespace

void compileNpcText(NpcRun& run) {
  // What a stop leaves of npc.dat, told by the line a break or a signal writes on standard error;
  // from the creation of the new file on, the note names the file as the letter-case rule finds
  // it ("NPC.DAT").
  run.host.setStopCleanup(nullptr, "npc.dat was left as it was");
  // The source is opened first, so a run without one leaves an existing npc.dat as it was.
  if (!checkIo(run,
               openText(run, run.source,
                        run.sourceName.empty() ? std::string(npcSourceName) : run.sourceName),
               StopSite::npcSourceOpen))
    return;
  // Records written over the source would destroy it: npc.dat must be another file.
  if (isFileOfText(run.source, npcDataName)) {
    failStep(run, errorNumber::accessDenied, npcDataName, 0,
             "npc.dat is npc.txt itself (a link to it), and writing it would destroy the source");
  }
  if (!checkIo(run, StopSite::npcDataIsSource)) return;
  if (std::uint16_t error = warnOtherSpellings(run, npcDataName, 0, "rebuilt")) {
    failStep(run, error, npcDataName, 0, run.host.failureText());
  }
  if (!checkIo(run, StopSite::npcDataSpelling)) return;
  // The records go into a new file, which takes npc.dat's place only when the run ends well.
  if (!checkIo(run, createReplacement(run, run.data, npcDataName, npcRecordSize),
               StopSite::npcDataCreate))
    return;
  run.endFlag = false;

  printLine(run, textOf("NPC Name        #Huh?          #Words"));
  if (!checkIo(run, StopSite::npcTableHeading)) return;
  printLine(run, textOf("-------------------------------------"));
  if (!checkIo(run, StopSite::npcTableRule)) return;

  do {
    resetRecord(run.record);
    if (atEndOfText(run.source)) {
      if (!checkIo(run, StopSite::npcTextEnd)) return;
      endTail(run);
      if (!run.reading.endLineDrawnIn.empty()) run.related.push_back(run.reading.endLineCause);
      // A Ctrl-Z ends the text as on DOS; what stands behind it is lost to the compile.
      const std::string ctrlZ = ctrlZEndText(run.source, true);
      if (!ctrlZ.empty()) {
        warnUser(run, "ctrl-z-end", run.source.name, run.source.ctrlZLine,
                 ctrlZ + run.reading.endLineDrawnIn);
      } else {
        warnUser(run, "missing-eof", run.source.name, run.source.line,
                 "the text ends without an \"EOF\" line" + run.reading.endLineDrawnIn);
      }
      run.endFlag = true;
      continue;
    }
    if (!checkIo(run, readLine(run.source, 255, run.line), StopSite::npcLineRead)) return;
    if (isEndLine(run.line)) {
      endTail(run);
      run.endFlag = true;
    } else if (startsNpcBlock(run.line.chars, run.line.length)) {
      endTail(run);
      readBlock(run);
      if (run.ended) return;
    } else if (run.reading.blockTail.step != BlockTail::Step::none) {
      followTail(run, run.line, run.source.itemLine);
    }
  } while (!run.endFlag);
  if (run.reading.blocksFound == 0) {
    refuseEmptyRebuild(run);
    if (run.ended) return;
    warnUser(
        run, "no-npc-block", run.source.name, run.source.itemLine,
        "no NPC block (a line starting with \"#@\") was found; " + run.data.name + " holds no NPC");
  }

  if (!checkIo(run, closeText(run.source), StopSite::npcSourceClose)) return;
  if (!checkIo(run, commitReplacement(run, run.data), StopSite::npcDataCommit)) return;
  programEnd(run);
}
