#pragma once

// Reading the members of protocol messages without exceptions, and writing the positions and
// ranges of a document's lines.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "editors/gamedata-ls/document_store.h"

using nlohmann::json;

// The member of an object, or nullptr when the value is no object or has no such member.
const json* member(const json& value, const char* name);
bool stringMember(const json& value, const char* name, std::string& out);
bool integerMember(const json& value, const char* name, std::int64_t& out);
bool positionOf(const json& value, Position& out);
// textDocument.uri of a request's params.
bool documentUri(const json& params, std::string& uri);

// The byte offset of column column of the reader's line line (behind the last line: where the
// reader ends), and its editor position.
std::uint32_t offsetInText(const Analysis& analysis, std::string_view text, std::uint32_t line,
                           std::uint32_t column);
Position editorPositionAt(const Document& document, const Analysis& analysis, std::uint32_t line,
                          std::uint32_t column);
// The editor's position of byte column column of the reader's line line.
json positionJson(const Document& document, const Analysis& analysis, std::uint32_t line,
                  std::uint32_t column);
json rangeJson(const Document& document, const Analysis& analysis, std::uint32_t line,
               std::uint32_t column, std::uint32_t endLine, std::uint32_t endColumn);
// The whole of a reader's line, its line end left out.
json lineRangeJson(const Document& document, const Analysis& analysis, std::uint32_t line);
// The reader's line at an editor position.
std::uint32_t readerLineAt(const Document& document, const Analysis& analysis, Position position);
