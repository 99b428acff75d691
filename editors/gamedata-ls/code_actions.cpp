/*
 * Answers a request for the quick fixes of a range. The analysis is brought up to date first, then
 * the range is turned into the reader's lines, and the count fixes and name cuts that touch its
 * first or last line or those between become edits of one whole line each, filed under the
 * document's URI.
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

}  // namespace

json codeActionsOf(Document& document, const ServerSettings& settings, const json& params) {
  const Analysis& analysis = currentAnalysis(document, settings.analysis);
  json actions = json::array();
  const json* range = member(params, "range");
  Position start;
  Position end;
  if (range == nullptr || member(*range, "start") == nullptr || member(*range, "end") == nullptr ||
      !positionOf(*member(*range, "start"), start) || !positionOf(*member(*range, "end"), end) ||
      analysis.lineStarts.empty()) {
    return actions;
  }
  const std::uint32_t first = readerLineAt(document, analysis, start);
  const std::uint32_t last = readerLineAt(document, analysis, end);
  // A fix is offered on the line it edits and on the line of its finding, once.
  const auto within = [&](std::uint32_t line) { return line >= first && line <= last; };
  std::vector<const LineFix*> offered;
  for (const std::vector<LineFix>* fixes : {&analysis.countFixes, &analysis.nameCuts}) {
    for (const LineFix& fix : *fixes) {
      if (!within(fix.line) && !within(fix.findingLine)) continue;
      bool again = false;
      for (const LineFix* before : offered) {
        // The same line and new text make the same edit, whatever the title; the first met stays,
        // so a count fix goes before a name cut.
        again = again || (before->line == fix.line && before->newText == fix.newText);
      }
      if (again) continue;
      offered.push_back(&fix);
      actions.push_back(actionJson(document, analysis, fix, fix.preferred));
    }
  }
  return actions;
}
