#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/findings.h"
#include "common/printable_text.h"  // the quoting of what a warning quotes

struct Run;

// Warnings: one line each on standard error, "tool: file:line: warning: text". They never change
// the exit status, standard output or a file. At most warningLimit are shown in a run; the rest
// are counted, and the end of the run says how many there were.
constexpr std::uint32_t warningLimit = 50;

// Shows the warning, or counts it once warningLimit have been shown. A line of 0 leaves the line
// number out. code names the kind of warning in the JSON findings (common/findings.h); span the
// characters of the line it is about (the whole line without one).
void warnUser(Run& run, const char* code, const std::string& file, std::uint32_t line,
              const std::string& text, FindingSpan span = {0, 0});

// Writes the line about the warnings that were not shown, when there were any; called once as
// the run ends, whichever way it ends.
void reportHiddenWarnings(Run& run);

// Warnings given at most once in a run.
enum class OnceWarning : std::uint8_t { utf8Text, terminalCopyEscaped };
// True the first time it is asked for kind in the run.
bool firstTimeFor(Run& run, OnceWarning kind);
