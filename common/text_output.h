#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/record_file.h"
#include "common/step.h"

// The text a tool writes to standard output (the dumpers' source texts), held back in one buffer
// and written in large pieces. The fatal stop writes out what is held back before its message.
// The text may go into a file instead, which is then rebuilt as npc.dat is: written as a new
// file beside it, which takes its place only when the text is finished.

struct Run;

constexpr std::size_t textOutputSize = 16384;

// What is held back of the text of a run (Run::output), and the file it goes into; standard
// output while that is not open.
struct TextOutput {
  unsigned char held[textOutputSize];
  std::size_t heldCount;
  RecordFile file;
  // Lines end with LF alone instead of CR LF: the line ends of the file the text replaces.
  bool lfEnds;
  // The replaced file is not kept as NAME~ (--no-backup).
  bool noBackup;
  // The file the text goes into exists; its name as given and as the letter-case rule found it.
  bool replacing;
  std::string givenName;
  std::string replacedName;
  // Standard output is a terminal (asked once, at the first line): 0 not yet asked, 1 no, 2 yes.
  std::uint8_t terminal = 0;
  // The bytes of held, from utf8From to utf8To, that are a UTF-8 line of a code page 437 text
  // (writeNameLine); none when they are equal.
  std::size_t utf8From = 0;
  std::size_t utf8To = 0;
};

// Appends one line and its CR LF. With utf8 each byte goes out as the UTF-8 form of its code
// page 437 character; without it the bytes go out as they are. A failed write is recorded in
// pendingError (the caller tests with checkIo); nothing is written while an error is pending.
//
// A terminal on standard output gets a copy made for it, whatever utf8 says: the characters of
// the bytes in UTF-8, and each control byte (below 32 but the tab, CR and LF, and 127) as \xHH,
// so that nothing of a data file drives the terminal; the first control so shown is told once
// on standard error. A file or a pipe gets the exact text.
Step writeTextLine(Run& run, const unsigned char* chars, std::size_t count, bool utf8);
Step writeTextLine(Run& run, const char* text, bool utf8);

// A file name as a dump's text names it: printable ASCII and the UTF-8 characters of the name as
// they are; a control character, a C1 control or a control of the text direction, and a byte
// that is no part of UTF-8 as "?", so that the line holding it ends at its own CR LF and drives
// no terminal.
std::string dumpedFileName(const std::string& name);

// Writes a line that names a file (a dumpedFileName) as writeTextLine does without utf8: its
// characters outside ASCII are UTF-8, and a console window is told so for this line alone (utf8:
// whether the rest of the text is UTF-8 too). Nothing is written out before the rest of the text.
Step writeNameLine(Run& run, const std::string& line, bool utf8);

// Writes out what is held back; a failure is recorded in pendingError.
Step flushTextOutput(Run& run);

// Sends the text into a new file that will replace name (found by the letter-case rule; a link
// stays a link), instead of standard output. name must be another file than the one open as
// dumped: that one is refused with 5, as is a name that is not a regular file or is read-only.
// The lines end as the existing file's first line does (LF alone, or CR LF), CR LF for a new
// file. A failure is recorded in pendingError and leaves name as it was.
Step sendTextToFile(Run& run, const std::string& name, const RecordFile& dumped);

// A dump about to go into a file whose lines end with LF alone, of a record whose stored lines
// hold an LF (which such a text would take for a line end): the text keeps CR LF, the one line
// end that carries it, and a line on standard error says so.
void keepCrLfForStoredLf(Run& run);

// Ends the text: writes out what is held back and, when the text goes into a file, flushes that
// file to the disk and puts it in the place of the old one. The old file, when its bytes differ
// from the text, is kept first as NAME~ (unless noBackup), and a line on standard error says
// so; another spelling of the name that the letter-case rule found is named in a line too. A
// failure is recorded in pendingError; until this has succeeded, any stop leaves the old file
// as it was.
Step finishTextOutput(Run& run);

// Before a dump goes into the file outputName: a data file that is not a whole number of
// its records is not dumped there. The file is left as it was, a line on standard error says
// so, and the run ends with 1. Gives true when it ended the run.
bool refusePartialDump(Run& run, std::int64_t size, std::uint16_t recordSize,
                       const std::string& dataName, const std::string& outputName);

// Writes out what is held back and gives 0 or the host's error number, recording nothing.
std::uint16_t writeHeldOutput(Run& run);
