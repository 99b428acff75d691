#include "common/text_output.h"

#include <cstring>

#include "common/code_page_437.h"
#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/replacement_file.h"
#include "common/run.h"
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

}  // namespace

std::uint16_t writeHeldOutput(Run& run) {
  TextOutput& output = run.output;
  if (output.heldCount == 0) return 0;
  const std::uint32_t count = static_cast<std::uint32_t>(output.heldCount);
  output.heldCount = 0;
  if (!output.file.open) return run.host.outputWrite(output.held, count);
  std::uint32_t written = 0;
  return run.host.write(output.file.handle, output.held, count, written);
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
  return createReplacement(run, run.output.file, name, 1);
}

Step finishTextOutput(Run& run) {
  if (flushTextOutput(run).pendingError != 0 || !run.output.file.open) return stepOf(run);
  return commitReplacement(run, run.output.file);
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
  held[heldCount++] = '\r';
  held[heldCount++] = '\n';
  return stepOf(run);
}

Step writeTextLine(Run& run, const char* text, bool utf8) {
  return writeTextLine(run, reinterpret_cast<const unsigned char*>(text), std::strlen(text), utf8);
}

std::string dumpedFileName(const std::string& name) {
  std::string shown = name;
  for (char& c : shown) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) c = '?';
  }
  return shown;
}
