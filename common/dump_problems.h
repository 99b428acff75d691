#pragma once

#include <cstdint>
#include <string>

struct Run;

// What a dumper's text cannot hold, told on standard error one line each, "tool: file: what".
// At most problemLimit are shown in a run, as with warnings; the rest are counted, and the end of
// the dump says how many there were.
constexpr std::uint32_t problemLimit = 50;

// Shows the line (without its line end), or counts it once problemLimit have been shown.
void tellProblem(Run& run, const std::string& line);

// Writes the line about the problems that were not shown, when there were any.
void reportHiddenProblems(Run& run);
