#pragma once

// The answers that grow with the document: its outline, its folds and the inlay hints of a
// range. Each is written as JSON text a piece at a time, so that the server can answer other
// messages between the pieces (a hover, a change, a cancel) while one runs on a big text.

#include <cstdint>
#include <string>
#include <vector>

#include "editors/gamedata-ls/document_store.h"
#include "editors/gamedata-ls/protocol_json.h"

// A message to write: its body in one piece, or a long answer's in the pieces it was written in,
// which are written one after the other so that the whole body is never held in one string.
struct OutgoingMessage {
  OutgoingMessage(std::string body) { pieces.push_back(std::move(body)); }  // NOLINT: implicit
  explicit OutgoingMessage(std::vector<std::string> written) : pieces(std::move(written)) {}
  std::vector<std::string> pieces;
};

enum class ReplyKind : std::uint8_t { symbols, folds, hints };

struct LongReply {
  json id;
  std::string uri;
  std::uint64_t generation = 0;  // of the document when asked; another means it changed
  ReplyKind kind = ReplyKind::symbols;
  std::uint32_t next = 0;           // the next symbol, fold or line
  std::uint32_t last = 0;           // the last line of the hints
  bool any = false;                 // an item is written
  std::vector<std::string> pieces;  // the answer's message so far: full pieces, then text
  std::string text;
};

// A reply to a request of kind on document, its hints' range from params.
LongReply startReply(const json& id, Document& document, const AnalysisSettings& settings,
                     ReplyKind kind, const json& params);
// Writes at most steps more items of the reply; true when it is whole (its message is then
// taken with takeReply).
bool continueReply(LongReply& reply, Document& document, const AnalysisSettings& settings,
                   std::uint32_t steps);
// The written message of a whole reply.
OutgoingMessage takeReply(LongReply& reply);
