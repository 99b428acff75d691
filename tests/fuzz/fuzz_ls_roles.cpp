// The language server's reading of arbitrary texts against the tools' own run on them: one role
// for each line, the fixes on count lines only, and the reading's stop on the run's stop line.
// The first byte chooses the kind of text and the UTF-8 setting.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "editors/gamedata-ls/compile_findings.h"
#include "tests/editors/stop_agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const DocumentKind kinds[] = {DocumentKind::npc, DocumentKind::wep, DocumentKind::arm};
  const DocumentKind kind = kinds[data[0] % 3];
  AnalysisSettings settings;
  settings.utf8 = (data[0] & 0x10) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Analysis analysis = analyzeWithFindings(kind, text, settings);
  if (analysis.roles.size() != analysis.lineStarts.size()) std::abort();
  for (const LineFix& fix : analysis.countFixes) {
    const Role role = analysis.roles.at(fix.line).role;
    if (role != Role::huhCount && role != Role::keywordCount && role != Role::lineCount) {
      std::abort();
    }
  }
  const std::string disagreement = stopDisagreement(analysis);
  if (!disagreement.empty()) {
    std::fprintf(stderr, "%s\n", disagreement.c_str());
    std::abort();
  }
  return 0;
}
