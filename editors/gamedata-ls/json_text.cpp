/*
 * Appends JSON to the end of the caller's string; a range is written as two positions. A string of
 * ASCII without controls, quotes or backslashes is copied between quotes, and others go through
 * the library's dump.
 */
#include "editors/gamedata-ls/json_text.h"

#include <nlohmann/json.hpp>

void appendJsonString(std::string& out, std::string_view text) {
  bool plain = true;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    plain = plain && byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
  }
  if (plain) {
    out += '"';
    out.append(text.data(), text.size());
    out += '"';
    return;
  }
  // With the default handler, dump would throw on bytes that are not UTF-8.
  out += nlohmann::json(std::string(text))
             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendJsonPosition(std::string& out, Position position) {
  out += "{\"line\":";
  out += std::to_string(position.line);
  out += ",\"character\":";
  out += std::to_string(position.character);
  out += '}';
}

void appendJsonRange(std::string& out, Position start, Position end) {
  out += "{\"start\":";
  appendJsonPosition(out, start);
  out += ",\"end\":";
  appendJsonPosition(out, end);
  out += '}';
}
