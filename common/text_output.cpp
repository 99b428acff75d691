#include "common/text_output.h"

#include <cstring>

#include "common/code_page_437.h"
#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/printable_text.h"
#include "common/record_size_mismatch.h"
#include "common/replacement_file.h"
#include "common/run.h"
#include "common/utf8_text.h"
#include "common/warnings.h"

namespace {

// A line of 255 characters at 4 bytes each, with its line end, always fits behind a flush.
constexpr std::size_t longestLine = 255 * 4 + 2;

void makeRoom(Run& run, std::size_t count) {
  // The caller looks at pendingError right behind.
  if (run.output.heldCount + count > textOutputSize) testedBelow(flushTextOutput(run));
}

constexpr char escapeDigits[] = "0123456789ABCDEF";

bool onTerminal(Run& run) {
  TextOutput& output = run.output;
  if (output.file.open) return false;
  if (output.terminal == 0) output.terminal = run.host.outputIsTerminal() ? 2 : 1;
  return output.terminal == 2;
}

// The terminal's copy of a line's bytes, appended at held + heldCount (4 bytes a byte at most).
void appendForTerminal(Run& run, const unsigned char* chars, std::size_t count) {
  unsigned char* held = run.output.held;
  std::size_t& heldCount = run.output.heldCount;
  bool escaped = false;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char c = chars[i];
    if ((c < 32 && c != '\t' && c != '\r' && c != '\n') || c == 127) {
      held[heldCount++] = '\\';
      held[heldCount++] = 'x';
      held[heldCount++] = static_cast<unsigned char>(escapeDigits[c >> 4]);
      held[heldCount++] = static_cast<unsigned char>(escapeDigits[c & 15]);
      escaped = true;
    } else {
      heldCount += encodeUtf8(unicodeOfByte(c), held + heldCount);
    }
  }
  if (escaped && firstTimeFor(run, OnceWarning::terminalCopyEscaped)) {
    warnUser(run, "terminal-copy-escaped", "", 0,
             "the text has control characters, which the terminal is shown as \\xHH; a file or "
             "a pipe gets the exact text");
  }
}

// One line of the run on standard error, "tool: what".
void tellLine(Run& run, const std::string& what) {
  const std::string line = std::string(run.toolName) + ": " + what + "\n";
  run.host.standardError(line.data(), static_cast<std::uint32_t>(line.size()));
}

// True when the first line end of the file name is an LF alone. Read through the held buffer,
// which is empty before the text begins; a file that cannot be read counts as CR LF.
bool firstLineEndIsLf(Run& run, const std::string& name) {
  HostHandle handle = noHostHandle;
  if (run.host.openText(name, handle) != 0) return false;
  bool lf = false;
  for (bool found = false; !found;) {
    std::uint32_t got = 0;
    if (run.host.read(handle, run.output.held, textOutputSize, got) != 0 || got == 0) break;
    for (std::uint32_t i = 0; i < got && !found; ++i) {
      const unsigned char byte = run.output.held[i];
      found = byte == '\r' || byte == '\n';
      lf = byte == '\n';
    }
  }
  run.host.close(handle);
  return lf;
}

// True when the finished text in the new file holds the same bytes as the file it replaces. The
// held buffer is empty by now and takes the new file's pieces; a file that cannot be read
// differs.
bool sameAsReplaced(Run& run) {
  TextOutput& output = run.output;
  HostHandle old = noHostHandle;
  if (run.host.openText(output.replacedName, old) != 0) return false;
  bool same = run.host.seek(output.file.handle, 0) == 0;
  unsigned char piece[4096];
  while (same) {
    std::uint32_t got = 0;
    if (run.host.read(output.file.handle, output.held, sizeof piece, got) != 0) {
      same = false;
      break;
    }
    std::uint32_t oldGot = 0;
    while (oldGot < got) {
      std::uint32_t more = 0;
      if (run.host.read(old, piece + oldGot, got - oldGot, more) != 0 || more == 0) break;
      oldGot += more;
    }
    if (got == 0) {
      std::uint32_t more = 0;
      same = run.host.read(old, piece, 1, more) == 0 && more == 0;
      break;
    }
    same = oldGot == got && std::memcmp(piece, output.held, got) == 0;
  }
  run.host.close(old);
  return same;
}

}  // namespace

std::uint16_t writeHeldOutput(Run& run) {
  TextOutput& output = run.output;
  if (output.heldCount == 0) return 0;
  const std::uint32_t count = static_cast<std::uint32_t>(output.heldCount);
  output.heldCount = 0;
  const std::uint32_t from = static_cast<std::uint32_t>(output.utf8From);
  const std::uint32_t to = static_cast<std::uint32_t>(output.utf8To);
  output.utf8From = output.utf8To = 0;
  if (output.file.open) {
    std::uint32_t written = 0;
    return run.host.write(output.file.handle, output.held, count, written);
  }
  if (to <= from) return run.host.outputWrite(output.held, count);
  // The UTF-8 line of a code page 437 text goes out as UTF-8, which a console window is told.
  if (from > 0) {
    if (std::uint16_t error = run.host.outputWrite(output.held, from)) return error;
  }
  run.host.setTextEncoding(TextEncoding::utf8);
  const std::uint16_t error = run.host.outputWrite(output.held + from, to - from);
  run.host.setTextEncoding(TextEncoding::codePage437);
  if (error != 0 || to == count) return error;
  return run.host.outputWrite(output.held + to, count - to);
}

Step flushTextOutput(Run& run) {
  if (std::uint16_t error = writeHeldOutput(run)) {
    failStep(run, error, run.output.file.open ? run.output.file.name : "standard output", 0,
             "cannot write the text: " + run.host.failureText());
  }
  return stepOf(run);
}

Step sendTextToFile(Run& run, const std::string& name, const RecordFile& dumped) {
  // The text written over the file it is made of would destroy that file.
  std::string inUse;
  if (run.host.nameInUse(name, inUse) == 0 && dumped.open) {
    bool same = false;
    if (std::uint16_t error = run.host.sameFile(dumped.handle, inUse, same)) {
      failStep(run, error, inUse, 0,
               "cannot compare it with the data file: " + run.host.failureText());
      return stepOf(run);
    }
    if (same) {
      failStep(run, errorNumber::accessDenied, inUse, 0,
               "the output file is the data file being dumped (or a link to it), and writing "
               "the text there would destroy the data");
      return stepOf(run);
    }
  }
  TextOutput& output = run.output;
  output.givenName = name;
  output.replacedName = inUse.empty() ? name : inUse;
  PathKind kind = PathKind::missing;
  // A file that cannot be looked at might be one to keep: the dump goes nowhere then.
  if (std::uint16_t error = run.host.pathKind(output.replacedName, kind)) {
    failStep(run, error, output.replacedName, 0,
             "cannot look at the file: " + run.host.failureText());
    return stepOf(run);
  }
  output.replacing = kind == PathKind::regular;
  output.lfEnds = output.replacing && firstLineEndIsLf(run, output.replacedName);
  return createReplacement(run, output.file, name, 1);
}

void keepCrLfForStoredLf(Run& run) {
  if (!run.output.lfEnds) return;
  run.output.lfEnds = false;
  tellLine(run, printableText(run.output.replacedName) +
                    " gets CR LF line ends, not the LF of the old file: a stored line holds an "
                    "LF, which only a text of CR LF line ends can carry");
}

Step finishTextOutput(Run& run) {
  TextOutput& output = run.output;
  if (flushTextOutput(run).pendingError != 0 || !output.file.open) return stepOf(run);
  const bool backup = output.replacing && !output.noBackup && !sameAsReplaced(run);
  const std::string backupName = output.replacedName + "~";
  if (backup) {
    // Held across the copy, whose file of its own no stop cleanup knows of.
    run.host.holdSignals();
    const std::uint16_t error = run.host.keepBackup(output.replacedName, backupName);
    run.host.releaseSignals();
    if (error != 0) {
      failStep(run, error, backupName, 0,
               "cannot keep the old " + output.replacedName + " as " + backupName + ": " +
                   run.host.failureText() +
                   "; the old file stays as it was (--no-backup replaces it without a copy)");
      return stepOf(run);
    }
  }
  if (commitReplacement(run, output.file).pendingError != 0) return stepOf(run);
  if (output.replacing && output.replacedName != output.givenName) {
    tellLine(run, "-o " + printableText(output.givenName) + " replaces " +
                      printableText(output.replacedName));
  }
  if (backup) {
    tellLine(run, "the old " + printableText(output.replacedName) + " is kept as " +
                      printableText(backupName));
  }
  return stepOf(run);
}

bool refusePartialDump(Run& run, std::int64_t size, std::uint16_t recordSize,
                       const std::string& dataName, const std::string& outputName) {
  if (recordSize == 0 || size % recordSize == 0) return false;
  std::string what = recordSizeMismatch(size, recordSize);
  if (what.empty()) {
    what = "its " + std::to_string(size) + " bytes are not a whole number of " +
           std::to_string(recordSize) + "-byte records";
  }
  // The file as the letter-case rule finds it ("NPC.TXT" for npc.txt).
  std::string kept;
  if (run.host.nameInUse(outputName, kept) != 0) kept = outputName;
  tellLine(run, printableText(dataName) + ": " + what + "; " + printableText(kept) +
                    " is left as it was (a dump of it would not rebuild it)");
  programEnd(run, 1);
  return true;
}

Step writeTextLine(Run& run, const unsigned char* chars, std::size_t count, bool utf8) {
  if (run.pendingError != 0) return stepOf(run);
  if (count > 255) count = 255;
  makeRoom(run, longestLine);
  if (run.pendingError != 0) return stepOf(run);
  unsigned char* held = run.output.held;
  std::size_t& heldCount = run.output.heldCount;
  if (onTerminal(run)) {
    appendForTerminal(run, chars, count);
  } else if (utf8) {
    for (std::size_t i = 0; i < count; ++i) {
      heldCount += encodeUtf8(unicodeOfByte(chars[i]), held + heldCount);
    }
  } else {
    std::memcpy(held + heldCount, chars, count);
    heldCount += count;
  }
  if (!run.output.lfEnds) held[heldCount++] = '\r';
  held[heldCount++] = '\n';
  return stepOf(run);
}

Step writeTextLine(Run& run, const char* text, bool utf8) {
  return writeTextLine(run, reinterpret_cast<const unsigned char*>(text), std::strlen(text), utf8);
}

std::string dumpedFileName(const std::string& name) {
  const unsigned char* chars = reinterpret_cast<const unsigned char*>(name.data());
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const unsigned char byte = chars[at];
    if (byte >= 32 && byte < 127) {
      shown += static_cast<char>(byte);
      ++at;
      continue;
    }
    char32_t hidden = 0;
    const std::size_t length = byte >= 0x80 ? utf8SequenceAt(chars, name.size(), at) : 0;
    if (length > 0 && hiddenControlAt(chars, name.size(), at, hidden) == 0) {
      shown.append(name, at, length);
      at += length;
    } else {
      shown += '?';
      ++at;
    }
  }
  return shown;
}

Step writeNameLine(Run& run, const std::string& line, bool utf8) {
  TextOutput& output = run.output;
  bool beyondAscii = false;
  for (char c : line) beyondAscii = beyondAscii || static_cast<unsigned char>(c) >= 0x80;
  if (!beyondAscii) return writeTextLine(run, line.c_str(), false);
  if (run.pendingError != 0) return stepOf(run);
  makeRoom(run, longestLine);
  if (run.pendingError != 0) return stepOf(run);
  // The bytes as they are, in a terminal too (they are UTF-8 already), cut as a line is cut but
  // never inside a character.
  const unsigned char* chars = reinterpret_cast<const unsigned char*>(line.data());
  std::size_t count = line.size() > 255 ? 255 : line.size();
  while (count < line.size() && count > 0 && (chars[count] & 0xC0) == 0x80) --count;
  const std::size_t from = output.heldCount;
  std::memcpy(output.held + from, chars, count);
  output.heldCount += count;
  output.held[output.heldCount++] = '\r';
  output.held[output.heldCount++] = '\n';
  // In a code page 437 text the line is marked for writeHeldOutput, which tells a console window.
  if (!utf8) {
    output.utf8From = from;
    output.utf8To = output.heldCount;
  }
  return stepOf(run);
}
