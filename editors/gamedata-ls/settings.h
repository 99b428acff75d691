#pragma once

// The server's settings: which documents are texts of which kind, and how their characters are
// stored. They come in the initialization options and in configuration changes, as
// {"files": {"GLOB or NAME": "npc" | "wep" | "arm"}, "utf8": true}, also under "gamedata".

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "editors/gamedata-ls/analysis.h"

struct ServerSettings {
  std::vector<std::pair<std::string, DocumentKind>> files;
  AnalysisSettings analysis;
  // The wait after a change before its diagnostics: none while the text's analysis is fast,
  // debounce when it is slow; always debounce when the editor sets it.
  std::chrono::milliseconds debounce{150};
  bool debounceSet = false;
};

// Takes what the options set; anything of another form is left as it was.
void applySettings(ServerSettings& settings, const nlohmann::json& options);

// The kind of the document at uri: the editor's language id first (gamedata-npc, gamedata-wep,
// gamedata-arm), then the name, npc.txt, wep.txt and arm.txt in any letter case, then the first
// entry of files that matches (a pattern without "/" is matched against the file's name, one
// with "/" against the end of its path; "*" stands for any characters but "/", "**" for any,
// "?" for one).
DocumentKind documentKindOf(const ServerSettings& settings, const std::string& uri,
                            const std::string& languageId = {});

bool globMatches(std::string_view pattern, std::string_view text);
