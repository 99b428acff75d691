#include "editors/gamedata-ls/compile_findings.h"

#include <memory>
#include <string>

#include "common/printable_text.h"
#include "common/run.h"
#include "host/memory_host.h"
#include "npc/compile_run.h"
#include "shop/shop_settings.h"
#include "shop/stock_run.h"

namespace {

// The system host with nothing of a run reaching the server's own streams and state: standard
// output carries the protocol, and the server's stops are its own.
class SilentHost final : public HostWrapper {
 public:
  SilentHost() : HostWrapper(systemHost()) {}
  void standardOutput(const void*, std::uint32_t) override {}
  std::uint16_t outputWrite(const void*, std::uint32_t) override { return 0; }
  void standardError(const void*, std::uint32_t) override {}
  void consoleOpen() override {}
  std::uint16_t consoleWrite(const void*, std::uint32_t) override { return 0; }
  void setTextEncoding(TextEncoding) override {}
  void installEventHandlers(const HostEvents&) override {}
  void setStopCleanup(const char*, const char*) override {}
  void runStopCleanup() override {}
  void holdSignals() override {}
  void releaseSignals() override {}
};

// The byte column of character column (1-based) of line; 0-based, at most the line's length.
std::uint32_t byteColumn(const Analysis& analysis, std::string_view text, std::uint32_t line,
                         std::uint64_t column, bool utf8) {
  const std::uint32_t start = analysis.lineStarts[line];
  const std::uint32_t end = analysis.lineEnds[line];
  std::uint32_t at = start;
  for (std::uint64_t passed = 1; passed < column && at < end; ++passed) {
    ++at;
    // A character of a UTF-8 text is its lead byte and the continuation bytes behind it.
    while (utf8 && at < end && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return at - start;
}

}  // namespace

std::vector<Diagnostic> compiledFindings(const Analysis& analysis, std::string_view text,
                                         const AnalysisSettings& settings) {
  std::vector<Finding> found;
  {
    SilentHost silent;
    MemoryHost memory(silent, MemoryHost::Writes::measured);
    if (analysis.kind == DocumentKind::npc) {
      memory.putFile(npcSourceName, std::string(text));
      const auto run = std::make_unique<NpcRun>(memory);
      run->collected = &found;
      run->source.utf8 = settings.utf8;
      run->tableWanted = false;
      compileNpcText(*run);
    } else {
      // As a check does: record 0 of the data file is zeros, so that no data file is needed.
      const ShopSettings& shop = analysis.kind == DocumentKind::wep ? weaponShop : armourShop;
      memory.putFile(shop.sourceName, std::string(text));
      memory.putFile(shop.dataName, std::string(3 * std::size_t{shop.recordSize}, '\0'));
      const auto run = std::make_unique<ShopRun>(memory, shop);
      run->collected = &found;
      run->source.utf8 = settings.utf8;
      run->dataPath = shop.dataName;
      updateShopStock(*run);
    }
  }
  std::vector<Diagnostic> diagnostics;
  // The reader's line of a finding's line; behind the last line (an empty text, the line behind
  // the last line end), the place where the reader ends.
  const std::uint32_t lines = static_cast<std::uint32_t>(analysis.lineStarts.size());
  const auto lineOf = [&](std::uint32_t line) {
    return line == 0 ? 0 : (line - 1 < lines ? line - 1 : lines);
  };
  for (const Finding& finding : found) {
    Diagnostic diagnostic{};
    diagnostic.line = lineOf(finding.line);
    const bool onALine = finding.line != 0 && diagnostic.line < lines;
    diagnostic.column =
        onALine ? byteColumn(analysis, text, diagnostic.line, finding.column, settings.utf8) : 0;
    if (!onALine) {
      diagnostic.endLine = diagnostic.line;
      diagnostic.endColumn = 0;
    } else if (finding.endLine > finding.line) {
      // The whole line, to its end.
      diagnostic.endLine = diagnostic.line;
      diagnostic.endColumn =
          analysis.lineEnds[diagnostic.line] - analysis.lineStarts[diagnostic.line];
    } else {
      diagnostic.endLine = diagnostic.line;
      diagnostic.endColumn =
          byteColumn(analysis, text, diagnostic.line, finding.endColumn, settings.utf8);
    }
    diagnostic.severity = finding.severity == Severity::error ? DiagnosticSeverity::error
                                                              : DiagnosticSeverity::warning;
    diagnostic.code = finding.code;
    // Quoted as the tool quotes them: controls as \xHH or U+XXXX.
    diagnostic.message = printableText(finding.message);
    for (const RelatedPlace& place : finding.related) {
      diagnostic.related.push_back(RelatedNote{lineOf(place.line), printableText(place.message)});
    }
    diagnostics.push_back(std::move(diagnostic));
  }
  return diagnostics;
}

Analysis analyzeWithFindings(DocumentKind kind, std::string_view text,
                             const AnalysisSettings& settings) {
  Analysis analysis = analyze(kind, text, settings);
  if (kind != DocumentKind::none) {
    analysis.findings = compiledFindings(analysis, text, settings);
    offerFixes(analysis, text, settings);
  }
  return analysis;
}
