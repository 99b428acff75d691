/*
 * Writes a dump's problems to standard error up to a limit and sums up the rest. Both functions
 * share the counter in the run, so reportHiddenProblems belongs after the last tellProblem.
 */
#include "common/dump_problems.h"

#include "common/printable_text.h"
#include "common/run.h"

namespace {

void writeLine(Run& run, const std::string& text) {
  run.host.standardError(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace

void tellProblem(Run& run, const std::string& line) {
  // Counts hidden problems too: after 53 calls, 50 lines were shown and the closing line tells of
  // 3.
  ++run.problemsFound;
  // File names come from the user: nothing of them may drive the terminal.
  if (run.problemsFound <= problemLimit) writeLine(run, printableText(line) + "\n");
}

void reportHiddenProblems(Run& run) {
  if (run.problemsFound <= problemLimit) return;
  const std::uint32_t hidden = run.problemsFound - problemLimit;
  writeLine(run, std::string(run.toolName) + ": " + std::to_string(hidden) + " more problem" +
                     (hidden == 1 ? "" : "s") + " not shown (only the first " +
                     std::to_string(problemLimit) + " are)\n");
}
