#pragma once

// Replies written as JSON text straight into the message, for the answers that grow with the
// document (outline, hints, folds): no tree of values is built for them.

#include <cstdint>
#include <string>
#include <string_view>

#include "editors/gamedata-ls/text_positions.h"

// A JSON string of text; a byte that is no part of UTF-8 becomes U+FFFD, as in every other
// message of the server.
void appendJsonString(std::string& out, std::string_view text);
void appendJsonPosition(std::string& out, Position position);
void appendJsonRange(std::string& out, Position start, Position end);
