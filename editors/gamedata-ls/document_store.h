#pragma once

// The open documents, each with its text as the editor holds it, kept in step by full or
// incremental changes, and its analysis, made again when the text or the settings change.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "editors/gamedata-ls/analysis.h"
#include "editors/gamedata-ls/file_bytes.h"
#include "editors/gamedata-ls/text_positions.h"

struct Document {
  std::string uri;
  std::string languageId;
  DocumentKind kind = DocumentKind::none;
  std::int64_t version = 0;
  std::uint64_t generation = 0;  // counts the changes of the text and of its analysis's settings
  std::string text;
  LineTable lines;
  std::optional<Analysis> analysis;  // empty when stale
  FileBytes file;                    // the bytes the analysis read, made with it
  // Of the last analysis but the first, which pays for the memory the later ones reuse.
  std::chrono::steady_clock::duration analysisTime{};
  int analyses = 0;
  // An edit at a place the text has not (a character behind its line's end, a line behind the
  // last) shows that the editor splits the text into other lines than the protocol's: the text is
  // then unknown until the editor sends it whole again or opens it again. told: the editor was
  // told so.
  bool outOfStep = false;
  bool outOfStepTold = false;
  Position strayPosition{0, 0};
};

// The bytes of the file the document is saved as, of its analysis.
inline std::string_view fileText(const Document& document) {
  return fileText(document.file, document.text);
}
// The file's byte offset of an editor position, and the other way.
inline std::uint32_t fileOffsetOf(const Document& document, Position position) {
  return fileOffsetOf(document.file, document.lines, document.text, position);
}
inline Position editorPositionOf(const Document& document, std::uint32_t offset) {
  return editorPositionOf(document.file, document.lines, document.text, offset);
}

struct TextChange {
  bool whole = true;  // the text replaces the document's; otherwise the range does
  Position start{0, 0};
  Position end{0, 0};
  std::string text;
};

using DocumentStore = std::map<std::string, Document>;

void openDocument(DocumentStore& store, const std::string& uri, DocumentKind kind,
                  std::int64_t version, std::string text);
// Applies one change to the document; the analysis becomes stale. A change of a range the text
// has not puts the document out of step, and is not applied; a whole text puts it back in step.
void changeDocument(Document& document, TextChange change);
// The analysis of the bytes the document's text is saved as, as it is now.
const Analysis& currentAnalysis(Document& document, const AnalysisSettings& settings);
