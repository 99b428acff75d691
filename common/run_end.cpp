/*
 * Ends the process, after a failure or a complete run, and builds the texts a failure leaves. Both
 * ends first write the held output, then report hidden warnings, and leave through hostExit. A
 * fatal stop also runs the stop cleanup and takes its diagnostic from the shared failureReport
 * when that belongs to the same error.
 */
#include "common/run_end.h"

#include <string>

#include "common/error_number.h"
#include "common/host.h"
#include "common/pending_error.h"
#include "common/text_output.h"
#include "common/warnings.h"

const char* toolName = "tool";

namespace {

const char hexDigits[] = "0123456789ABCDEF";

// Fills exactly four characters from the right, without a terminator: 0x2A becomes "002A".
void putHex4(char* out, std::uint16_t value) {
  for (int i = 3; i >= 0; --i) {
    out[i] = hexDigits[value & 15];
    value = static_cast<std::uint16_t>(value >> 4);
  }
}

void writeError(const std::string& text) {
  hostStandardError(text.data(), static_cast<std::uint32_t>(text.size()));
}

std::string placeOf(const std::string& file, std::uint32_t line) {
  std::string place = toolName;
  place += ": ";
  if (!file.empty()) {
    place += file;
    if (line != 0) {
      place += ':';
      place += std::to_string(line);
    }
    place += ": ";
  }
  return place;
}

}  // namespace

CallSite callSiteOf(SourcePlace where) {
  // The file is known by its base name, hashed (FNV-1a) and folded to 16 bits.
  const char* name = where.file;
  // Cutting the directories off keeps the number the same wherever the source tree is built.
  const char* base = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  std::uint32_t hash = 2166136261u;
  for (const char* p = base; *p != '\0'; ++p) {
    hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  }
  // The upper half of the hash is XORed into the lower; the line keeps its low 16 bits.
  return CallSite{static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF)),
                  static_cast<std::uint16_t>(where.line)};
}

int formatFatalMessage(std::uint16_t number, CallSite where, char* out) {
  const char prefix[] = "Runtime error ";
  int length = 0;
  for (const char* p = prefix; *p != '\0'; ++p) out[length++] = *p;
  out[length++] = static_cast<char>('0' + number / 100 % 10);
  out[length++] = static_cast<char>('0' + number / 10 % 10);
  out[length++] = static_cast<char>('0' + number % 10);
  const char at[] = " at ";
  for (const char* p = at; *p != '\0'; ++p) out[length++] = *p;
  putHex4(out + length, where.file);
  length += 4;
  out[length++] = ':';
  putHex4(out + length, where.line);
  length += 4;
  out[length++] = '.';
  out[length++] = '\r';
  out[length++] = '\n';
  return length;
}

void fatalStop(std::uint16_t number, CallSite where) {
  // Held text goes out first, so that it stands before the fatal message on standard output.
  writeHeldOutput();
  hostRunStopCleanup();
  char message[40];
  int length = formatFatalMessage(number, where, message);
  reportHiddenWarnings();
  hostStandardOutput(message, static_cast<std::uint32_t>(length));

  std::string diagnostic;
  // A report with another number belongs to a different failure, so its file and detail would
  // mislead here.
  if (failureReport.number == number) {
    diagnostic = placeOf(failureReport.file, failureReport.line);
    if (!failureReport.detail.empty()) diagnostic += failureReport.detail + " (";
    diagnostic += errorMeaning(number);
    if (!failureReport.detail.empty()) diagnostic += ")";
  } else {
    diagnostic = placeOf(std::string(), 0) + errorMeaning(number);
  }
  diagnostic += "\n";
  writeError(diagnostic);
  // Only the low eight bits become the exit status: 261 would give 5.
  hostExit(number & 0xFF);
}

void programEnd(std::uint8_t status) {
  writeHeldOutput();
  reportHiddenWarnings();
  hostExit(status);
}
