/*
 * Counts a run's warnings, passes the first warningLimit on as findings and sums up the rest in
 * one closing line.
 */
#include "common/warnings.h"

#include "common/findings.h"
#include "common/run.h"

void warnUser(Run& run, const char* code, const std::string& file, std::uint32_t line,
              const std::string& text, FindingSpan span) {
  ++run.warningsFound;
  if (run.warningsFound > warningLimit) {
    // Drops the notes meant for this warning, which would otherwise stay behind for a later
    // finding.
    run.related.clear();
    return;
  }
  writeFinding(run, Severity::warning, code, file, line, "warning: " + text, span);
}

void reportHiddenWarnings(Run& run) {
  if (run.warningsFound <= warningLimit) return;
  // With 53 warnings found, 3 are hidden. The line goes straight to writeFinding, as warnUser
  // would suppress it too.
  const std::uint32_t hidden = run.warningsFound - warningLimit;
  writeFinding(run, Severity::warning, "warnings-not-shown", std::string(), 0,
               std::to_string(hidden) + " more warning" + (hidden == 1 ? "" : "s") +
                   " not shown (only the first " + std::to_string(warningLimit) + " are)");
}

bool firstTimeFor(Run& run, OnceWarning kind) {
  const std::uint32_t bit = 1u << static_cast<unsigned>(kind);
  const bool first = (run.onceGiven & bit) == 0;
  run.onceGiven |= bit;
  return first;
}
