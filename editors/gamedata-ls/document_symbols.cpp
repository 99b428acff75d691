/*
 * Turns the analysis's symbol tree into nested protocol symbols, with symbolJson calling itself
 * for children so the JSON keeps the depth and order of the tree.
 */
#include "editors/gamedata-ls/features.h"

namespace {

// The protocol's symbol kinds.
constexpr int objectKind = 19;
constexpr int keyKind = 20;
constexpr int structKind = 23;

json symbolJson(const Document& document, const Analysis& analysis, const Symbol& symbol) {
  const int kind = symbol.kind == OutlineKind::npc       ? objectKind
                   : symbol.kind == OutlineKind::keyword ? keyKind
                                                         : structKind;
  json children = json::array();
  for (const Symbol& child : symbol.children) {
    children.push_back(symbolJson(document, analysis, child));
  }
  // Half of UINT32_MAX stands for the end of the line: positionJson cuts the column to the line's
  // end, and adding the full maximum to a line start would wrap around.
  return json{
      {"name", symbol.name},
      {"kind", kind},
      {"range", rangeJson(document, analysis, symbol.line, 0, symbol.endLine, UINT32_MAX / 2)},
      {"selectionRange", lineRangeJson(document, analysis, symbol.line)},
      {"children", std::move(children)}};
}

}  // namespace

json documentSymbolsOf(Document& document, const ServerSettings& settings) {
  const Analysis& analysis = currentAnalysis(document, settings.analysis);
  json symbols = json::array();
  for (const Symbol& symbol : analysis.symbols) {
    symbols.push_back(symbolJson(document, analysis, symbol));
  }
  return symbols;
}
