#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/printable_text.h"  // the quoting of what a warning quotes

// Warnings: one line each on standard error, "tool: file:line: warning: text". They never change
// the exit status, standard output or a file. At most warningLimit are shown in a run; the rest
// are counted, and the end of the run says how many there were.
constexpr std::uint32_t warningLimit = 50;

// Shows the warning, or counts it once warningLimit have been shown. A line of 0 leaves the line
// number out. code names the kind of warning in the JSON findings (common/findings.h).
void warnUser(const char* code, const std::string& file, std::uint32_t line,
              const std::string& text);

// Warnings found in this run, shown or not.
std::uint32_t warningsFound();

// Writes the line about the warnings that were not shown, when there were any; called once as
// the run ends, whichever way it ends.
void reportHiddenWarnings();

// Warnings given at most once in a run.
enum class OnceWarning : std::uint8_t { utf8Text };
// True the first time it is asked for kind in a run.
bool firstTimeFor(OnceWarning kind);

// Forgets the warnings of a run (for a process that makes several runs).
void resetWarnings();
