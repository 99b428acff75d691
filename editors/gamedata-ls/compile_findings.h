#pragma once

// The findings of the tools' own run on a text, for the editor: the whole compile of npcmake,
// made in process on a memory host that holds the editor's text, writes nothing and shows
// nothing, with its warnings and its error kept as they would reach standard error.

#include <string_view>
#include <vector>

#include "editors/gamedata-ls/analysis.h"

// The compile's findings on text, placed on the lines and byte columns of analysis (the same
// text's reading).
std::vector<Diagnostic> compiledNpcFindings(const Analysis& analysis, std::string_view text,
                                            const AnalysisSettings& settings);
