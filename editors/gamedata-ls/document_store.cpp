/*
 * Keeps the text, line table and analysis of each open document in step. An applied change
 * rebuilds the line table at once but only drops the analysis, which currentAnalysis makes again
 * when it is next asked for. Changes must come in the editor's order, as each range counts in the
 * text the one before it left.
 */
#include "editors/gamedata-ls/document_store.h"

#include "editors/gamedata-ls/compile_findings.h"

namespace {

// A text as it came from the message's reader, whose room may have grown to twice its size: a
// text with much room to spare is given the room it needs.
std::string keptText(std::string&& text) {
  // For 10000 bytes of text, room is given back once more than 6596 bytes are spare.
  if (text.capacity() - text.size() > text.size() / 4 + 4096) text.shrink_to_fit();
  return std::move(text);
}

}  // namespace

void openDocument(DocumentStore& store, const std::string& uri, DocumentKind kind,
                  std::int64_t version, std::string text) {
  Document& document = store[uri];
  document.uri = uri;
  document.kind = kind;
  document.version = version;
  document.text = keptText(std::move(text));
  document.lines = lineTableOf(document.text);
  document.analysis.reset();
  document.outOfStep = false;
  ++document.generation;
}

void changeDocument(Document& document, TextChange change) {
  ++document.generation;
  if (change.whole) {
    document.text = keptText(std::move(change.text));
    document.outOfStep = false;
  } else {
    if (document.outOfStep) return;
    for (const Position& position : {change.start, change.end}) {
      if (!holdsPosition(document.lines, document.text, position)) {
        document.outOfStep = true;
        document.strayPosition = position;
        document.analysis.reset();
        return;
      }
    }
    std::uint32_t from = offsetOf(document.lines, document.text, change.start);
    std::uint32_t to = offsetOf(document.lines, document.text, change.end);
    // The length below is unsigned and would wrap for a range given backwards.
    if (to < from) std::swap(from, to);
    document.text.replace(from, to - from, change.text);
  }
  document.lines = lineTableOf(document.text);
  document.analysis.reset();
}

const Analysis& currentAnalysis(Document& document, const AnalysisSettings& settings) {
  // An analysis at hand is returned without a look at settings, so whoever changes them must reset
  // it first.
  if (!document.analysis) {
    const auto start = std::chrono::steady_clock::now();
    // Filled before the analysis, since fileText reads it.
    document.file = fileBytesOf(document.text, document.lines, settings.utf8);
    document.analysis = analyzeWithFindings(document.kind, fileText(document), settings);
    if (document.analyses++ > 0) document.analysisTime = std::chrono::steady_clock::now() - start;
  }
  return *document.analysis;
}
