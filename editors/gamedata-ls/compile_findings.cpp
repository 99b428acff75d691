#include "editors/gamedata-ls/compile_findings.h"

#include <algorithm>
#include <cstring>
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

// The memory host with the text of the run read from the server's own bytes: the memory host
// holds a file of the text's size whose bytes it does not keep (and answers every call on it as
// on any file), and what a read of it gives is taken from the text, so the text is not copied.
class LentTextHost final : public HostWrapper {
 public:
  LentTextHost(MemoryHost& memory, const std::string& name, std::string_view text)
      : HostWrapper(memory), name_(name), text_(text) {
    memory.putSizedFile(name, static_cast<std::int64_t>(text.size()));
  }
  std::uint16_t openText(const std::string& name, HostHandle& handle) override {
    const std::uint16_t error = HostWrapper::openText(name, handle);
    if (error == 0 && name == name_) lend(handle);
    return error;
  }
  std::uint16_t openFile(const std::string& name, std::uint8_t accessAndSharing,
                         HostHandle& handle) override {
    const std::uint16_t error = HostWrapper::openFile(name, accessAndSharing, handle);
    if (error == 0 && name == name_) lend(handle);
    return error;
  }
  std::uint16_t read(HostHandle handle, void* buffer, std::uint32_t count,
                     std::uint32_t& got) override {
    const std::uint16_t error = HostWrapper::read(handle, buffer, count, got);
    if (Lent* lent = lentOf(handle)) {
      const std::uint64_t from = std::min<std::uint64_t>(lent->position, text_.size());
      const std::uint64_t bytes = std::min<std::uint64_t>(got, text_.size() - from);
      if (bytes > 0) std::memcpy(buffer, text_.data() + from, static_cast<std::size_t>(bytes));
      lent->position += got;
    }
    return error;
  }
  std::uint16_t seek(HostHandle handle, std::int64_t offset) override {
    const std::uint16_t error = HostWrapper::seek(handle, offset);
    Lent* lent = lentOf(handle);
    if (error == 0 && lent != nullptr) lent->position = static_cast<std::uint64_t>(offset);
    return error;
  }
  std::uint16_t close(HostHandle handle) override {
    if (Lent* lent = lentOf(handle)) lent->handle = noHostHandle;
    return HostWrapper::close(handle);
  }

 private:
  struct Lent {
    HostHandle handle = noHostHandle;
    std::uint64_t position = 0;
  };
  void lend(HostHandle handle) {
    for (Lent& lent : lent_) {
      if (lent.handle == noHostHandle) {
        lent = Lent{handle, 0};
        return;
      }
    }
  }
  Lent* lentOf(HostHandle handle) {
    if (handle == noHostHandle) return nullptr;
    for (Lent& lent : lent_) {
      if (lent.handle == handle) return &lent;
    }
    return nullptr;
  }
  std::string name_;
  std::string_view text_;
  Lent lent_[4];  // a run opens its text once, and may look at it again while it is open
};

// The byte column of character column (1-based) of line; 0-based, at most the line's length.
std::uint32_t byteColumn(const Analysis& analysis, std::string_view text, std::uint32_t line,
                         std::uint64_t column, bool utf8) {
  const std::uint32_t start = analysis.lineStarts[line];
  const std::uint32_t end = lineEndOf(analysis, text, line);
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
      LentTextHost lent(memory, npcSourceName, text);
      const auto run = std::make_unique<NpcRun>(lent);
      run->collected = &found;
      run->source.utf8 = settings.utf8;
      run->tableWanted = false;
      compileNpcText(*run);
    } else {
      // As a check does: record 0 of the data file is zeros, so that no data file is needed.
      const ShopSettings& shop = analysis.kind == DocumentKind::wep ? weaponShop : armourShop;
      LentTextHost lent(memory, shop.sourceName, text);
      memory.putFile(shop.dataName, std::string(3 * std::size_t{shop.recordSize}, '\0'));
      const auto run = std::make_unique<ShopRun>(lent, shop);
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
          lineEndOf(analysis, text, diagnostic.line) - analysis.lineStarts[diagnostic.line];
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
