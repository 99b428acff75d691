#include "common/failure_path.h"

#include <string>

#include "common/error_number.h"
#include "common/findings.h"
#include "common/printable_text.h"
#include "common/text_output.h"
#include "common/warnings.h"
#include "host/host.h"

std::uint16_t pendingError = 0;
FailureReport failureReport;

namespace {
// Standard output carries the tool's text and nothing else.
bool textOnStandardOutput = false;
}  // namespace

void keepStandardOutputForText() {
  textOnStandardOutput = true;
}

void failStep(std::uint16_t number, const std::string& file, std::uint32_t line,
              const std::string& detail) {
  pendingError = number;
  failureReport.number = number;
  failureReport.file = file;
  failureReport.line = line;
  failureReport.detail = detail;
}

void checkIo(SourcePlace where) {
  if (pendingError != 0) fatalStop(pendingError, callSiteOf(where));
}

std::uint16_t takeError() {
  std::uint16_t number = pendingError;
  pendingError = 0;
  return number;
}

namespace {

const char hexDigits[] = "0123456789ABCDEF";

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
  const char* base = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  std::uint32_t hash = 2166136261u;
  for (const char* p = base; *p != '\0'; ++p) {
    hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  }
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
  writeHeldOutput();
  hostRunStopCleanup();
  char message[40];
  int length = formatFatalMessage(number, where, message);
  reportHiddenWarnings();
  if (textOnStandardOutput) {
    hostStandardError(message, static_cast<std::uint32_t>(length));
  } else {
    hostStandardOutput(message, static_cast<std::uint32_t>(length));
  }

  const bool reported = failureReport.number == number;
  std::string detail;
  if (reported && !failureReport.detail.empty()) detail = failureReport.detail + " (";
  detail += errorMeaning(number);
  if (reported && !failureReport.detail.empty()) detail += ")";
  writeFinding(Severity::error, errorCode(number).c_str(),
               reported ? failureReport.file : std::string(), reported ? failureReport.line : 0,
               detail);
  hostExit(number & 0xFF);
}

void refusalStop(std::uint8_t status, const std::string& text) {
  writeHeldOutput();
  hostRunStopCleanup();
  reportHiddenWarnings();
  // The one refusal: a text with nothing in it would replace the records of the data file.
  if (findingFormat() == FindingFormat::json) {
    writeFinding(Severity::error, "empty-text-refused", std::string(), 0, text);
  } else {
    writeError(placeOf(std::string(), 0) + text + "\n");
  }
  hostExit(status);
}

void programEnd(std::uint8_t status) {
  writeHeldOutput();
  reportHiddenWarnings();
  hostExit(status);
}

void answerHostEvents(bool echoBreak, SourcePlace where) {
  // Made now, while the run can still allocate: the host writes them from its fault handler.
  static char output[40];
  static std::string error;
  const int length = formatFatalMessage(errorNumber::divisionByZero, callSiteOf(where), output);
  error = placeOf(std::string(), 0) + "a division by zero stopped the run (" +
          errorMeaning(errorNumber::divisionByZero) + ")\n";
  if (textOnStandardOutput) error.insert(0, output, static_cast<std::size_t>(length));
  HostEvents events{};
  events.toolName = toolName;
  events.echoBreak = echoBreak;
  events.divideFaultOutput = textOnStandardOutput ? nullptr : output;
  events.divideFaultOutputLength = textOnStandardOutput ? 0 : static_cast<std::uint32_t>(length);
  events.divideFaultError = error.data();
  events.divideFaultErrorLength = static_cast<std::uint32_t>(error.size());
  events.divideFaultStatus = errorNumber::divisionByZero;
  events.endOnReaderGone = textOnStandardOutput;
  hostInstallEventHandlers(events);
}
