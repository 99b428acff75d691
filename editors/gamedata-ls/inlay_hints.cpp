/*
 * Collects a hint for each line with a role label, from the line of the range's start through that
 * of its end. Without a range whose two ends can be read, the whole document is gone through.
 */
#include "editors/gamedata-ls/features.h"

json inlayHintsOf(Document& document, const ServerSettings& settings, const json& params) {
  const Analysis& analysis = currentAnalysis(document, settings.analysis);
  json hints = json::array();
  if (analysis.lineStarts.empty()) return hints;
  std::uint32_t first = 0;
  // The return above keeps this from wrapping below 0; three lines give 0 to 2.
  std::uint32_t last = static_cast<std::uint32_t>(analysis.lineStarts.size() - 1);
  const json* range = member(params, "range");
  Position start;
  Position end;
  if (range != nullptr && member(*range, "start") != nullptr && member(*range, "end") != nullptr &&
      positionOf(*member(*range, "start"), start) && positionOf(*member(*range, "end"), end)) {
    first = readerLineAt(document, analysis, start);
    last = readerLineAt(document, analysis, end);
  }
  for (std::uint32_t line = first; line <= last; ++line) {
    std::string label = roleLabel(analysis, fileText(document), line);
    if (label.empty()) continue;
    hints.push_back(json{{"position", positionJson(document, analysis, line, UINT32_MAX / 2)},
                         {"label", std::move(label)},
                         {"paddingLeft", true}});
  }
  return hints;
}
