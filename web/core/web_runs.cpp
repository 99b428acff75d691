#include "web/core/web_runs.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "common/code_page_437.h"
#include "common/failure_path.h"
#include "editors/gamedata-ls/analysis.h"
#include "editors/gamedata-ls/compile_findings.h"
#include "host/memory_host.h"
#include "npc/compile_run.h"
#include "npc/npc_dump.h"
#include "shop/shop_dump.h"
#include "shop/shop_settings.h"
#include "shop/stock_run.h"

namespace {

// What the last call gave, part by part.
struct WebResult {
  std::string parts[webPartCount];
  bool given[webPartCount];
};

WebResult result;

void clearResult() {
  for (std::uint32_t part = 0; part < webPartCount; ++part) {
    result.parts[part].clear();
    result.given[part] = false;
  }
}

void keep(WebPart part, const void* bytes, std::uint32_t count) {
  result.parts[part].append(static_cast<const char*>(bytes), count);
  result.given[part] = true;
}

// The memory host of a run with its standard streams and its console kept in the result: the
// console stands for a terminal, as when the tool runs in one.
class KeptStreams final : public HostWrapper {
 public:
  // Given as a Host: as itself, a MemoryHost would select HostWrapper's copy constructor, which
  // is deleted (a copy would forward to the host behind the memory host).
  explicit KeptStreams(MemoryHost& memory) : HostWrapper(static_cast<Host&>(memory)) {}
  void standardOutput(const void* bytes, std::uint32_t count) override {
    keep(webStandardOutput, bytes, count);
  }
  std::uint16_t outputWrite(const void* bytes, std::uint32_t count) override {
    keep(webStandardOutput, bytes, count);
    return 0;
  }
  void standardError(const void* bytes, std::uint32_t count) override {
    keep(webStandardError, bytes, count);
  }
  void consoleOpen() override {}
  std::uint16_t consoleWrite(const void* bytes, std::uint32_t count) override {
    keep(webTable, bytes, count);
    return 0;
  }
  bool consoleIsStandardError() override { return false; }
};

std::string bytesOf(const unsigned char* bytes, std::uint32_t count) {
  return count == 0 ? std::string() : std::string(reinterpret_cast<const char*>(bytes), count);
}

// The file of that name left behind by a run that ended with status: given when the run ended well
// and the file is there, or when its bytes are no longer those it had (before: null for none).
void keepFile(const MemoryHost& memory, const char* name, const std::string* before, int status) {
  const std::string* after = memory.file(name);
  if (after == nullptr) return;
  if (status == 0 || before == nullptr || *after != *before) {
    keep(webFile, after->data(), static_cast<std::uint32_t>(after->size()));
  }
}

// The table of a code page 437 text in UTF-8, as a page shows it: each byte above 127 becomes its
// character (the table's other bytes are printable ASCII and the line ends).
void tableInUtf8() {
  std::string& table = result.parts[webTable];
  std::string converted;
  converted.reserve(table.size());
  unsigned char encoded[4];
  for (const char c : table) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      converted.push_back(c);
    } else {
      converted.append(reinterpret_cast<const char*>(encoded),
                       encodeUtf8(unicodeOfByte(byte), encoded));
    }
  }
  table.swap(converted);
}

const ShopSettings& shopOf(std::uint32_t kind) {
  return kind == webArmour ? armourShop : weaponShop;
}

DocumentKind documentOf(std::uint32_t kind) {
  return kind == webNpc      ? DocumentKind::npc
         : kind == webArmour ? DocumentKind::arm
                             : DocumentKind::wep;
}

void keepText(WebPart part, const std::string& text) {
  keep(part, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
}

// The characters of a line as the editor shows them: bytes of code page 437, or the lead bytes
// of UTF-8.
std::uint32_t charactersOf(std::string_view line, bool utf8) {
  std::uint32_t count = 0;
  for (const char c : line) count += !utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The finding a fix answers: on its finding's line, one that names the fixed line as its cause,
// or, naming none, stands on that line itself (a count that stops the run, a cut).
const Diagnostic* answeredFinding(const Analysis& analysis, const LineFix& fix) {
  const std::uint32_t lastLine =
      analysis.lineStarts.empty() ? 0 : static_cast<std::uint32_t>(analysis.lineStarts.size() - 1);
  for (const Diagnostic& finding : analysis.findings) {
    if ((finding.line < lastLine ? finding.line : lastLine) != fix.findingLine) continue;
    for (const RelatedNote& note : finding.related) {
      if (note.line == fix.line) return &finding;
    }
    if (finding.related.empty() && finding.line == fix.line) return &finding;
  }
  return nullptr;
}

}  // namespace

extern "C" {

int gamedata_compile_npc(const unsigned char* text, std::uint32_t textLength, int utf8,
                         const unsigned char* oldData, std::uint32_t oldLength, int oldGiven) {
  clearResult();
  MemoryHost memory(systemHost());
  memory.putFile(npcSourceName, bytesOf(text, textLength));
  std::string before;
  if (oldGiven) {
    before = bytesOf(oldData, oldLength);
    memory.putFile(npcDataName, before);
  }
  KeptStreams streams(memory);
  int status = 0;
  {
    const auto run = std::make_unique<NpcRun>(streams);
    run->findingFormat = FindingFormat::json;
    run->source.utf8 = utf8 != 0;
    compileNpcText(*run);
    status = run->status;
  }
  if (!utf8) tableInUtf8();
  keepFile(memory, npcDataName, oldGiven ? &before : nullptr, status);
  return status;
}

int gamedata_update_shop(std::uint32_t kind, const unsigned char* text, std::uint32_t textLength,
                         const unsigned char* data, std::uint32_t dataLength, int dataGiven,
                         int utf8) {
  clearResult();
  const ShopSettings& shop = shopOf(kind);
  MemoryHost memory(systemHost());
  memory.putFile(shop.sourceName, bytesOf(text, textLength));
  std::string before;
  if (dataGiven) {
    before = bytesOf(data, dataLength);
    memory.putFile(shop.dataName, before);
  }
  KeptStreams streams(memory);
  int status = 0;
  {
    const auto run = std::make_unique<ShopRun>(streams, shop);
    run->findingFormat = FindingFormat::json;
    run->source.utf8 = utf8 != 0;
    // A page has no program directory: the data file is named, as with --data.
    run->dataPath = shop.dataName;
    updateShopStock(*run);
    status = run->status;
  }
  keepFile(memory, shop.dataName, dataGiven ? &before : nullptr, status);
  return status;
}

int gamedata_dump_npc(const unsigned char* data, std::uint32_t dataLength, int utf8) {
  clearResult();
  MemoryHost memory(systemHost());
  memory.putFile(npcDataName, bytesOf(data, dataLength));
  KeptStreams streams(memory);
  const auto dump = std::make_unique<NpcDump>(streams);
  keepStandardOutputForText(*dump);
  dumpNpcData(*dump, npcDataName, utf8 != 0);
  return dump->status;
}

int gamedata_dump_shop(std::uint32_t kind, const unsigned char* data, std::uint32_t dataLength,
                       std::uint32_t record, int utf8) {
  clearResult();
  const ShopSettings& shop = shopOf(kind);
  MemoryHost memory(systemHost());
  memory.putFile(shop.dataName, bytesOf(data, dataLength));
  KeptStreams streams(memory);
  const auto dump = std::make_unique<ShopDump>(streams, shop);
  keepStandardOutputForText(*dump);
  dumpShopData(*dump, shop.dataName, static_cast<std::uint16_t>(record > 65535 ? 65535 : record),
               utf8 != 0);
  return dump->status;
}

int gamedata_line_roles(std::uint32_t kind, const unsigned char* text, std::uint32_t textLength,
                        int utf8, int hovers) {
  clearResult();
  const DocumentKind document = documentOf(kind);
  const std::string_view view(reinterpret_cast<const char*>(text), textLength);
  AnalysisSettings settings;
  settings.utf8 = utf8 != 0;
  const Analysis analysis = analyze(document, view, settings);
  const std::uint32_t lines = static_cast<std::uint32_t>(analysis.lineStarts.size());
  for (std::uint32_t line = 0; line < lines; ++line) {
    if (hovers) {
      const std::string hover = roleHover(analysis, view, line, settings);
      keep(webRoleHovers, hover.c_str(), static_cast<std::uint32_t>(hover.size() + 1));
    } else {
      const std::string label = roleLabel(analysis, view, line);
      keep(webRoleLabels, label.c_str(), static_cast<std::uint32_t>(label.size() + 1));
    }
  }
  return static_cast<int>(lines);
}

int gamedata_quick_fixes(std::uint32_t kind, const unsigned char* text, std::uint32_t textLength,
                         int utf8) {
  clearResult();
  result.given[webFixes] = true;
  const std::string_view view(reinterpret_cast<const char*>(text), textLength);
  AnalysisSettings settings;
  settings.utf8 = utf8 != 0;
  const Analysis analysis = analyzeWithFindings(documentOf(kind), view, settings);
  int count = 0;
  for (const std::vector<LineFix>* fixes : {&analysis.countFixes, &analysis.nameCuts}) {
    for (const LineFix& fix : *fixes) {
      const Diagnostic* finding = answeredFinding(analysis, fix);
      const std::string_view line =
          view.substr(analysis.lineStarts[fix.line],
                      lineEndOf(analysis, view, fix.line) - analysis.lineStarts[fix.line]);
      keepText(webFixes, fix.title);
      keepText(webFixes, fix.preferred ? "1" : "0");
      keepText(webFixes, std::to_string((finding ? finding->line : fix.findingLine) + 1));
      keepText(webFixes, finding ? finding->code : std::string());
      keepText(webFixes, std::to_string(fix.line + 1));
      keepText(webFixes, std::to_string(charactersOf(line, settings.utf8)));
      keepText(webFixes, fix.newText);
      ++count;
    }
  }
  return count;
}

const unsigned char* gamedata_part(std::uint32_t part) {
  if (part >= webPartCount) return nullptr;
  return reinterpret_cast<const unsigned char*>(result.parts[part].data());
}

std::uint32_t gamedata_part_length(std::uint32_t part) {
  return part < webPartCount ? static_cast<std::uint32_t>(result.parts[part].size()) : 0;
}

int gamedata_part_given(std::uint32_t part) {
  return part < webPartCount && result.given[part] ? 1 : 0;
}

void* gamedata_reserve(std::uint32_t size) {
  return std::malloc(size == 0 ? 1 : size);
}

void gamedata_release(void* block) {
  std::free(block);
}
}
