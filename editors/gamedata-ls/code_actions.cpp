/*
 * Answers an editor's request for quick fixes on a selected range. The range is mapped to the
 * reader's lines, then compared with the count fixes and name cuts that the analysis already
 * holds. Each match becomes an edit that replaces one whole line of the document.
 */
#include "editors/gamedata-ls/features.h"

namespace {

json actionJson(const Document& document, const Analysis& analysis, const LineFix& fix,
                bool preferred) {
  json edit{{"range", lineRangeJson(document, analysis, fix.line)}, {"newText", fix.newText}};
  json changes = json::object();
  changes[document.uri] = json::array({std::move(edit)});
  return json{{"title", fix.title},
              {"kind", "quickfix"},
              {"isPreferred", preferred},
              {"edit", json{{"changes", std::move(changes)}}}};
}

// The block of a line: the "#@" line at or above it (the first line for a shop text).
std::uint32_t blockOf(const Analysis& analysis, std::uint32_t line) {
  // A shop text is one block, so its count fixes are offered from every line.
  if (analysis.kind != DocumentKind::npc) return 0;
  for (std::uint32_t i = line + 1; i-- > 0;) {
    if (i < analysis.roles.size() && analysis.roles[i].role == Role::npcName) return i;
  }
  // No block starts at or above the line.
  return UINT32_MAX;
}

}  // namespace

json codeActionsOf(Document& document, const ServerSettings& settings, const json& params) {
  const Analysis& analysis = currentAnalysis(document, settings.analysis);
  json actions = json::array();
  const json* range = member(params, "range");
  Position start;
  Position end;
  // The null tests come first because the positions are dereferenced right behind them; a
  // malformed range gives an empty list.
  if (range == nullptr || member(*range, "start") == nullptr || member(*range, "end") == nullptr ||
      !positionOf(*member(*range, "start"), start) || !positionOf(*member(*range, "end"), end) ||
      analysis.lineStarts.empty()) {
    return actions;
  }
  const std::uint32_t first = readerLineAt(document, analysis, start);
  const std::uint32_t last = readerLineAt(document, analysis, end);
  // A count fix is offered anywhere in its block; a cut on its own line.
  const std::uint32_t firstBlock = blockOf(analysis, first);
  const std::uint32_t lastBlock = blockOf(analysis, last);
  for (const LineFix& fix : analysis.countFixes) {
    const std::uint32_t block = blockOf(analysis, fix.line);
    // The last test is needed because two lines above the first block would otherwise match each
    // other as UINT32_MAX.
    if (block >= firstBlock && block <= lastBlock && block != UINT32_MAX) {
      actions.push_back(actionJson(document, analysis, fix, true));
    }
  }
  for (const LineFix& fix : analysis.nameCuts) {
    if (fix.line >= first && fix.line <= last) {
      actions.push_back(actionJson(document, analysis, fix, false));
    }
  }
  return actions;
}
