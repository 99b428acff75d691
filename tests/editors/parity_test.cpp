// The real gamedata-ls against the real tools over generated texts: empty texts, control
// characters, Ctrl-Z, every mix of line ends, counts right and wrong. The text goes to the server
// as a client that opened the file in code page 437 sends it; the server's diagnostics must be
// the findings of `--check --diagnostics=json` on the file (a shop text's against a blank data
// file given with --data), placed on the editor's lines.

#include <gtest/gtest.h>

#include <cstdio>

#include "common/code_page_437.h"
#include "shop/shop_settings.h"
#include "tests/editors/ls_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

struct Random {
  std::uint32_t state;
  bool clean = false;  // no oddities, no wrong counts
  std::uint32_t next(std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  }
  bool chance(std::uint32_t inHundred) { return next(100) < inHundred; }
};

// What may stand in a line besides letters: controls, UTF-8 of a C1 control or of a control of
// the text direction, bytes of the code page above 127, a Ctrl-Z.
const std::vector<std::string> oddities = {
    "\t",   "\x01", "\x07",     "\x08",     "\x0B",         "\x0C",         "\x1B[31m",
    "\x1F", "\x7F", "\xC2\x89", "\xC2\x9B", "\xE2\x80\xAE", "\xE2\x81\xA6", "\x82",
    "\xDB", "\xFF", "\x1A",     " ",        "#@",
};

std::string wordsLine(Random& random, int length) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz ABCDE.,?!";
  std::string line;
  for (int i = 0; i < length; ++i) line += letters[random.next(sizeof letters - 1)];
  if (!random.clean && random.chance(15)) {
    line.insert(random.next(static_cast<std::uint32_t>(line.size() + 1)),
                oddities[random.next(static_cast<std::uint32_t>(oddities.size()))]);
  }
  return line;
}

std::string countLine(Random& random, int value) {
  if (random.clean) return std::to_string(value);
  if (random.chance(6)) return std::to_string(value + (random.chance(50) ? 1 : -1));
  if (random.chance(2)) return wordsLine(random, 3);
  if (random.chance(2)) return std::to_string(value) + " ";
  return std::to_string(value);
}

std::vector<std::string> npcLines(Random& random) {
  std::vector<std::string> lines;
  if (random.chance(70)) lines.push_back("Villagers " + wordsLine(random, 8));
  const int blocks = static_cast<int>(random.next(4));
  for (int b = 0; b < blocks; ++b) {
    lines.push_back("#@" + wordsLine(random, 3 + static_cast<int>(random.next(16))));
    const int huhs = static_cast<int>(random.next(4));
    lines.push_back(countLine(random, huhs));
    for (int h = 0; h < huhs; ++h) lines.push_back(wordsLine(random, 4 + random.next(64)));
    const int keywords = static_cast<int>(random.next(4));
    lines.push_back(countLine(random, keywords));
    for (int k = 0; k < keywords; ++k) {
      lines.push_back(wordsLine(random, 2 + random.next(17)));
      const int answers = static_cast<int>(random.next(4));
      lines.push_back(countLine(random, answers));
      for (int a = 0; a < answers; ++a) lines.push_back(wordsLine(random, random.next(80)));
    }
    if (random.chance(40)) lines.push_back("");
    if (random.chance(30)) lines.push_back("-- " + wordsLine(random, 6) + " --");
  }
  if (random.chance(80)) lines.push_back(random.chance(80) ? "EOF" : "eof");
  if (random.chance(20)) lines.push_back("behind the end");
  return lines;
}

std::vector<std::string> shopLines(Random& random) {
  std::vector<std::string> lines;
  const int headings = random.chance(80) ? 7 : static_cast<int>(random.next(8));
  for (int h = 0; h < headings; ++h) lines.push_back("heading " + std::to_string(h + 1));
  const int items = static_cast<int>(random.next(17));
  for (int i = 0; i < items; ++i) {
    lines.push_back(wordsLine(random, 3 + random.next(20)));
    for (int n = 0; n < 3; ++n) {
      if (random.chance(4)) lines.push_back("");
      if (random.chance(4)) {
        lines.push_back(wordsLine(random, 3));
      } else {
        lines.push_back(std::to_string(static_cast<int>(random.next(70000)) - 100));
      }
    }
    lines.push_back("------");
  }
  return lines;
}

// The lines joined by line ends of one of the mixes.
std::string joined(Random& random, const std::vector<std::string>& lines) {
  static const std::vector<std::vector<std::string>> mixes = {
      {"\r\n"},       {"\n"},       {"\r"},         {"\r\n", "\n"}, {"\n", "\r"},
      {"\n", "\r\n"}, {"\r", "\n"}, {"\r", "\r\n"}, {"\r\n", "\r"}, {"\r\n", "\n", "\r"},
  };
  const std::vector<std::string>& mix =
      mixes[random.next(static_cast<std::uint32_t>(mixes.size()))];
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    const bool last = i + 1 == lines.size();
    if (last && random.chance(25)) break;  // no line end behind the last line
    // Mostly the first kind, now and then another.
    text += i > 0 && random.chance(15) ? mix[random.next(static_cast<std::uint32_t>(mix.size()))]
                                       : mix[0];
  }
  if (!random.clean && random.chance(5))
    text.insert(random.next(static_cast<std::uint32_t>(text.size() + 1)), "\x1A");
  if (random.chance(4)) text = "\xEF\xBB\xBF" + text;
  return text;
}

// Where the tools' reader puts a line and column, as a byte offset of the file: the first line
// end decides between CR (CR LF, and CR alone) and LF (LF, CR LF, and CR alone with a warning); a
// Ctrl-Z ends the text; a byte-order mark is passed over.
struct ReaderLines {
  std::vector<std::size_t> starts;
  std::vector<std::size_t> ends;
  std::size_t textEnd = 0;
};

ReaderLines readerLines(const std::string& bytes) {
  ReaderLines lines;
  std::size_t at = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  const std::size_t end = std::min(bytes.find('\x1A', at), bytes.size());
  lines.textEnd = end;
  char rule = 0;
  std::size_t start = at;
  while (at < end) {
    const char c = bytes[at];
    if (c == '\r' || (c == '\n' && rule != '\r')) {
      if (rule == 0) rule = c;
      lines.starts.push_back(start);
      lines.ends.push_back(at);
      at += c == '\r' && at + 1 < end && bytes[at + 1] == '\n' ? 2 : 1;
      start = at;
    } else {
      ++at;
    }
  }
  if (start < end) {
    lines.starts.push_back(start);
    lines.ends.push_back(end);
  }
  return lines;
}

std::size_t offsetOfFinding(const ReaderLines& lines, std::size_t line, std::size_t column) {
  if (line == 0 || line > lines.starts.size()) return lines.textEnd;
  const std::size_t at = lines.starts[line - 1] + (column == 0 ? 0 : column - 1);
  return std::min(at, lines.ends[line - 1]);
}

// The editor's line and character of a byte offset: its lines end at LF, CR LF and CR, and each
// byte of the code page is one character.
json editorPosition(const std::string& bytes, std::size_t offset) {
  std::size_t line = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
      ++line;
      start = i + 1;
    }
  }
  return json{{"line", line}, {"character", offset - start}};
}

struct Kind {
  const char* name;  // of the text
  std::string program;
  const ShopSettings* shop;
};

std::vector<json> toolFindings(const Kind& kind, const std::string& bytes) {
  TempDir game;
  writeFile(game / kind.name, bytes);
  RunOptions options = optionsIn(game.path());
  options.arguments = {"--check", "--diagnostics=json"};
  if (kind.shop != nullptr) {
    writeFile(game / "blank.dat", std::string(3 * std::size_t{kind.shop->recordSize}, '\0'));
    options.arguments.push_back("--data");
    options.arguments.push_back("blank.dat");
  }
  const ToolRun run = runTool(kind.program, options);
  std::vector<json> findings;
  std::size_t at = 0;
  while (at < run.err.size()) {
    const std::size_t end = run.err.find('\n', at);
    findings.push_back(json::parse(run.err.substr(at, end - at)));
    at = end == std::string::npos ? run.err.size() : end + 1;
  }
  return findings;
}

// The server's diagnostics that the tool's findings on bytes make.
json expectedDiagnostics(const std::vector<json>& findings, const std::string& bytes) {
  const ReaderLines lines = readerLines(bytes);
  json expected = json::array();
  for (const json& finding : findings) {
    json one{{"start",
              editorPosition(bytes, offsetOfFinding(lines, finding["line"], finding["column"]))},
             {"severity", finding["severity"] == "error" ? 1 : 2},
             {"code", finding["code"]},
             {"message", finding["message"]}};
    json related = json::array();
    for (const json& place : finding.value("related", json::array())) {
      related.push_back(
          json{{"line", editorPosition(bytes, offsetOfFinding(lines, place["line"], 1))["line"]},
               {"message", place["message"]}});
    }
    one["related"] = related;
    expected.push_back(one);
  }
  return expected;
}

json publishedDiagnostics(const json& diagnostics) {
  json shown = json::array();
  for (const json& d : diagnostics) {
    json related = json::array();
    for (const json& place : d.value("relatedInformation", json::array())) {
      related.push_back(json{{"line", place["location"]["range"]["start"]["line"]},
                             {"message", place["message"]}});
    }
    shown.push_back(json{{"start", d["range"]["start"]},
                         {"severity", d["severity"]},
                         {"code", d["code"]},
                         {"message", d["message"]},
                         {"related", related}});
  }
  return shown;
}

TEST(ServerAndTool, TheSameFindingsOnGeneratedTexts) {
  const std::vector<Kind> kinds = {
      {"npc.txt", NPCMAKE_PATH, nullptr},
      {"wep.txt", WEPMAKE_PATH, &weaponShop},
      {"arm.txt", ARMMAKE_PATH, &armourShop},
  };
  std::vector<std::pair<int, std::string>> texts;  // kind, bytes
  for (const char* empty : {"", "\x1A", "\r\n", "\n", "\r", "\xEF\xBB\xBF",
                            "\x1A"
                            "EOF\r\n",
                            "EOF", "#@", " \r\n\r\n"}) {
    for (int kind = 0; kind < 3; ++kind) texts.emplace_back(kind, empty);
  }
  Random random{20270103};
  for (int i = 0; i < 240; ++i) {
    random.clean = i % 4 == 0;
    texts.emplace_back(0, joined(random, npcLines(random)));
  }
  for (int i = 0; i < 90; ++i) {
    random.clean = i % 4 == 0;
    texts.emplace_back(1 + i % 2, joined(random, shopLines(random)));
  }

  Client client;
  client.initialize();
  int compared = 0;
  int withFindings = 0;
  int findings = 0;
  int differing = 0;
  int version = 1;
  std::vector<bool> opened(kinds.size(), false);
  for (const auto& [kind, bytes] : texts) {
    const std::string uri = std::string("file:///game/") + kinds[kind].name;
    const std::string text = utf8OfCodePage(bytes);  // as a client of code page 437 holds it
    if (!opened[kind]) {
      client.open(uri, text);
      opened[kind] = true;
    } else {
      client.replace(uri, ++version, text);
    }
    const json published = publishedDiagnostics(client.diagnostics(uri));
    const json expected = expectedDiagnostics(toolFindings(kinds[kind], bytes), bytes);
    ++compared;
    findings += static_cast<int>(expected.size());
    if (!expected.empty()) ++withFindings;
    if (published != expected) ++differing;
    EXPECT_EQ(published, expected) << kinds[kind].name << " " << json(text).dump();
  }
  std::printf("server and tool: %d texts compared, %d with findings, %d findings, %d differing\n",
              compared, withFindings, findings, differing);
  EXPECT_EQ(client.finish(), 0);
}

}  // namespace
