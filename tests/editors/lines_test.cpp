// Edits that change the count of lines, sent to the real gamedata-ls as incremental changes:
// blocks inserted above, lines deleted, CR LF text pasted into an LF text, an LF-only line in a
// CR LF text, a CR-only text, lines joined, a line typed a character at a time. After them the
// server's diagnostics must be npcmake's on the bytes the edits give, and its hovers and hints
// those of the same text opened whole. An edit at a place the text has not is told once.

#include <gtest/gtest.h>

#include "tests/editors/ls_client.h"
#include "tests/editors/tool_findings.h"

namespace {

struct Edit {
  int line;
  int character;
  int endLine;
  int endCharacter;
  std::string text;
};

// The byte offset of an editor position in an ASCII text whose lines end at LF, CR LF or CR.
std::size_t offsetAt(const std::string& text, int line, int character) {
  std::size_t at = 0;
  for (int passed = 0; passed < line; ++passed) {
    while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
    if (at < text.size() && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      ++at;
    }
    if (at < text.size()) ++at;
  }
  return at + static_cast<std::size_t>(character);
}

std::string edited(std::string text, const Edit& edit) {
  const std::size_t from = offsetAt(text, edit.line, edit.character);
  const std::size_t to = offsetAt(text, edit.endLine, edit.endCharacter);
  return text.replace(from, to - from, edit.text);
}

json changeOf(const Edit& edit) {
  return json{{"range", json{{"start", at(edit.line, edit.character)},
                             {"end", at(edit.endLine, edit.endCharacter)}}},
              {"text", edit.text}};
}

int editorLines(const std::string& text) {
  int lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines;
}

const std::string village =
    "Villagers\r\n#@Anna\r\n1\r\nWhat?\r\n1\r\njob\r\n1\r\nI work.\r\n\r\n-- the smith --\r\n"
    "#@Bob the Blacksmith of Emberford\r\n0\r\n2\r\niron\r\n1\r\nFrom the north.\r\ncoal\r\n"
    "7\r\nEOF\r\n";

std::string withEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      out += end;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST(EditsAcrossLines, DiagnosticsHoversAndHintsBelowTheEdit) {
  struct Case {
    const char* name;
    std::string text;
    // Each inner list is one didChange; its edits apply one after the other.
    std::vector<std::vector<Edit>> changes;
  };
  const std::string lf = withEnds(village, "\n");
  const std::string cr = withEnds(village, "\r");
  const std::vector<Case> cases = {
      {"a block inserted above",
       village,
       {{{1, 0, 1, 0, "#@New\r\n0\r\n1\r\njob\r\n1\r\nI am new.\r\n\r\n"}}}},
      {"two blocks inserted above, one change each",
       village,
       {{{1, 0, 1, 0, "#@One\r\n0\r\n0\r\n"}}, {{1, 0, 1, 0, "#@Two\r\n0\r\n0\r\n"}}}},
      {"lines deleted", village, {{{1, 0, 10, 0, ""}}}},
      {"the last lines deleted", village, {{{16, 0, 19, 0, ""}}}},
      {"lines joined", village, {{{2, 1, 3, 0, ""}, {7, 0, 8, 0, ""}}}},
      {"CR LF text pasted into an LF text", lf, {{{9, 0, 9, 0, "#@Pasted\r\n1\r\nEh?\r\n0\r\n"}}}},
      {"CR LF text pasted at the top of an LF text", lf, {{{0, 0, 0, 0, "Title\r\n"}}}},
      {"an LF-only line in a CR LF text", village, {{{9, 0, 9, 0, "-- a note --\n"}}}},
      {"LF-only lines at the top of a CR LF text", village, {{{0, 0, 0, 0, "A\nB\n"}}}},
      {"a CR-only text, lines inserted and deleted",
       cr,
       {{{1, 0, 1, 0, "#@New\r0\r0\r"}}, {{6, 0, 8, 0, ""}}}},
      {"a CR alone in an LF text", lf, {{{3, 5, 3, 5, "\r"}}}},
      {"a line typed a character at a time",
       village,
       {{{9, 0, 9, 0, "#"}},
        {{9, 1, 9, 1, "@"}},
        {{9, 2, 9, 2, "Z"}},
        {{9, 3, 9, 3, "\r\n"}},
        {{10, 0, 10, 0, "9"}},
        {{10, 1, 10, 1, "\r\n"}}}},
      {"a CR LF split by an edit between its CR and LF",
       village,
       {{{2, 1, 2, 1, "x"}}, {{2, 2, 3, 0, "\r\n\r\n"}}}},
      {"the whole text deleted", village, {{{0, 0, 19, 0, ""}}}},
  };
  Client client;
  client.initialize();
  int n = 0;
  for (const Case& c : cases) {
    const std::string uri = "file:///game/" + std::to_string(++n) + "/npc.txt";
    client.open(uri, c.text);
    client.diagnostics(uri);
    std::string text = c.text;
    int version = 1;
    for (const std::vector<Edit>& change : c.changes) {
      json changes = json::array();
      for (const Edit& edit : change) {
        text = edited(text, edit);
        changes.push_back(changeOf(edit));
      }
      client.notify("textDocument/didChange",
                    json{{"textDocument", json{{"uri", uri}, {"version", ++version}}},
                         {"contentChanges", changes}});
      client.diagnostics(uri);
    }
    // The findings: npcmake's on the bytes of the edited text.
    client.replace(uri, version, text);  // nothing changes: the same findings again
    const json afterEdits = publishedDiagnostics(client.diagnostics(uri));
    EXPECT_EQ(afterEdits,
              expectedDiagnostics(toolFindings({"npc.txt", NPCMAKE_PATH, nullptr}, text), text))
        << c.name;

    // Hovers and hints of every line: those of the text opened whole.
    const std::string fresh = "file:///fresh/" + std::to_string(n) + "/npc.txt";
    client.open(fresh, text);
    client.diagnostics(fresh);
    const int lines = editorLines(text);
    for (int line = 0; line < lines; ++line) {
      const int a = client.request("textDocument/hover", json{{"textDocument", json{{"uri", uri}}},
                                                              {"position", at(line, 0)}});
      const json mine = client.answer(a)["result"];
      const int b =
          client.request("textDocument/hover",
                         json{{"textDocument", json{{"uri", fresh}}}, {"position", at(line, 0)}});
      EXPECT_EQ(mine, client.answer(b)["result"]) << c.name << ", line " << line;
    }
    const json range{{"start", at(0, 0)}, {"end", at(lines, 0)}};
    const int a = client.request("textDocument/inlayHint",
                                 json{{"textDocument", json{{"uri", uri}}}, {"range", range}});
    const json hints = client.answer(a)["result"];
    const int b = client.request("textDocument/inlayHint",
                                 json{{"textDocument", json{{"uri", fresh}}}, {"range", range}});
    EXPECT_EQ(hints, client.answer(b)["result"]) << c.name;
  }
  EXPECT_EQ(client.finish(), 0);
}

// A client that splits lines otherwise than the protocol (a CR-only text taken as one line, a
// CR LF text taken as LF lines that end with a CR) sends places the text has not: the server
// says so once, shows no findings on wrong lines, and is back in step with the whole text.
TEST(EditsAcrossLines, AnEditAtAPlaceTheTextHasNotIsToldOnce) {
  struct Case {
    const char* name;
    std::string text;
    Edit stray;
    const char* told;  // the place the message names
  };
  const std::vector<Case> cases = {
      {"a CR-only text taken as one line",
       withEnds(village, "\r"),
       {0, 47, 0, 47, "x"},
       "line 1, character 48"},
      {"a CR LF line's CR deleted as a character",
       village,
       {0, 9, 0, 10, ""},
       "line 1, character 11"},
      {"a line behind the last", village, {25, 0, 25, 0, "x"}, "line 26, character 1"},
  };
  for (const Case& c : cases) {
    Client client;
    client.initialize();
    client.open(npcUri, c.text);
    EXPECT_FALSE(client.diagnostics(npcUri).empty()) << c.name;
    client.notify("textDocument/didChange",
                  json{{"textDocument", json{{"uri", npcUri}, {"version", 2}}},
                       {"contentChanges", json::array({changeOf(c.stray)})}});
    const json told = client.notification("window/showMessage");
    ASSERT_FALSE(told.is_null()) << c.name;
    EXPECT_EQ(told["params"]["type"], 2);
    EXPECT_NE(told["params"]["message"].get<std::string>().find(
                  std::string("changed the text at ") + c.told + ", which"),
              std::string::npos)
        << told;
    EXPECT_EQ(client.diagnostics(npcUri), json::array()) << c.name;
    int id = client.request("textDocument/hover",
                            json{{"textDocument", json{{"uri", npcUri}}}, {"position", at(1, 0)}});
    EXPECT_TRUE(client.answer(id)["result"].is_null()) << c.name;
    // Again: no second message; the right edits that follow are not taken either.
    client.notify(
        "textDocument/didChange",
        json{{"textDocument", json{{"uri", npcUri}, {"version", 3}}},
             {"contentChanges", json::array({changeOf(c.stray), changeOf({0, 0, 0, 0, "x"})})}});
    EXPECT_EQ(client.diagnostics(npcUri), json::array());
    // The whole text puts it back in step.
    client.replace(npcUri, 4, c.text);
    EXPECT_FALSE(client.diagnostics(npcUri).empty()) << c.name;
    id = client.request("textDocument/hover",
                        json{{"textDocument", json{{"uri", npcUri}}}, {"position", at(2, 0)}});
    EXPECT_FALSE(client.answer(id)["result"].is_null()) << c.name;
    id = client.request("shutdown", nullptr);
    client.answer(id);
    // No second message came before the answer.
    client.notify("exit", nullptr);
    EXPECT_TRUE(client.notification("window/showMessage").is_null()) << c.name;
  }
}

}  // namespace
