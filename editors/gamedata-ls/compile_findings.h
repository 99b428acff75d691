#pragma once

// The findings of the tools' own run on a text, for the editor: the whole compile of npcmake or
// update of wepmake or armmake, made in process on a memory host that holds the editor's text
// (and, for a shop, a data file of zeros, as --check has it), writes nothing and shows nothing,
// with its warnings and its error kept as they would reach standard error.

#include <string_view>
#include <vector>

#include "editors/gamedata-ls/analysis.h"

// The run's findings on text, of the kind of analysis (the same text's reading), placed on its
// lines and byte columns.
std::vector<Diagnostic> compiledFindings(const Analysis& analysis, std::string_view text,
                                         const AnalysisSettings& settings);

// The whole analysis of a text: its reading, the run's findings and the fixes of them.
Analysis analyzeWithFindings(DocumentKind kind, std::string_view text,
                             const AnalysisSettings& settings);
