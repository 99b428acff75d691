/*
 * Answers a hover with the role text of the line under the cursor. The position becomes a file
 * offset and that a line of one analysis, whose range goes back with the text. The result is JSON
 * null if the position cannot be read, the analysis has no lines, or the line has nothing to show.
 */
#include "editors/gamedata-ls/features.h"

json hoverOf(Document& document, const ServerSettings& settings, const json& params) {
  const Analysis& analysis = currentAnalysis(document, settings.analysis);
  const json* where = member(params, "position");
  Position position;
  if (where == nullptr || !positionOf(*where, position) || analysis.lineStarts.empty()) {
    return nullptr;
  }
  const std::uint32_t offset = fileOffsetOf(document, position);
  if (offset > analysis.textEnd) {
    return json{{"contents", json{{"kind", "plaintext"},
                                  {"value", "Not read: behind the Ctrl-Z that ends the text"}}}};
  }
  const std::uint32_t line = lineOfOffset(analysis, offset);
  std::string words = roleHover(analysis, fileText(document), line, settings.analysis);
  if (words.empty()) return nullptr;
  return json{{"contents", json{{"kind", "plaintext"}, {"value", std::move(words)}}},
              {"range", lineRangeJson(document, analysis, line)}};
}
