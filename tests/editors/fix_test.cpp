// The quick fixes of the real gamedata-ls over generated mistakes: every count of every kind of
// a few villages, one too high and one too low, with empty lines and comments between blocks.
// Each fix offered, applied as the editor applies it, must give back the village as written,
// which npcmake compiles with no finding; a fix is offered wherever a finding names the count.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "tests/editors/ls_client.h"
#include "tests/support/npcmake_run.h"
#include "tests/support/temp_dir.h"

namespace {

struct Block {
  std::string name;
  std::vector<std::string> huhs;
  std::vector<std::pair<std::string, std::vector<std::string>>> keywords;
};

// A text of blocks with what stands between them, and where its counts are.
struct Village {
  std::string text;
  std::vector<int> countLines;  // 0-based
  std::vector<int> countValues;
};

Village villageOf(const std::vector<Block>& blocks, const std::vector<std::string>& gaps) {
  Village village;
  int line = 0;
  auto put = [&](const std::string& text) {
    village.text += text + "\r\n";
    ++line;
  };
  auto putCount = [&](std::size_t value) {
    village.countLines.push_back(line);
    village.countValues.push_back(static_cast<int>(value));
    put(std::to_string(value));
  };
  put("Villagers of the generated hamlet");
  put("Comments stand up here.");
  put("");
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const Block& block = blocks[b];
    put("#@" + block.name);
    putCount(block.huhs.size());
    for (const std::string& huh : block.huhs) put(huh);
    putCount(block.keywords.size());
    for (const auto& [word, lines] : block.keywords) {
      put(word);
      putCount(lines.size());
      for (const std::string& answer : lines) put(answer);
    }
    // What stands behind the block: lines of text with CR LF between, none for "".
    const std::string& gap = gaps[b % gaps.size()];
    std::size_t at = 0;
    while (!gap.empty() && at <= gap.size()) {
      const std::size_t end = gap.find('\n', at);
      put(gap.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  put("EOF");
  return village;
}

std::vector<Village> villages() {
  const std::vector<Block> folk = {
      {"Old Marta",
       {"Eh? Speak up, dearie.", "My ears are not what they were."},
       {{"name", {"Marta, keeper of the well."}},
        {"well", {"The well runs deep.", "A stair winds down beside it.", "Mind the bucket."}},
        {"bread", {"Rowan bakes at dawn.", "By noon only crusts are left."}}}},
      {"Rowan Hale",
       {"Hm?"},
       {{"job", {"I shoe horses and mend blades.", "Bring coal."}},
        {"iron", {"Iron from the north pass is best."}}}},
      {"Silent Guard", {"...", "The guard stares ahead.", "Nothing."}, {}},
      {"Grell",
       {},
       {{"name", {"Grell. Just Grell."}},
        {"weather",
         {"Rain by dusk.", "Wind from the hills.", "Snow in a week.", "Or not.", "Who can say."}},
        {"gate", {}},
        {"road", {"East to the mill."}},
        {"mill", {"Closed since spring."}}}},
  };
  return {
      villageOf(folk, {""}),
      villageOf(folk, {"", "\n-- the smith --", "\n-- the guard --\n-- stands by the gate --"}),
      villageOf(folk, {"\n\n-- two empty lines --", "\n", "\n-- one --"}),
  };
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      return lines;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
}

// The text with a workspace edit's changes of uri applied (ASCII lines ended by CR LF).
std::string applied(const std::string& text, const json& action, const std::string& uri) {
  std::vector<std::string> lines = linesOf(text);
  const json& edits = action["edit"]["changes"][uri];
  // From the last edit back, so that the earlier ranges stay where they were.
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    const json& range = (*edit)["range"];
    const std::size_t line = range["start"]["line"];
    EXPECT_EQ(range["end"]["line"], line) << action;
    std::string& target = lines.at(line);
    const std::size_t from = range["start"]["character"];
    const std::size_t to = range["end"]["character"];
    target = target.substr(0, from) + (*edit)["newText"].get<std::string>() + target.substr(to);
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    out += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
  return out;
}

std::string withCount(const Village& village, std::size_t index, int value) {
  std::vector<std::string> lines = linesOf(village.text);
  lines[village.countLines[index]] = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    out += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
  return out;
}

json actionsAt(Client& client, const std::string& uri, const json& diagnostic) {
  const int id =
      client.request("textDocument/codeAction",
                     json{{"textDocument", json{{"uri", uri}}},
                          {"range", diagnostic["range"]},
                          {"context", json{{"diagnostics", json::array({diagnostic})}}}});
  return client.answer(id)["result"];
}

TEST(QuickFixes, EveryCountOneTooHighAndOneTooLow) {
  Client client;
  client.initialize();
  const std::string uri = "file:///game/npc.txt";
  int version = 1;
  int mistakes = 0;
  int told = 0;   // mistakes with at least one finding
  int named = 0;  // ... of which one names the count that was changed
  int fixed = 0;  // mistakes given back whole by a fix offered
  int fixesTried = 0;
  int misnamed = 0;  // fixes of a count the finding names, which is not the one changed
  bool opened = false;
  for (const Village& village : villages()) {
    // The village as written: npcmake finds nothing, and neither the server nor its fixes do.
    {
      TempDir game;
      writeFile(game / "npc.txt", village.text);
      RunOptions options;
      options.arguments = {"--check"};
      const ToolRun run = runNpcmake(game, options);
      ASSERT_EQ(run.exitStatus, 0) << run.err;
      ASSERT_EQ(run.err, "");
    }
    if (!opened) {
      client.open(uri, village.text);
      opened = true;
    } else {
      client.replace(uri, ++version, village.text);
    }
    ASSERT_EQ(client.diagnostics(uri), json::array());
    const int lines = static_cast<int>(linesOf(village.text).size());
    const int whole =
        client.request("textDocument/codeAction",
                       json{{"textDocument", json{{"uri", uri}}},
                            {"range", json{{"start", at(0, 0)}, {"end", at(lines - 1, 0)}}},
                            {"context", json{{"diagnostics", json::array()}}}});
    EXPECT_EQ(client.answer(whole)["result"], json::array()) << "a fix on a right text";

    for (std::size_t index = 0; index < village.countLines.size(); ++index) {
      for (const int step : {1, -1}) {
        const int line = village.countLines[index];
        const std::string wrong = withCount(village, index, village.countValues[index] + step);
        const std::string what = "count on line " + std::to_string(line + 1) + " " +
                                 (step > 0 ? "one too high" : "one too low");
        ++mistakes;
        client.replace(uri, ++version, wrong);
        const json diagnostics = client.diagnostics(uri);
        if (diagnostics.empty()) {
          std::printf("quick fixes: untold: %s\n", what.c_str());
          continue;
        }
        ++told;
        bool countNamed = false;
        std::set<std::string> seen;
        bool givenBack = false;
        for (const json& diagnostic : diagnostics) {
          bool names = diagnostic["severity"] == 1 &&
                       diagnostic["range"]["start"]["line"] == line &&
                       !diagnostic.contains("relatedInformation");
          for (const json& related : diagnostic.value("relatedInformation", json::array())) {
            names = names || related["location"]["range"]["start"]["line"] == line;
          }
          countNamed = countNamed || names;
          for (const json& action : actionsAt(client, uri, diagnostic)) {
            if (!seen.insert(action.dump()).second) continue;
            ++fixesTried;
            const std::string result = applied(wrong, action, uri);
            givenBack = givenBack || result == village.text;
            if (result == village.text) continue;
            // A fix of another count is right only as far as the finding names that count as
            // its cause: it follows the compile.
            const json& edits = action["edit"]["changes"][uri];
            const int fixedLine =
                edits.size() == 1 ? edits[0]["range"]["start"]["line"].get<int>() : -1;
            bool followsTheFinding = false;
            for (const json& other : diagnostics) {
              for (const json& related : other.value("relatedInformation", json::array())) {
                followsTheFinding =
                    followsTheFinding || related["location"]["range"]["start"]["line"] == fixedLine;
              }
            }
            EXPECT_TRUE(fixedLine != line && followsTheFinding)
                << what << ": " << action["title"] << " gives\n"
                << result;
            if (followsTheFinding) ++misnamed;
          }
        }
        if (countNamed) {
          ++named;
          EXPECT_TRUE(givenBack) << what << ": no fix gives the village back\n" << diagnostics;
        }
        if (givenBack) ++fixed;
      }
    }
  }
  std::printf(
      "quick fixes: %d mistakes, %d with a finding, %d naming the count changed, %d "
      "fixes offered, %d mistakes given back whole, %d fixes of another count named\n",
      mistakes, told, named, fixesTried, fixed, misnamed);
  // The compile names the count changed wherever it tells of the mistake.
  EXPECT_EQ(named, told);
  EXPECT_EQ(misnamed, 0);
  EXPECT_EQ(client.finish(), 0);
}

}  // namespace
