#pragma once

// The failure path of every tool: the run's one pending error number of file steps
// (Run::pendingError), the test that stops the run, and the ends of a run. Each end writes what
// it must and marks the run ended with its status (common/run.h); the callers then return.

#include <cstdint>
#include <string>
#include <vector>

#include "common/findings.h"
#include "common/step.h"
#include "common/stop_sites.h"

struct Run;

// What the diagnostic line of a fatal stop says about the step that failed. Filled by the step
// itself when it sets pendingError; only a failing step writes it.
struct FailureReport {
  std::uint16_t number;
  std::string file;    // the file the step was on, as the user named it; empty for none
  std::uint32_t line;  // line of the source text the step was reading; 0 for none
  std::string detail;  // what went wrong, in the user's words
  std::vector<RelatedPlace> related;  // the causes the detail names
  FindingSpan span;                   // the characters of the line it is about; 0: all
};

// Records a failed step: sets pendingError and what the diagnostic will say about it, with the
// causes noted for it (noteRelated).
void failStep(Run& run, std::uint16_t number, const std::string& file, std::uint32_t line,
              const std::string& detail, FindingSpan span = {0, 0});

// Stops the run through fatalStop when an error is pending, with the location of site (its entry
// in common/stop_sites.h). True when the run goes on; false when it has ended (the caller returns
// at once).
[[nodiscard]] bool checkIo(Run& run, StopSite site);
// The same right behind step, the step it tests: checkIo(run, readLine(...), StopSite::...).
[[nodiscard]] bool checkIo(Run& run, Step step, StopSite site);

// Hands over the pending error number and clears it.
std::uint16_t takeError(Run& run);

// Formats "Runtime error NNN at SSSS:OOOO." with CR LF into out (fatalMessageSize bytes); gives
// the length (33).
constexpr int fatalMessageSize = 40;
int formatFatalMessage(std::uint16_t number, CallSite where, char* out);

// Ends the run after a failure: what is held back for standard output written out, the stop
// cleanup run, then the fatal message on standard output (standard error for a text tool), one
// diagnostic line on standard error, the number as exit status.
void fatalStop(Run& run, std::uint16_t number, CallSite where);

// Exit status of a run that refuses to replace a data file's records with nothing.
constexpr std::uint8_t emptyTextStatus = 65;

// Ends a run that refuses a step which would destroy data the user still has: what is held back
// for standard output written out and the stop cleanup run, as at a fatal stop, but no message
// on standard output; the line "tool: text" on standard error, and status as exit status.
void refusalStop(Run& run, std::uint8_t status, const std::string& text);

// Ends a complete run: what is held back for standard output written out, no message, exit
// status 0 (1 for a dumper that reported what its text could not hold). Does nothing to a run
// that has ended already.
void programEnd(Run& run, std::uint8_t status = 0);

// Keeps standard output for the tool's text alone (the dumpers): the fatal message then goes to
// standard error, in front of its diagnostic line, and a reader of standard output that goes
// away ends the run at once and silently. Called before answerHostEvents.
void keepStandardOutputForText(Run& run);

// Has the host answer its events for the whole run: a user break ends it with 255 (after "^C"
// and a line end on the console when echoBreak is set), a divide fault with the fatal stop of
// 200, with the location of site.
void answerHostEvents(Run& run, bool echoBreak, StopSite site);
