#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/short_string.h"
#include "common/step.h"
#include "host/host.h"

// Bytes of a source text read by one host read.
constexpr std::uint32_t sourceBufferSize = 16384;
// Characters of a number token that readNumber takes; a longer token is cut.
constexpr std::uint32_t numberTokenMaximum = 32;

// Which byte ends the lines of a text, decided by the first CR or LF in it; undecided before it.
// The rule is the one of the manual page npc.txt(5), LINE ENDS AND CHARACTERS.
enum class LineEnds : std::uint8_t { undecided, cr, lf };

// A text file opened for reading, in one pass from its start: nothing is read twice, so a pipe
// reads as a file does. The first Ctrl-Z ends the text. Behind the end, lines are empty and
// numbers 0, without error. The first line end of the other kind than the text's own gets one
// warning.
//
// A text read as UTF-8 (utf8 set before openText) must be UTF-8 throughout the lines it passes,
// and every character of a line it keeps must have its byte in code page 437: that byte is
// stored, so line limits count characters. Anything else fails the read with 106.
struct Run;

struct SourceText {
  // The run whose steps the reads are (failures go into its pendingError); set by openText, and
  // by the maker of a text for the steps on it before it is opened.
  Run* run;
  std::string name;
  bool open;
  bool utf8;
  LineEnds lineEnds;
  bool mixWarned;
  bool ended;  // the last byte is taken, or a Ctrl-Z reached
  // The text ended at a Ctrl-Z, on this line and in this column (counted from 1).
  bool endedAtCtrlZ;
  std::uint32_t ctrlZLine;
  std::uint64_t ctrlZColumn;
  HostHandle handle;
  std::uint32_t fill;      // bytes in buffer
  std::uint32_t next;      // index of the next byte in buffer
  std::uint32_t line;      // line of the read position, counted from 1
  std::uint32_t itemLine;  // line on which the last line or number read began
  std::uint32_t lineRead;  // the line of the last readLine, whose length lineLength is; 0: none
  std::uint64_t column;    // characters of the current line passed so far
  // Of the last readLine: the length of the whole line (in characters for a UTF-8 text), and the
  // byte behind the part kept when the line was cut (-1 when it was not).
  std::uint64_t lineLength;
  int byteAfterCut;
  // Of the last readLine: false when no byte of the line is 128 or above (a plain ASCII line);
  // true when one is, or when the line was not looked at as a whole.
  bool mayHoldHighBytes;
  bool tokenCut;  // the last readNumber took 32 characters of a longer token
  unsigned char buffer[sourceBufferSize];
};

// Opens the text. A UTF-8 byte-order mark at its start is passed over (with a warning); a text
// that starts as UTF-16 does is refused with 106. The text's name in diagnostics is the one the
// letter-case rule found. The text's steps are run's from now on, and its lines the ones the
// run's findings measure.
Step openText(Run& run, SourceText& text, const std::string& name);
// Reads the rest of the current line, cut to maxLength (1 to 255) characters, into the
// short-string field (length byte and characters only), then moves to the next line.
Step readLine(SourceText& text, std::uint8_t maxLength, unsigned char* field);
inline Step readLine(SourceText& text, std::uint8_t maxLength, ShortString& line) {
  return readLine(text, maxLength, &line.length);
}
// The next number token, which may stand on a later line; the position stays behind it.
std::int32_t readNumber(SourceText& text);
Step skipLine(SourceText& text);
Step closeText(SourceText& text);
// True when no byte of the text is left to read (its end, or a Ctrl-Z).
bool atEndOfText(SourceText& text);

// What lies in the file behind the Ctrl-Z that ended the text, which the reads never see.
struct BehindCtrlZ {
  std::uint64_t lines;   // lines after the Ctrl-Z: the rest of its own line when it holds any
                         // byte, and every line after it
  std::uint64_t blocks;  // of those, the lines that start with "#@"
};
// Reads the rest of the file behind the Ctrl-Z (once the text has ended at one) and counts its
// lines, each ended by a CR, an LF or CR LF. A failed read counts what was read before it.
BehindCtrlZ countBehindCtrlZ(SourceText& text);

// The warning of a text that a Ctrl-Z ends with lines behind it: "the text ends at a Ctrl-Z
// (byte 1A) in column 1; the 31 lines behind it (2 NPC blocks) are not read", blocks told when
// withBlocks. Empty when the text did not end at a Ctrl-Z or nothing stands behind it.
std::string ctrlZEndText(SourceText& text, bool withBlocks);
// True when path, its links followed, names the very file the open text is read from. A host
// failure sets the run's pendingError.
bool isFileOfText(SourceText& text, const std::string& path);

// The lines of a text held whole in memory, as the reads of a SourceText split them: a UTF-8
// byte-order mark at the start passed over, the first Ctrl-Z the end of the text, and the same
// line ends (the first CR or LF decides; CR LF is one end; an LF alone in a CR text is a
// character of its line; a CR alone ends its line in either). A UTF-16 text is split as bytes.
struct TextLines {
  std::vector<std::uint32_t> starts;  // byte offset of each line's first byte
  std::vector<std::uint32_t> ends;    // byte offset behind each line's characters, its end left out
  std::uint32_t end = 0;              // where the reads stop: the Ctrl-Z, or the text's end
};
// Splits bytes into lines (an empty text has none; a last line without a line end is a line).
// The vectors of lines keep their memory for the next split.
void splitTextLines(const unsigned char* bytes, std::uint32_t size, TextLines& lines);
