/*
 * Builds the publishDiagnostics params by walking the findings of the current analysis, which is
 * made first if stale, and turning reader lines and columns into editor ranges.
 */
#include "editors/gamedata-ls/features.h"

json diagnosticsOf(Document& document, const ServerSettings& settings) {
  // The reference points into document.analysis, so that must not be reset until the result is
  // built.
  const Analysis& analysis = currentAnalysis(document, settings.analysis);
  json diagnostics = json::array();
  for (const Diagnostic& finding : analysis.findings) {
    json diagnostic{{"range", rangeJson(document, analysis, finding.line, finding.column,
                                        finding.endLine, finding.endColumn)},
                    {"severity", static_cast<int>(finding.severity)},
                    {"code", finding.code},
                    {"source", "gamedata"},
                    {"message", finding.message}};
    // The key is left out, not sent as an empty array, when a finding has no notes.
    if (!finding.related.empty()) {
      json related = json::array();
      for (const RelatedNote& note : finding.related) {
        related.push_back(json{
            {"location",
             json{{"uri", document.uri}, {"range", lineRangeJson(document, analysis, note.line)}}},
            {"message", note.message}});
      }
      diagnostic["relatedInformation"] = std::move(related);
    }
    diagnostics.push_back(std::move(diagnostic));
  }
  return json{{"uri", document.uri},
              {"version", document.version},
              {"diagnostics", std::move(diagnostics)}};
}
