/*
 * Writes a long answer in turns: startReply opens the message and its array, continueReply adds
 * items until it gives true, and takeReply hands the pieces over. The LongReply carries the place
 * between turns: next, last and whether a comma is due. continueReply asks for the current
 * analysis each time and does not compare generation, so the caller must see that the document is
 * still the one asked about. After true it must not be called again, as it would close the array
 * twice.
 */
#include "editors/gamedata-ls/long_replies.h"

#include "editors/gamedata-ls/json_rpc.h"
#include "editors/gamedata-ls/json_text.h"

namespace {

// Bytes of a piece of a long answer: a new piece is begun once one holds this many, so that no
// piece grows by more than the room it was given.
constexpr std::size_t pieceBytes = 60000;
constexpr std::size_t pieceRoom = 65536;

// The protocol's symbol kinds.
constexpr int objectKind = 19;
constexpr int keyKind = 20;
constexpr int structKind = 23;

// A symbol's children are a run in keywordSymbols: firstChild 40 with 3 children means 40, 41 and
// 42. The whole tree under a top symbol is written in one step.
void appendSymbol(std::string& out, const Document& document, const Analysis& analysis,
                  const Symbol& symbol) {
  const int kind = symbol.kind == OutlineKind::npc       ? objectKind
                   : symbol.kind == OutlineKind::keyword ? keyKind
                                                         : structKind;
  out += "{\"name\":";
  appendJsonString(out, symbolName(analysis, fileText(document), symbol));
  out += ",\"kind\":";
  out += std::to_string(kind);
  const Position start = editorPositionAt(document, analysis, symbol.line, 0);
  out += ",\"range\":";
  appendJsonRange(out, start, editorPositionAt(document, analysis, symbol.endLine, UINT32_MAX / 2));
  // Both ranges begin at start, so the selection lies inside the range, as the protocol demands.
  out += ",\"selectionRange\":";
  appendJsonRange(out, start, editorPositionAt(document, analysis, symbol.line, UINT32_MAX / 2));
  out += ",\"children\":[";
  for (std::uint32_t i = 0; i < symbol.children; ++i) {
    if (i > 0) out += ',';
    appendSymbol(out, document, analysis, analysis.keywordSymbols[symbol.firstChild + i]);
  }
  out += "]}";
}

}  // namespace

LongReply startReply(const json& id, Document& document, const AnalysisSettings& settings,
                     ReplyKind kind, const json& params) {
  LongReply reply;
  reply.id = id;
  reply.uri = document.uri;
  reply.generation = document.generation;
  reply.kind = kind;
  // The answer is written into its message, which is sent as it is.
  reply.text = resultMessageStart(id);
  reply.text.push_back('[');
  if (kind != ReplyKind::hints) return reply;
  const Analysis& analysis = currentAnalysis(document, settings);
  reply.next = 0;
  reply.last =
      analysis.lineStarts.empty() ? 0 : static_cast<std::uint32_t>(analysis.lineStarts.size() - 1);
  // With next 1 behind last 0, the first turn finds no line to write and closes an empty array.
  if (analysis.lineStarts.empty()) reply.next = 1;
  const json* range = member(params, "range");
  Position start;
  Position end;
  if (range != nullptr && member(*range, "start") != nullptr && member(*range, "end") != nullptr &&
      positionOf(*member(*range, "start"), start) && positionOf(*member(*range, "end"), end) &&
      !analysis.lineStarts.empty()) {
    reply.next = readerLineAt(document, analysis, start);
    reply.last = readerLineAt(document, analysis, end);
  }
  return reply;
}

bool continueReply(LongReply& reply, Document& document, const AnalysisSettings& settings,
                   std::uint32_t steps) {
  const Analysis& analysis = currentAnalysis(document, settings);
  std::string& out = reply.text;
  // Called only when an item is sure to follow, else a comma would be left over. Pieces are cut
  // here, between items, and the flag any lives in the reply so that a new turn still puts its
  // comma.
  const auto comma = [&] {
    if (out.size() >= pieceBytes) {
      reply.pieces.push_back(std::move(out));
      out = std::string();
      out.reserve(pieceRoom);
    }
    if (reply.any) out += ',';
    reply.any = true;
  };
  switch (reply.kind) {
    case ReplyKind::symbols:
      // With 250 symbols and 100 steps a turn, the turns write 100, 100 and 50, and the third
      // gives true.
      for (; steps > 0 && reply.next < analysis.symbols.size(); --steps, ++reply.next) {
        comma();
        appendSymbol(out, document, analysis, analysis.symbols[reply.next]);
      }
      if (reply.next < analysis.symbols.size()) return false;
      break;
    case ReplyKind::folds:
      for (; steps > 0 && reply.next < analysis.folds.size(); --steps, ++reply.next) {
        const Fold& fold = analysis.folds[reply.next];
        const Position start = editorPositionAt(document, analysis, fold.startLine, 0);
        const Position end = editorPositionAt(document, analysis, fold.endLine, UINT32_MAX / 2);
        // A fold passed over still uses up a step, as does a hint line without a label below, so a
        // turn is bounded either way.
        if (start.line == end.line) continue;
        comma();
        out += "{\"startLine\":";
        out += std::to_string(start.line);
        out += ",\"endLine\":";
        out += std::to_string(end.line);
        out += ",\"kind\":\"region\"}";
      }
      if (reply.next < analysis.folds.size()) return false;
      break;
    case ReplyKind::hints:
      for (; steps > 0 && reply.next <= reply.last; --steps, ++reply.next) {
        const std::string label = roleLabel(analysis, fileText(document), reply.next);
        if (label.empty()) continue;
        comma();
        out += "{\"position\":";
        appendJsonPosition(out, editorPositionAt(document, analysis, reply.next, UINT32_MAX / 2));
        out += ",\"label\":";
        appendJsonString(out, label);
        out += ",\"paddingLeft\":true}";
      }
      if (reply.next <= reply.last) return false;
      break;
  }
  out += ']';
  out += resultMessageEnd;
  return true;
}

OutgoingMessage takeReply(LongReply& reply) {
  // text goes last, behind the full pieces; the reply is used up afterwards.
  reply.pieces.push_back(std::move(reply.text));
  return OutgoingMessage(std::move(reply.pieces));
}
