#include "common/source_text.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "common/code_page_437.h"
#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/number_token.h"
#include "common/other_spellings.h"
#include "common/printable_text.h"
#include "common/run.h"
#include "common/warnings.h"

namespace {

constexpr unsigned char cr = 13;
constexpr unsigned char lf = 10;
constexpr unsigned char ctrlZ = 26;
constexpr std::uint32_t tokenMaximum = numberTokenMaximum;

void failRead(SourceText& text, std::uint16_t number) {
  failStep(*text.run, number, text.name, text.line,
           "cannot read the text: " + text.run->host.failureText());
  text.ended = true;
}

// Takes the next filling of the buffer; false at the end of the file or after a failed read.
bool refill(SourceText& text) {
  std::uint32_t got = 0;
  if (std::uint16_t error = text.run->host.read(text.handle, text.buffer, sourceBufferSize, got)) {
    failRead(text, error);
    return false;
  }
  text.fill = got;
  text.next = 0;
  return got > 0;
}

// The byte at the read position, or -1 at the end of the text.
int peekByte(SourceText& text) {
  if (text.ended) return -1;
  if (text.next == text.fill && !refill(text)) {
    text.ended = true;
    return -1;
  }
  unsigned char byte = text.buffer[text.next];
  if (byte == ctrlZ) {
    text.ended = true;
    text.endedAtCtrlZ = true;
    text.ctrlZLine = text.line;
    text.ctrlZColumn = text.column + 1;
    return -1;
  }
  return byte;
}

constexpr std::uint64_t ones = 0x0101010101010101u;
constexpr std::uint64_t highs = 0x8080808080808080u;

// The index of the first byte of a word (as it stood in memory) whose flag bit is set, and a mask
// of the bytes before it.
std::uint32_t firstFlaggedByte(std::uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::uint32_t>(std::countr_zero(flags)) / 8;
  } else {
    return static_cast<std::uint32_t>(std::countl_zero(flags)) / 8;
  }
}

std::uint64_t bytesBefore(std::uint32_t index) {
  if (index == 0) return 0;
  if constexpr (std::endian::native == std::endian::little) {
    return ~std::uint64_t{0} >> (64 - 8 * index);
  } else {
    return ~std::uint64_t{0} << (64 - 8 * index);
  }
}

// How many of the count bytes at from are none of CR, LF and Ctrl-Z: bytes that a line takes as
// they are. high receives the high bits of those bytes, so it is 0 when all are below 128.
//
// The three are control bytes (below 27), which text seldom holds otherwise. Eight bytes at a
// time are looked at: a byte below 27 is one that borrows in the bytewise x - 27 and did not have
// its high bit set before. A borrow runs only upwards, so the lowest byte flagged is the first
// control byte of the word.
std::uint32_t plainRun(const unsigned char* from, std::uint32_t count, std::uint64_t& high) {
  std::uint64_t seen = 0;
  std::uint32_t n = 0;
  while (n + 8 <= count) {
    std::uint64_t eight;
    std::memcpy(&eight, from + n, 8);
    const std::uint64_t controls = (eight - ones * 27) & ~eight & highs;
    if (controls == 0) {
      seen |= eight;
      n += 8;
      continue;
    }
    const std::uint32_t first = firstFlaggedByte(controls);
    seen |= eight & bytesBefore(first);
    n += first;
    const unsigned char byte = from[n];
    if (byte == cr || byte == lf || byte == ctrlZ) {
      high = seen & highs;
      return n;
    }
    ++n;  // another control byte, a tab say, which a line takes
  }
  for (; n < count; ++n) {
    const unsigned char byte = from[n];
    if (byte == cr || byte == lf || byte == ctrlZ) break;
    seen |= byte;
  }
  high = seen & highs;
  return n;
}

// How many bytes from the read position, at most limit, are held in the buffer and are none of
// CR, LF and Ctrl-Z.
std::uint32_t plainBytesHeld(const SourceText& text, std::uint32_t limit) {
  if (text.ended) return 0;
  const std::uint32_t held = text.fill - text.next;
  std::uint64_t high = 0;
  return plainRun(text.buffer + text.next, held < limit ? held : limit, high);
}

// Copies count bytes, a line's worth, eight at a time, the last eight ending at count: a short
// copy without the start-up cost of a string instruction.
void copyLine(unsigned char* to, const unsigned char* from, std::uint32_t count) {
  if (count < 8) {
    for (std::uint32_t i = 0; i < count; ++i) to[i] = from[i];
    return;
  }
  std::uint64_t eight;
  for (std::uint32_t i = 0; i + 8 < count; i += 8) {
    std::memcpy(&eight, from + i, 8);
    std::memcpy(to + i, &eight, 8);
  }
  std::memcpy(&eight, from + count - 8, 8);
  std::memcpy(to + count - 8, &eight, 8);
}

// readLine of a single-byte text in the common case: the whole line and the end that follows it
// are held in the buffer, and the end is one the text's rule takes without a warning. False, with
// nothing moved, for every other case, which the byte-by-byte way handles.
bool takeHeldLine(SourceText& text, std::uint8_t maxLength, unsigned char* field) {
  if (text.ended) return false;
  const unsigned char* from = text.buffer + text.next;
  const std::uint32_t held = text.fill - text.next;
  std::uint64_t high = 0;
  const std::uint32_t length = plainRun(from, held, high);
  if (length == held) return false;
  std::uint32_t endLength = 1;
  if (from[length] == cr) {
    if (length + 1 == held) return false;  // whether an LF follows is not known yet
    if (from[length + 1] == lf) {
      endLength = 2;
    } else if (text.lineEnds == LineEnds::lf) {
      return false;  // a CR alone in an LF text, which is warned about
    }
    if (text.lineEnds == LineEnds::undecided) text.lineEnds = LineEnds::cr;
  } else if (from[length] == lf) {
    if (text.lineEnds == LineEnds::cr) return false;  // a character of the line in a CR text
    text.lineEnds = LineEnds::lf;
  } else {
    return false;  // Ctrl-Z
  }
  const std::uint32_t kept = length < maxLength ? length : maxLength;
  copyLine(field + 1, from, kept);
  field[0] = static_cast<unsigned char>(kept);
  text.lineLength = length;
  text.byteAfterCut = length > maxLength ? from[maxLength] : -1;
  text.mayHoldHighBytes = high != 0;
  text.next += length + endLength;
  ++text.line;
  text.column = 0;
  return true;
}

// Warns once of a line end of the other kind than the text's own.
void warnMixed(SourceText& text, const char* what) {
  if (text.mixWarned) return;
  text.mixWarned = true;
  warnUser(*text.run, "mixed-line-ends", text.name, text.line, what);
}

// True when byte ends a line under the rule ends, which the first CR or LF decides. An LF alone
// in a CR text is a character; CR LF ends a line as CR does, its LF taken with it.
bool endsLineUnder(LineEnds& ends, int byte) {
  if (byte != cr && byte != lf) return false;
  if (ends == LineEnds::undecided) ends = byte == cr ? LineEnds::cr : LineEnds::lf;
  return byte == cr || ends == LineEnds::lf;
}

// True when byte, at the read position, ends the line under the text's rule; a lone LF in a CR
// text is a character (with its warning).
bool endsLine(SourceText& text, int byte) {
  if (endsLineUnder(text.lineEnds, byte)) return true;
  if (byte == lf) {
    warnMixed(text,
              "a line holds an LF alone: the text mixes line ends; its first line end is CR, so "
              "the LF is read as a character of the line");
  }
  return false;
}

// Moves over the line end at the read position (CR, CR LF or LF).
void passLineEnd(SourceText& text, int byte) {
  ++text.next;
  if (byte == cr) {
    if (peekByte(text) == lf) {
      ++text.next;
    } else if (text.lineEnds == LineEnds::lf) {
      warnMixed(text,
                "the line ends with CR alone: the text mixes line ends; its first line end is "
                "LF, so the CR ends the line as well");
    }
  }
  ++text.line;
  text.column = 0;
}

bool usableAfterAll(SourceText& text) {
  if (!text.open) {
    failStep(*text.run, errorNumber::fileNotOpenForInput, text.name, 0,
             "the source text is not open");
    return false;
  }
  return text.run->pendingError == 0;
}

// True when the text may be read: it is open and no step has failed.
inline bool usable(SourceText& text) {
  return (text.open && text.run->pendingError == 0) || usableAfterAll(text);
}

std::string hexBytes(const unsigned char* bytes, std::size_t count) {
  std::string shown;
  for (std::size_t i = 0; i < count; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    if (i > 0) shown += ' ';
    shown += hex;
  }
  return shown;
}

// Takes the character at the position of a UTF-8 text, whose first byte lead (128 or above) has
// been looked at. False, with 106 recorded, when the bytes are not UTF-8.
bool takeUtf8(SourceText& text, int lead, char32_t& c) {
  unsigned char bytes[4];
  std::size_t count = 0;
  bytes[count++] = static_cast<unsigned char>(lead);
  ++text.next;
  const std::size_t wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  while (count < wanted) {
    int byte = peekByte(text);
    if (byte < 0x80 || byte > 0xBF) break;
    bytes[count++] = static_cast<unsigned char>(byte);
    ++text.next;
  }
  if (text.run->pendingError != 0) return false;
  ++text.column;
  if (decodeUtf8(bytes, count, c) == count) return true;
  failStep(*text.run, errorNumber::invalidNumericFormat, text.name, text.line,
           "character " + std::to_string(text.column) + " of the line is not UTF-8: bytes " +
               hexBytes(bytes, count),
           FindingSpan{text.column, text.column + 1});
  return false;
}

// The code page byte of character c of a UTF-8 text; false, with 106 recorded, when it has none.
bool storedByte(SourceText& text, char32_t c, unsigned char& byte) {
  if (byteOfUnicode(c, byte)) return true;
  unsigned char utf8[4];
  std::size_t length = encodeUtf8(c, utf8);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  // A control character is named by its number alone: shown, it would act on the terminal.
  const std::string quoted =
      isHiddenControl(c) ? std::string()
                         : " \"" + std::string(reinterpret_cast<const char*>(utf8), length) + "\"";
  failStep(*text.run, errorNumber::invalidNumericFormat, text.name, text.line,
           "character " + std::to_string(text.column) + " of the line, " + code + quoted +
               ", has no byte in code page 437",
           FindingSpan{text.column, text.column + 1});
  return false;
}

// readLine of a UTF-8 text: up to maxLength characters, each stored as its code page byte.
void readUtf8Line(SourceText& text, std::uint8_t maxLength, unsigned char* field) {
  std::uint8_t count = 0;
  while (count < maxLength) {
    int byte = peekByte(text);
    if (byte < 0 || endsLine(text, byte)) break;
    char32_t c = static_cast<char32_t>(byte);
    if (byte < 0x80) {
      ++text.next;
      ++text.column;
    } else if (!takeUtf8(text, byte, c)) {
      break;
    }
    unsigned char stored = 0;
    if (!storedByte(text, c, stored)) break;
    field[1 + count++] = stored;
  }
  field[0] = count;
}

// The first bytes of the text say how it was saved: a UTF-8 byte-order mark is passed over as
// though it were not there, before any line end is looked at; UTF-16 cannot be read as lines of
// single bytes, whether it starts with its mark (FF FE or FE FF) or with two characters of
// ASCII (a NUL and another byte, twice, in the same order). Reads until four bytes are held or
// the text ends, so a pipe that hands over its first bytes one at a time is judged as a file is.
bool startsAsUtf16(const unsigned char* start, std::uint32_t held) {
  if (held >= 2 &&
      ((start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF))) {
    return true;
  }
  if (held < 4) return false;
  const bool bigEndian = start[0] == 0 && start[1] != 0 && start[2] == 0 && start[3] != 0;
  const bool littleEndian = start[0] != 0 && start[1] == 0 && start[2] != 0 && start[3] == 0;
  return bigEndian || littleEndian;
}

bool startsWithByteOrderMark(const unsigned char* start, std::uint32_t held) {
  return held >= 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF;
}

void checkStartOfText(SourceText& text) {
  while (text.fill < 4) {
    std::uint32_t got = 0;
    if (std::uint16_t error = text.run->host.read(text.handle, text.buffer + text.fill,
                                                  sourceBufferSize - text.fill, got)) {
      failRead(text, error);
      return;
    }
    if (got == 0) break;
    text.fill += got;
  }
  const unsigned char* start = text.buffer;
  const std::uint32_t held = text.fill;
  if (startsAsUtf16(start, held)) {
    failStep(*text.run, errorNumber::invalidNumericFormat, std::string(), 0,
             text.name + " is UTF-16 text; save it as " +
                 (text.utf8 ? "UTF-8" : "plain text (code page 437 or ASCII)"));
    text.ended = true;
    return;
  }
  if (startsWithByteOrderMark(start, held)) {
    text.next = 3;
    warnUser(*text.run, "byte-order-mark", text.name, 1,
             "the text starts with a UTF-8 byte-order mark; it is skipped");
  }
}

// readLine the byte-by-byte way, from its first byte: a line that runs over the end of the
// buffer, a line end that needs a look further or a warning, a UTF-8 text.
[[gnu::noinline]] void readLineByBytes(SourceText& text, std::uint8_t maxLength,
                                       unsigned char* field) {
  if (text.utf8) {
    readUtf8Line(text, maxLength, field);
    // The rest of a line cut at maxLength is measured in characters, and must be UTF-8 too.
    text.lineLength = field[0];
    for (int byte = peekByte(text);
         byte >= 0 && text.run->pendingError == 0 && !endsLine(text, byte); byte = peekByte(text)) {
      if (text.byteAfterCut < 0) text.byteAfterCut = byte;
      ++text.lineLength;
      char32_t c = 0;
      if (byte < 0x80) {
        ++text.next;
        ++text.column;
      } else if (!takeUtf8(text, byte, c)) {
        break;
      }
    }
    testedBelow(skipLine(text));  // readLine gives what it leaves
    return;
  }
  std::uint8_t count = 0;
  while (count < maxLength) {
    // The ordinary bytes held in the buffer are taken in one go; a line end, a Ctrl-Z and the
    // end of the buffer take the byte-by-byte way.
    const std::uint32_t plain = plainBytesHeld(text, maxLength - count);
    if (plain > 0) {
      std::memcpy(field + 1 + count, text.buffer + text.next, plain);
      count = static_cast<std::uint8_t>(count + plain);
      text.next += plain;
      text.column += plain;
      continue;
    }
    int byte = peekByte(text);
    if (byte < 0 || endsLine(text, byte)) break;
    field[1 + count++] = static_cast<unsigned char>(byte);
    ++text.next;
    ++text.column;
  }
  field[0] = count;
  // The rest of a line cut at maxLength is measured on the way to its end.
  text.lineLength = count;
  for (;;) {
    const std::uint32_t plain = plainBytesHeld(text, sourceBufferSize);
    if (plain > 0) {
      if (text.byteAfterCut < 0) text.byteAfterCut = text.buffer[text.next];
      text.lineLength += plain;
      text.next += plain;
      text.column += plain;
      continue;
    }
    const int byte = peekByte(text);
    if (byte < 0) return;
    if (endsLine(text, byte)) {
      passLineEnd(text, byte);
      return;
    }
    if (text.byteAfterCut < 0) text.byteAfterCut = byte;
    ++text.lineLength;
    ++text.next;
    ++text.column;
  }
}

}  // namespace

Step openText(Run& run, SourceText& text, const std::string& name) {
  text.run = &run;
  run.text = &text;
  if (text.open) {
    text.run->host.close(text.handle);
    text.open = false;
  }
  const std::uint16_t lookError = text.run->host.nameInUse(name, text.name);
  text.fill = 0;
  text.next = 0;
  text.line = 1;
  text.itemLine = 1;
  text.lineRead = 0;
  text.column = 0;
  text.ended = false;
  text.endedAtCtrlZ = false;
  text.lineEnds = LineEnds::undecided;
  text.mixWarned = false;
  text.lineLength = 0;
  text.byteAfterCut = -1;
  text.mayHoldHighBytes = true;
  text.tokenCut = false;
  if (lookError != 0) {
    failStep(*text.run, lookError, name, 0,
             "cannot open the text: " + text.run->host.failureText());
    return stepOf(run);
  }
  HostHandle handle = noHostHandle;
  if (std::uint16_t error = text.run->host.openText(name, handle)) {
    failStep(*text.run, error, name, 0, "cannot open the text: " + text.run->host.failureText());
    return stepOf(run);
  }
  text.handle = handle;
  text.open = true;
  if (std::uint16_t error = warnOtherSpellings(*text.run, name, 0, "read")) {
    failStep(*text.run, error, name, 0, text.run->host.failureText());
    return stepOf(run);
  }
  checkStartOfText(text);
  return stepOf(run);
}

Step skipLine(SourceText& text) {
  if (!usable(text)) return stepOf(*text.run);
  for (;;) {
    int byte = peekByte(text);
    if (byte < 0) return stepOf(*text.run);
    if (endsLine(text, byte)) {
      passLineEnd(text, byte);
      return stepOf(*text.run);
    }
    if (byte >= 0x80 && text.utf8) {
      char32_t c = 0;
      if (!takeUtf8(text, byte, c)) return stepOf(*text.run);
      continue;
    }
    ++text.next;
    ++text.column;
  }
  return stepOf(*text.run);
}

Step readLine(SourceText& text, std::uint8_t maxLength, unsigned char* field) {
  field[0] = 0;
  text.lineLength = 0;
  text.byteAfterCut = -1;
  text.mayHoldHighBytes = true;
  if (!usable(text)) return stepOf(*text.run);
  text.itemLine = text.line;
  text.lineRead = text.line;
  if (!text.utf8 && takeHeldLine(text, maxLength, field)) return stepOf(*text.run);
  readLineByBytes(text, maxLength, field);
  return stepOf(*text.run);
}

std::int32_t readNumber(SourceText& text) {
  text.tokenCut = false;
  if (!usable(text)) return 0;
  for (;;) {
    int byte = peekByte(text);
    if (byte < 0 || byte > 32) break;
    if (endsLine(text, byte)) {
      passLineEnd(text, byte);
    } else {
      ++text.next;
      ++text.column;
    }
  }
  text.itemLine = text.line;
  unsigned char token[tokenMaximum];
  std::uint32_t length = 0;
  std::uint32_t characters = 0;  // of the token: in a UTF-8 text, its bytes but continuations
  while (length < tokenMaximum) {
    int byte = peekByte(text);
    if (byte <= 32) break;
    token[length++] = static_cast<unsigned char>(byte);
    ++text.next;
    if (!text.utf8 || (byte & 0xC0) != 0x80) {
      ++text.column;
      ++characters;
    }
  }
  if (length == 0) return 0;
  text.tokenCut = length == tokenMaximum && peekByte(text) > 32;
  std::int32_t value = 0;
  if (!tokenValue(token, length, value)) {
    std::string shown(reinterpret_cast<const char*>(token), length);
    failStep(*text.run, errorNumber::invalidNumericFormat, text.name, text.itemLine,
             tokenOutOfRange(token, length) ? shown + " is outside " + tokenRangeText(token, length)
                                            : "\"" + shown + "\" is not a number",
             FindingSpan{text.column - characters + 1, text.column + 1});
    return 0;
  }
  return value;
}

Step closeText(SourceText& text) {
  if (!text.open) {
    failStep(*text.run, errorNumber::fileNotOpen, text.name, 0, "the source text is not open");
    return stepOf(*text.run);
  }
  text.open = false;
  if (std::uint16_t error = text.run->host.close(text.handle)) {
    failStep(*text.run, error, text.name, 0,
             "cannot close the text: " + text.run->host.failureText());
  }
  return stepOf(*text.run);
}

bool atEndOfText(SourceText& text) {
  return !text.open || peekByte(text) < 0;
}

BehindCtrlZ countBehindCtrlZ(SourceText& text) {
  BehindCtrlZ behind{0, 0};
  if (!text.open || !text.endedAtCtrlZ) return behind;
  // The reads have stopped in front of the Ctrl-Z, at buffer[next]; the bytes behind it are
  // looked at once and never read as the text.
  std::uint32_t at = text.next + 1;
  bool lineHasBytes = false;  // the line being counted holds a byte other than its end
  bool afterCr = false;
  bool firstLine = true;  // the rest of the Ctrl-Z's own line
  int startSeen = 0;      // of "#@" at the start of the line: 0 none yet, 1 "#", 2 "#@", -1 other
  for (;;) {
    if (at >= text.fill) {
      std::uint32_t got = 0;
      if (text.run->host.read(text.handle, text.buffer, sourceBufferSize, got) != 0 || got == 0) {
        break;
      }
      text.fill = got;
      text.next = 0;
      at = 0;
    }
    const unsigned char byte = text.buffer[at++];
    if (byte == lf && afterCr) {
      afterCr = false;
      continue;
    }
    afterCr = byte == cr;
    if (byte == cr || byte == lf) {
      // The rest of the Ctrl-Z's own line counts only when it holds something.
      if (lineHasBytes || !firstLine) ++behind.lines;
      firstLine = false;
      if (startSeen == 2) ++behind.blocks;
      lineHasBytes = false;
      startSeen = 0;
      continue;
    }
    lineHasBytes = true;
    if (startSeen == 0) {
      startSeen = byte == '#' ? 1 : -1;
    } else if (startSeen == 1) {
      startSeen = byte == '@' ? 2 : -1;
    }
  }
  if (lineHasBytes) {
    ++behind.lines;
    if (startSeen == 2) ++behind.blocks;
  }
  // Nothing more is read from the text.
  text.fill = 0;
  text.next = 0;
  return behind;
}

std::string ctrlZEndText(SourceText& text, bool withBlocks) {
  if (!text.endedAtCtrlZ) return std::string();
  const BehindCtrlZ behind = countBehindCtrlZ(text);
  if (behind.lines == 0) return std::string();
  std::string words =
      "the text ends at a Ctrl-Z (byte 1A) in column " + std::to_string(text.ctrlZColumn) +
      "; the " +
      (behind.lines == 1 ? std::string("line") : std::to_string(behind.lines) + " lines") +
      " behind it";
  if (withBlocks && behind.blocks > 0) {
    words += " (" + std::to_string(behind.blocks) +
             (behind.blocks == 1 ? " NPC block)" : " NPC blocks)");
  }
  return words + (behind.lines == 1 ? " is not read" : " are not read");
}

bool isFileOfText(SourceText& text, const std::string& path) {
  if (!text.open) return false;
  bool same = false;
  if (std::uint16_t error = text.run->host.sameFile(text.handle, path, same)) {
    failStep(*text.run, error, path, 0, "cannot look at the file: " + text.run->host.failureText());
    return false;
  }
  return same;
}

void splitTextLines(const unsigned char* bytes, std::uint32_t size, TextLines& lines) {
  lines.starts.clear();
  lines.ends.clear();
  const std::uint32_t first = startsWithByteOrderMark(bytes, size) ? 3 : 0;
  LineEnds ends = LineEnds::undecided;
  std::uint32_t lineStart = first;
  std::uint32_t at = first;
  for (;;) {
    // The bytes up to the next CR, LF or Ctrl-Z are the line's, a control byte among them.
    std::uint64_t high = 0;
    at += plainRun(bytes + at, size - at, high);
    if (at == size || bytes[at] == ctrlZ) break;
    const unsigned char byte = bytes[at];
    if (!endsLineUnder(ends, byte)) {
      ++at;
      continue;
    }
    lines.starts.push_back(lineStart);
    lines.ends.push_back(at);
    at += byte == cr && at + 1 < size && bytes[at + 1] == lf ? 2 : 1;
    lineStart = at;
  }
  lines.end = at;
  if (lineStart < at) {
    lines.starts.push_back(lineStart);
    lines.ends.push_back(at);
  }
}
