/*
 * Turns the analysis's folds into whole-line folding ranges, comparing lines only after conversion
 * to editor positions.
 */
#include "editors/gamedata-ls/features.h"

json foldingRangesOf(Document& document, const ServerSettings& settings) {
  const Analysis& analysis = currentAnalysis(document, settings.analysis);
  json folds = json::array();
  for (const Fold& fold : analysis.folds) {
    const json start = positionJson(document, analysis, fold.startLine, 0);
    const json end = positionJson(document, analysis, fold.endLine, UINT32_MAX / 2);
    // A fold within one editor line has nothing to hide.
    if (start["line"] == end["line"]) continue;
    folds.push_back(
        json{{"startLine", start["line"]}, {"endLine", end["line"]}, {"kind", "region"}});
  }
  return folds;
}
