/*
 * Carries a failed file step from where it fails to the exit status of the run. A step records its
 * number and description in the run, and the next check turns a pending number into a fatal stop,
 * which marks the run ended so that later checks return false. The ends keep one order: held
 * output goes out first, hidden warnings are reported before the final finding, if there is one,
 * and the status is set last.
 */
#include "common/failure_path.h"

#include <cstdio>
#include <string>

#include "common/error_number.h"
#include "common/findings.h"
#include "common/printable_text.h"
#include "common/run.h"
#include "common/text_output.h"
#include "common/warnings.h"
#include "host/host.h"

void keepStandardOutputForText(Run& run) {
  run.textOnStandardOutput = true;
}

void failStep(Run& run, std::uint16_t number, const std::string& file, std::uint32_t line,
              const std::string& detail, FindingSpan span) {
  run.pendingError = number;
  FailureReport& report = run.failureReport;
  report.number = number;
  report.file = file;
  report.line = line;
  report.detail = detail;
  report.span = span;
  // Parked in the report so that a finding written before the stop's own does not take these
  // causes; fatalStop swaps them back.
  report.related.swap(run.related);
  run.related.clear();
}

bool checkIo(Run& run, StopSite site) {
  // An ended run is not stopped again, even while pendingError is still set.
  if (run.ended) return false;
  if (run.pendingError == 0) return true;
  fatalStop(run, run.pendingError, locationOf(site));
  return false;
}

// The step has run by the time the body starts, so its error is already in pendingError; the
// argument's value is not used.
bool checkIo(Run& run, Step, StopSite site) {
  return checkIo(run, site);
}

Step stepOf(const Run& run) {
  return Step{run.pendingError};
}

std::uint16_t takeError(Run& run) {
  std::uint16_t number = run.pendingError;
  run.pendingError = 0;
  return number;
}

int formatFatalMessage(std::uint16_t number, CallSite where, char* out) {
  // The remainder keeps the number to three digits (1201 would print as 201), so that the length
  // stays fixed.
  return std::snprintf(out, fatalMessageSize, "Runtime error %03u at %04X:%04X.\r\n",
                       static_cast<unsigned>(number % 1000), static_cast<unsigned>(where.segment),
                       static_cast<unsigned>(where.offset));
}

namespace {

// The run ends now with status.
void endRun(Run& run, std::uint8_t status) {
  run.ended = true;
  run.status = status;
}

}  // namespace

void fatalStop(Run& run, std::uint16_t number, CallSite where) {
  writeHeldOutput(run);
  run.host.runStopCleanup();
  char message[fatalMessageSize];
  int length = formatFatalMessage(number, where, message);
  reportHiddenWarnings(run);
  if (run.collected == nullptr) {
    if (run.textOnStandardOutput) {
      run.host.standardError(message, static_cast<std::uint32_t>(length));
    } else {
      run.host.standardOutput(message, static_cast<std::uint32_t>(length));
    }
  }

  FailureReport& report = run.failureReport;
  // The report outlives its step and counts only if the numbers agree: a report of 100 at a stop
  // with 201 leaves the finding without file or line, with the bare meaning as its text.
  const bool reported = report.number == number;
  std::string detail;
  if (reported && !report.detail.empty()) detail = report.detail + " (";
  detail += errorMeaning(number);
  if (reported && !report.detail.empty()) detail += ")";
  if (reported) run.related.swap(report.related);
  writeFinding(run, Severity::error, errorCode(number).c_str(),
               reported ? report.file : std::string(), reported ? report.line : 0, detail,
               reported ? report.span : FindingSpan{0, 0});
  endRun(run, static_cast<std::uint8_t>(number & 0xFF));
}

void refusalStop(Run& run, std::uint8_t status, const std::string& text) {
  writeHeldOutput(run);
  run.host.runStopCleanup();
  reportHiddenWarnings(run);
  // The one refusal: a text with nothing in it would replace the records of the data file.
  writeFinding(run, Severity::error, "empty-text-refused", std::string(), 0, text);
  endRun(run, status);
}

void programEnd(Run& run, std::uint8_t status) {
  // Keeps the status of an earlier stop from being overwritten with 0.
  if (run.ended) return;
  writeHeldOutput(run);
  reportHiddenWarnings(run);
  endRun(run, status);
}

void answerHostEvents(Run& run, bool echoBreak, StopSite site) {
  // Made now, while the run can still allocate: the host copies them into its own storage and
  // writes them from its fault handler.
  char output[fatalMessageSize];
  const int length = formatFatalMessage(errorNumber::divisionByZero, locationOf(site), output);
  std::string error = findingPrefix(run.toolName, std::string(), 0) +
                      "a division by zero stopped the run (" +
                      errorMeaning(errorNumber::divisionByZero) + ")\n";
  // A text tool gets both parts as one string on standard error, so the output part below is null
  // with length 0.
  if (run.textOnStandardOutput) error.insert(0, output, static_cast<std::size_t>(length));
  HostEvents events{};
  events.toolName = run.toolName;
  events.echoBreak = echoBreak;
  events.divideFaultOutput = run.textOnStandardOutput ? nullptr : output;
  events.divideFaultOutputLength =
      run.textOnStandardOutput ? 0 : static_cast<std::uint32_t>(length);
  events.divideFaultError = error.data();
  events.divideFaultErrorLength = static_cast<std::uint32_t>(error.size());
  events.divideFaultStatus = errorNumber::divisionByZero;
  events.endOnReaderGone = run.textOnStandardOutput;
  run.host.installEventHandlers(events);
}
