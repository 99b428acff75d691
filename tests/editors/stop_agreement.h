#pragma once

// Whether the server's reading of a text stops where the tools' run stops: the line of a count
// out of range (an NPC text) or of a shop number that is no number, behind which the reading
// marks every line as not read, must be the line of the run's error of that kind, and the other
// way round. A run stopped first by an error of another kind is not compared.

#include <string>

#include "editors/gamedata-ls/analysis.h"

inline std::string stopDisagreement(const Analysis& analysis) {
  const char* stopCode =
      analysis.kind == DocumentKind::npc ? "range-check-error" : "invalid-numeric-format";
  long runStop = -1;
  for (const Diagnostic& finding : analysis.findings) {
    if (finding.severity != DiagnosticSeverity::error) continue;
    if (finding.code != stopCode) return {};
    // The same error number stops a UTF-8 read of a text that is not UTF-8 or not in the code page.
    for (const char* reading : {"not UTF-8", "has no byte in code page 437", "is UTF-16 text"}) {
      if (finding.message.find(reading) != std::string::npos) return {};
    }
    runStop = finding.line;
  }
  long readingStop = -1;
  for (std::uint32_t line = 0; line < analysis.roles.size(); ++line) {
    const LineRole& role = analysis.roles[line];
    if (role.role != Role::notRead || role.owner == line) continue;
    // Behind the EOF line or the fifteenth item nothing is read either, and the run goes on.
    const Role owner = analysis.roles[role.owner].role;
    if (owner == Role::end || owner == Role::notRead) break;
    readingStop = role.owner;
    break;
  }
  // A stop on the last line leaves no line behind it to mark.
  if (readingStop < 0 && runStop >= 0 && runStop + 1 >= static_cast<long>(analysis.roles.size())) {
    readingStop = runStop;
  }
  if (readingStop == runStop) return {};
  return "the reading stops on line " + std::to_string(readingStop + 1) + ", the run on line " +
         std::to_string(runStop + 1);
}
