#pragma once

#include <cstdint>
#include <string>

#include "common/run_end.h"

// The one error number of file steps for the whole program; 0 when no error is pending.
extern std::uint16_t pendingError;

// Access-and-sharing byte passed to the host when an existing record file is opened: bits 0-2
// the access (0 read, 1 write, 2 read and write), bits 4-6 the sharing (4 deny none).
extern std::uint8_t openMode;
constexpr std::uint8_t defaultOpenMode = 2;
// Read only, deny none: how the dumpers open a data file, which they never change and which
// another program may have open.
constexpr std::uint8_t readSharedMode = 64;

// What the diagnostic line of a fatal stop says about the step that failed. Filled by the step
// itself when it sets pendingError; only a failing step writes it.
struct FailureReport {
  std::uint16_t number;
  std::string file;    // the file the step was on, as the user named it; empty for none
  std::uint32_t line;  // line of the source text the step was reading; 0 for none
  std::string detail;  // what went wrong, in the user's words
};
extern FailureReport failureReport;

// Records a failed step: sets pendingError and what the diagnostic will say about it.
void failStep(std::uint16_t number, const std::string& file, std::uint32_t line,
              const std::string& detail);

// Stops the tool through fatalStop when an error is pending, naming this call as the location.
void checkIo(SourcePlace where = SourcePlace::here());

// Hands over the pending error number and clears it.
std::uint16_t takeError();
