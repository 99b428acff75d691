// The real gamedata-ls against the real tools over generated texts: empty texts, control
// characters, Ctrl-Z, every mix of line ends, counts right and wrong. The text goes to the server
// as a client that opened the file in code page 437 sends it; the server's diagnostics must be
// the findings of `--check --diagnostics=json` on the file (a shop text's against a blank data
// file given with --data), placed on the editor's lines.

#include <gtest/gtest.h>

#include <cstdio>

#include "common/code_page_437.h"
#include "tests/editors/ls_client.h"
#include "tests/editors/tool_findings.h"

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
