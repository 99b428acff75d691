#pragma once

// The answers of the server's features, each made from a document and its analysis. params are
// the request's parameters as the protocol gives them.

#include "editors/gamedata-ls/document_store.h"
#include "editors/gamedata-ls/protocol_json.h"
#include "editors/gamedata-ls/settings.h"

// The params of textDocument/publishDiagnostics.
json diagnosticsOf(Document& document, const ServerSettings& settings);
json hoverOf(Document& document, const ServerSettings& settings, const json& params);
json codeActionsOf(Document& document, const ServerSettings& settings, const json& params);
