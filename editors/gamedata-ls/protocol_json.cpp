/*
 * Picks typed values out of JSON message params and turns the analysis's line and column numbers
 * into editor positions and ranges. The readers report a missing or mistyped member by returning
 * false or nullptr, so a caller tests the result instead of catching an exception. On the writing
 * side a line and byte column become a byte offset in offsetInText, then an editor position, then
 * JSON; readerLineAt goes the opposite way.
 */
#include "editors/gamedata-ls/protocol_json.h"

const json* member(const json& value, const char* name) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(name);
  // The pointer refers into value, so it holds only while value lives and is not changed.
  return found == value.end() ? nullptr : &*found;
}

bool stringMember(const json& value, const char* name, std::string& out) {
  const json* found = member(value, name);
  if (found == nullptr || !found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

bool integerMember(const json& value, const char* name, std::int64_t& out) {
  const json* found = member(value, name);
  if (found == nullptr || !found->is_number_integer()) return false;
  out = found->get<std::int64_t>();
  return true;
}

bool positionOf(const json& value, Position& out) {
  std::int64_t line = 0;
  std::int64_t character = 0;
  // The range is checked in 64 bits before the casts, so that -1 or 4294967296 is refused instead
  // of wrapping to another line.
  if (!integerMember(value, "line", line) || !integerMember(value, "character", character) ||
      line < 0 || character < 0 || line > UINT32_MAX || character > UINT32_MAX) {
    return false;
  }
  out = Position{static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(character)};
  return true;
}

bool documentUri(const json& params, std::string& uri) {
  const json* document = member(params, "textDocument");
  return document != nullptr && stringMember(*document, "uri", uri);
}

std::uint32_t offsetInText(const Analysis& analysis, std::string_view text, std::uint32_t line,
                           std::uint32_t column) {
  if (analysis.lineStarts.empty()) return analysis.textEnd;
  // Behind the last line: where the reader ends.
  if (line >= analysis.lineStarts.size()) return analysis.textEnd;
  const std::uint32_t at = analysis.lineStarts[line] + column;
  const std::uint32_t end = lineEndOf(analysis, text, line);
  // A column past the end stops there: on a line from offset 40 to 52, column 5 gives 45 and
  // column 100 gives 52.
  return at < end ? at : end;
}

Position editorPositionAt(const Document& document, const Analysis& analysis, std::uint32_t line,
                          std::uint32_t column) {
  return editorPositionOf(document, offsetInText(analysis, fileText(document), line, column));
}

json positionJson(const Document& document, const Analysis& analysis, std::uint32_t line,
                  std::uint32_t column) {
  const Position position = editorPositionAt(document, analysis, line, column);
  return json{{"line", position.line}, {"character", position.character}};
}

json rangeJson(const Document& document, const Analysis& analysis, std::uint32_t line,
               std::uint32_t column, std::uint32_t endLine, std::uint32_t endColumn) {
  return json{{"start", positionJson(document, analysis, line, column)},
              {"end", positionJson(document, analysis, endLine, endColumn)}};
}

json lineRangeJson(const Document& document, const Analysis& analysis, std::uint32_t line) {
  // offsetInText cuts this column back to the line's end. Half the maximum leaves room to add a
  // line start of up to 2147483648 without wrapping.
  return rangeJson(document, analysis, line, 0, line, UINT32_MAX / 2);
}

std::uint32_t readerLineAt(const Document& document, const Analysis& analysis, Position position) {
  return lineOfOffset(analysis, fileOffsetOf(document, position));
}
