#pragma once

// The failure path of every tool: the one pending error number of file steps, the test that
// stops the tool, and the two ends of a run.

#include <cstdint>
#include <string>

#include "common/tool_name.h"

// The one error number of file steps for the whole program; 0 when no error is pending.
extern std::uint16_t pendingError;

// What the diagnostic line of a fatal stop says about the step that failed. Filled by the step
// itself when it sets pendingError; only a failing step writes it.
struct FailureReport {
  std::uint16_t number;
  std::string file;    // the file the step was on, as the user named it; empty for none
  std::uint32_t line;  // line of the source text the step was reading; 0 for none
  std::string detail;  // what went wrong, in the user's words
};
extern FailureReport failureReport;

// A place in the tools' source: the file and line of a call, filled in where the call stands
// (as a default argument, here() takes the caller's place).
struct SourcePlace {
  const char* file;
  unsigned line;
  static constexpr SourcePlace here(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return SourcePlace{file, line};
  }
};

// Location of the fatal message: a number for the source file and the line of the testing call,
// each written as four upper-case hexadecimal digits. Stable from build to build.
struct CallSite {
  std::uint16_t file;
  std::uint16_t line;
};
CallSite callSiteOf(SourcePlace where);

// Records a failed step: sets pendingError and what the diagnostic will say about it.
void failStep(std::uint16_t number, const std::string& file, std::uint32_t line,
              const std::string& detail);

// Stops the tool through fatalStop when an error is pending, naming this call as the location.
void checkIo(SourcePlace where = SourcePlace::here());

// Hands over the pending error number and clears it.
std::uint16_t takeError();

// Formats "Runtime error NNN at FFFF:LLLL." with CR LF into out (at least 32 bytes); gives the
// length.
int formatFatalMessage(std::uint16_t number, CallSite where, char* out);

// Ends the run after a failure: what is held back for standard output written out, then the
// fatal message on standard output (standard error for a text tool), one diagnostic line on
// standard error, the number as exit status.
[[noreturn]] void fatalStop(std::uint16_t number, CallSite where);

// Exit status of a run that refuses to replace a data file's records with nothing.
constexpr std::uint8_t emptyTextStatus = 65;

// Ends a run that refuses a step which would destroy data the user still has: what is held back
// for standard output written out and the stop cleanup run, as at a fatal stop, but no message
// on standard output; the line "tool: text" on standard error, and status as exit status.
[[noreturn]] void refusalStop(std::uint8_t status, const std::string& text);

// Ends a complete run: what is held back for standard output written out, no message, exit
// status 0 (1 for a dumper that reported what its text could not hold).
[[noreturn]] void programEnd(std::uint8_t status = 0);

// Keeps standard output for the tool's text alone (the dumpers): the fatal message then goes to
// standard error, in front of its diagnostic line, and a reader of standard output that goes
// away ends the run at once and silently. Called before answerHostEvents.
void keepStandardOutputForText();

// Has the host answer its events for the whole run: a user break ends it with 255 (after "^C"
// and a line end on the console when echoBreak is set), a divide fault with the fatal stop of
// 200, located at this call.
void answerHostEvents(bool echoBreak, SourcePlace where = SourcePlace::here());
