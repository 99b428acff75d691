// The real gamedata-ls as a process, spoken to over pipes as an editor speaks to it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/editors/ls_client.h"

namespace {

// The handshake is done by hand here, because Client::initialize checks only that a result came
// and does not hand the reply back.
TEST(Protocol, InitializeTellsTheFeatures) {
  Client client;
  const int id = client.request("initialize", json{{"capabilities", json::object()}});
  const json reply = client.answer(id);
  const json& caps = reply["result"]["capabilities"];
  // 2 is the protocol's number for incremental sync: the editor may send ranges instead of the
  // whole text.
  EXPECT_EQ(caps["textDocumentSync"]["change"], 2);
  EXPECT_EQ(caps["textDocumentSync"]["openClose"], true);
  for (const char* feature : {"hoverProvider", "documentSymbolProvider", "foldingRangeProvider",
                              "inlayHintProvider", "codeActionProvider"}) {
    EXPECT_TRUE(caps.contains(feature)) << feature;
  }
  EXPECT_EQ(reply["result"]["serverInfo"]["name"], "gamedata-ls");
  EXPECT_EQ(client.finish(), 0);
}

TEST(Protocol, DiagnosticsOnOpenWithCodeAndRelatedInformation) {
  Client client;
  client.initialize();
  // The Huh count 3 draws "2" and "EOF" in, so "job" is read as the keyword count: the compile's
  // own error, with the Huh count as its cause.
  client.open(npcUri, "#@Anna\r\n3\r\nHm?\r\n2\r\nEOF\r\njob\r\n1\r\nx\r\n");
  // The whole publication is taken rather than Client::diagnostics, which would skip one for a
  // wrong uri instead of showing it.
  const json published = client.notification("textDocument/publishDiagnostics");
  ASSERT_FALSE(published.is_null());
  EXPECT_EQ(published["params"]["uri"], npcUri);
  const json& diagnostics = published["params"]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics;
  EXPECT_EQ(diagnostics[0]["code"], "range-check-error");
  // Severity 1 is the protocol's Error.
  EXPECT_EQ(diagnostics[0]["severity"], 1);
  EXPECT_EQ(diagnostics[0]["message"],
            "keyword count 11 is outside 0..5; the count line \"job\" reads as 11: \"j\" counts "
            "as the digit 0; the Huh count 3 of 'Anna' on line 2 is probably too high (range "
            "check error)");
  // The message counts lines from 1, the ranges from 0. The end is exclusive, so the three
  // characters of "job" run from 0 to 3.
  EXPECT_EQ(diagnostics[0]["range"], (json{{"start", at(5, 0)}, {"end", at(5, 3)}}));
  ASSERT_EQ(diagnostics[0]["relatedInformation"].size(), 1u);
  EXPECT_EQ(diagnostics[0]["relatedInformation"][0]["message"],
            "the Huh count 3 of 'Anna' on line 2 is probably too high");
  EXPECT_EQ(diagnostics[0]["relatedInformation"][0]["location"]["range"]["start"], at(1, 0));
  EXPECT_EQ(client.finish(), 0);
}

// A shop text's diagnostics are the update's own: a number line without a number shifts the
// lines behind it, and the stop names it as the cause.
TEST(Protocol, ShopDiagnosticsAreTheUpdatesOwn) {
  Client client;
  client.initialize();
  client.open("file:///game/wep.txt",
              "h\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\nShort sword\r\n\r\n120\r\n3\r\n-----\r\n");
  const json published = client.notification("textDocument/publishDiagnostics");
  const json& diagnostics = published["params"]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1u) << published;
  EXPECT_EQ(diagnostics[0]["code"], "invalid-numeric-format");
  // The stop is on the five dashes, where the compile fails, and not on the blank line that caused
  // it.
  EXPECT_EQ(diagnostics[0]["range"], (json{{"start", at(11, 0)}, {"end", at(11, 5)}}));
  ASSERT_EQ(diagnostics[0]["relatedInformation"].size(), 1u);
  EXPECT_EQ(diagnostics[0]["relatedInformation"][0]["location"]["range"]["start"], at(8, 0));
  EXPECT_EQ(client.finish(), 0);
}

// Each change is followed by reading its publication. The kept notifications are searched in order
// of arrival, so one left unread would be taken for the result of the next change.
TEST(Protocol, IncrementalAndFullChanges) {
  Client client;
  client.initialize();
  client.open(npcUri, npcText);
  ASSERT_EQ(client.notification("textDocument/publishDiagnostics")["params"]["diagnostics"].size(),
            1u);
  // The keyword count 7 becomes 1: the text is right.
  client.notify("textDocument/didChange",
                json{{"textDocument", json{{"uri", npcUri}, {"version", 2}}},
                     {"contentChanges",
                      json::array({json{{"range", json{{"start", at(6, 0)}, {"end", at(6, 1)}}},
                                        {"text", "1"}}})}});
  json published = client.notification("textDocument/publishDiagnostics");
  // The version sent with the change comes back, which ties the empty list to the changed text and
  // not to the opened one.
  EXPECT_EQ(published["params"]["version"], 2);
  EXPECT_TRUE(published["params"]["diagnostics"].empty()) << published;
  // A change behind a character outside the basic plane counts it as two units. The code page
  // has no byte for the character: the file holds "?" for it.
  client.notify("textDocument/didChange",
                json{{"textDocument", json{{"uri", npcUri}, {"version", 3}}},
                     {"contentChanges",
                      json::array({json{{"text",
                                         "#@\xF0\x9F\x98\x80"
                                         "A\r\n9\r\n0\r\nEOF\r\n"}},
                                   json{{"range", json{{"start", at(0, 4)}, {"end", at(0, 4)}}},
                                        {"text", "B"}}})}});
  // The changes of one message apply in order: the first has no range and replaces the whole text,
  // and the range of the second refers to that new text. "#@" is two units and the emoji two more,
  // so character 4 lies between the emoji and the A, and B goes in there.
  published = client.notification("textDocument/publishDiagnostics");
  // The Huh count 9 stops the compile.
  ASSERT_EQ(published["params"]["diagnostics"].size(), 1u) << published;
  EXPECT_EQ(published["params"]["diagnostics"][0]["code"], "range-check-error");
  const int hover = client.request(
      "textDocument/hover", json{{"textDocument", json{{"uri", npcUri}}}, {"position", at(0, 0)}});
  // The name proves the place of the insertion: "?" for the emoji, then B, then A. An offset
  // counted in code points would have put B behind the A.
  EXPECT_EQ(client.answer(hover)["result"]["contents"]["value"],
            "NPC '?BA': the name (15 characters kept)");
  EXPECT_EQ(client.finish(), 0);
}

TEST(Protocol, DiagnosticsWaitForTheDebounce) {
  Client client;
  client.initialize(json{{"debounceMilliseconds", 400}});
  // Taken before the open, so the time measured includes the whole delay after the last change,
  // however long the sending took.
  const auto start = std::chrono::steady_clock::now();
  client.open(npcUri, npcText);
  // The text stays the same in each change, so only the version can tell which state a publication
  // belongs to.
  for (int version = 2; version <= 5; ++version) {
    client.notify("textDocument/didChange",
                  json{{"textDocument", json{{"uri", npcUri}, {"version", version}}},
                       {"contentChanges", json::array({json{{"text", npcText}}})}});
  }
  // This is the first publication to arrive. Had an earlier version been published on its own, its
  // number would show here instead of 5.
  const json published = client.notification("textDocument/publishDiagnostics");
  const auto waited = std::chrono::steady_clock::now() - start;
  // One publication, of the last version, no sooner than the delay.
  EXPECT_EQ(published["params"]["version"], 5);
  // Only a lower bound: a slow machine may publish later, but not sooner.
  EXPECT_GE(waited, std::chrono::milliseconds(400));
  const int id = client.request("shutdown", nullptr);
  const json reply = client.answer(id);
  EXPECT_TRUE(reply.contains("result"));
  client.notify("exit", nullptr);
  EXPECT_EQ(client.process().wait(waitLimit), 0);
}

TEST(Protocol, HoverInlayHintsSymbolsFoldsAndCodeActions) {
  Client client;
  client.initialize();
  client.open(npcUri, npcText);
  int id = client.request("textDocument/hover",
                          json{{"textDocument", json{{"uri", npcUri}}}, {"position", at(2, 0)}});
  json reply = client.answer(id);
  EXPECT_EQ(reply["result"]["contents"]["value"],
            "Huh count of 'Anna': 3, so the next 3 lines are Huh lines");
  EXPECT_EQ(reply["result"]["range"], (json{{"start", at(2, 0)}, {"end", at(2, 1)}}));

  id = client.request("textDocument/inlayHint",
                      json{{"textDocument", json{{"uri", npcUri}}},
                           {"range", json{{"start", at(2, 0)}, {"end", at(6, 0)}}}});
  reply = client.answer(id);
  std::vector<std::string> labels;
  for (const json& hint : reply["result"]) labels.push_back(hint["label"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"Huh count", "Huh 1", "Huh 2", "Huh 3", "keywords"}));
  EXPECT_EQ(reply["result"][1]["position"], at(3, 5));

  id = client.request("textDocument/documentSymbol", documentParams(npcUri));
  reply = client.answer(id);
  ASSERT_EQ(reply["result"].size(), 1u);
  EXPECT_EQ(reply["result"][0]["name"], "Anna");
  // 19 is the protocol's symbol kind Object.
  EXPECT_EQ(reply["result"][0]["kind"], 19);

  id = client.request("textDocument/foldingRange", documentParams(npcUri));
  reply = client.answer(id);
  EXPECT_EQ(reply["result"], json::parse(R"([{"startLine":1,"endLine":6,"kind":"region"}])"));

  // The range is empty and the context names no diagnostics, so the server has to find the fix
  // from its own findings and the position alone.
  id = client.request("textDocument/codeAction",
                      json{{"textDocument", json{{"uri", npcUri}}},
                           {"range", json{{"start", at(6, 0)}, {"end", at(6, 0)}}},
                           {"context", json{{"diagnostics", json::array()}}}});
  reply = client.answer(id);
  ASSERT_EQ(reply["result"].size(), 1u) << reply;
  EXPECT_EQ(reply["result"][0]["title"],
            "Set the keyword count to 1, so the block ends right before line 11");
  EXPECT_EQ(reply["result"][0]["kind"], "quickfix");
  // The edit replaces the single character "7" with "1", the same change that leaves the text
  // without findings in IncrementalAndFullChanges.
  EXPECT_EQ(
      reply["result"][0]["edit"]["changes"][npcUri],
      json::parse(
          R"([{"range":{"start":{"line":6,"character":0},"end":{"line":6,"character":1}},"newText":"1"}])"));
  EXPECT_EQ(client.finish(), 0);
}

// Whether a text is read shows in the hover on its first line: a result for a text of a known
// kind, null for another.
TEST(Protocol, DocumentsOfOtherNamesThroughTheSetting) {
  struct Case {
    const char* uri;
    bool analysed;
  };
  Client client;
  client.initialize(
      json{{"debounceMilliseconds", 0},
           {"gamedata", json{{"files", json{{"*.npc", "npc"}, {"mods/**/shop*.txt", "wep"}}}}}});
  // The built-in names match in any case, but as the whole name, so npc.txt.bak is out. shop1.txt
  // counts only below mods. In the last uri %2E is an escaped dot, so the name has to be decoded
  // before it is compared.
  const std::vector<Case> cases = {
      {"file:///g/NPC.TXT", true},
      {"file:///g/Wep.Txt", true},
      {"file:///g/arm.txt", true},
      {"file:///g/town.npc", true},
      {"file:///g/mods/a/b/shop1.txt", true},
      {"file:///g/shop1.txt", false},
      {"file:///g/npc.txt.bak", false},
      {"file:///g/npc%2Etxt", true},
  };
  for (const Case& c : cases) {
    // The language id is left at the default "gamedata", which names no kind, so the name or the
    // setting has to decide.
    client.open(c.uri, "EOF\r\n");
    const int id = client.request(
        "textDocument/hover", json{{"textDocument", json{{"uri", c.uri}}}, {"position", at(0, 0)}});
    EXPECT_EQ(!client.answer(id)["result"].is_null(), c.analysed) << c.uri;
  }
  EXPECT_EQ(client.finish(), 0);
}

// The kind of a text: the editor's language id first, then the name, then the files setting;
// an untitled text of a language id is read too. An empty text gets the tool's findings.
TEST(Protocol, TheKindOfATextFromItsLanguageIdFirst) {
  struct Case {
    const char* uri;
    const char* languageId;
    std::vector<std::string> codes;  // of the findings on an empty text; "none": not read
  };
  // An empty text still has findings, and they differ between the kinds; the codes therefore tell
  // which kind the server chose.
  const std::vector<std::string> npc = {"missing-eof", "no-npc-block"};
  const std::vector<std::string> shop = {"items-emptied"};
  // The rows set the sources against each other. npc.txt with gamedata-wep is read as a shop, so
  // the id beats the name. plaintext and gamedata-shop name no kind, so the name or the setting
  // decides. gamedata-npcs is no known id, and town.txt matches nothing else. The numbered folders
  // keep the uris apart, as each text is opened once and stays open.
  const std::vector<Case> cases = {
      {"untitled:Untitled-1", "gamedata-npc", npc},
      {"untitled:Untitled-2", "gamedata-wep", shop},
      {"untitled:Untitled-3", "gamedata-arm", shop},
      {"untitled:Untitled-4", "plaintext", {"none"}},
      {"file:///g/village.txt", "gamedata-npc", npc},
      {"file:///g/npc.txt", "gamedata-wep", shop},
      {"file:///g/2/wep.txt", "gamedata-npc", npc},
      {"file:///g/3/npc.txt", "plaintext", npc},
      {"file:///g/4/npc.txt", "gamedata-shop", npc},
      {"file:///g/town.npc", "plaintext", npc},
      {"file:///g/town.txt", "gamedata-npcs", {"none"}},
  };
  Client client;
  // No debounceMilliseconds here, so the publications come after the server's own delay.
  client.initialize(json{{"gamedata", json{{"files", json{{"*.npc", "npc"}}}}}});
  for (const Case& c : cases) {
    client.open(c.uri, "", c.languageId);
    std::vector<std::string> codes;
    const int id = client.request(
        "textDocument/hover", json{{"textDocument", json{{"uri", c.uri}}}, {"position", at(0, 0)}});
    const json hover = client.answer(id);
    // For a text that is not read the null hover is the proof; it needs no wait for a publication.
    if (c.codes == std::vector<std::string>{"none"}) {
      EXPECT_TRUE(hover["result"].is_null()) << c.uri << " " << c.languageId;
      continue;
    }
    // Publications for the texts opened before are skipped, as diagnostics looks for this uri. A
    // wait that ends without one gives no codes and fails the comparison below.
    for (const json& d : client.diagnostics(c.uri)) codes.push_back(d["code"]);
    EXPECT_EQ(codes, c.codes) << c.uri << " " << c.languageId;
  }
  EXPECT_EQ(client.finish(), 0);
}

// The editor's characters are the file's code page 437 bytes (é is byte 82h), or its UTF-8 with
// the utf8 setting; the findings are the tool's on those bytes.
TEST(Protocol, TheBytesOfTheFileInEitherSetting) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> codePage;  // "code@line:character" of each finding
    std::vector<std::string> utf8;
  };
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "\xC3\xA9";
  // In the first case the cut is at 17: two characters of "#@" and the 15 that are kept. In the
  // last, the character without a byte gives no finding in the code page setting, but one in UTF-8
  // at character 2, right behind "Sz".
  const std::vector<Case> cases = {
      {"a name of 16 é is cut in both",
       "#@" + sixteen + "\r\n0\r\n0\r\nEOF\r\n",
       {"cut-name@0:17"},
       {"cut-name@0:17"}},
      {"é of the code page is no UTF-8 in the file",
       "#@Old M\xC3\xA9rta\r\n1\r\nP\xC3\xA9ll the Fish\xC3\xA9r\r\n0\r\nEOF\r\n",
       {},
       {}},
      {"a character the code page has no byte for",
       "#@Anna\r\n1\r\nSz\xC5\x91r\r\n0\r\nEOF\r\n",
       {},
       {"invalid-numeric-format@2:2"}},
  };
  // A fresh server for each setting, so nothing found under one can carry over to the other.
  for (const bool utf8 : {false, true}) {
    Client client;
    client.initialize(json{{"debounceMilliseconds", 0}, {"utf8", utf8}});
    int n = 0;
    for (const Case& c : cases) {
      // The running number goes into the folder, since the file has to keep the name npc.txt to be
      // read as an NPC text.
      const std::string uri = "file:///game/" + std::to_string(++n) + "/npc.txt";
      client.open(uri, c.text);
      std::vector<std::string> found;
      for (const json& d : client.diagnostics(uri)) {
        // One string per finding, such as "cut-name@0:17", lets a whole list be compared at once
        // and shows the place in a failure.
        found.push_back(d["code"].get<std::string>() + "@" +
                        std::to_string(d["range"]["start"]["line"].get<int>()) + ":" +
                        std::to_string(d["range"]["start"]["character"].get<int>()));
      }
      EXPECT_EQ(found, utf8 ? c.utf8 : c.codePage) << c.name << (utf8 ? " (utf8)" : "");
    }
    EXPECT_EQ(client.finish(), 0);
  }
  // Set while the text is open: the findings are made again.
  Client client;
  // This server starts in the code page setting, where the text of case 2 has no finding. A change
  // of the setting alone, with no change of the text, must bring a new publication with one.
  client.initialize();
  client.open(npcUri, cases[2].text);
  EXPECT_EQ(client.diagnostics(npcUri).size(), 0u);
  client.notify("workspace/didChangeConfiguration",
                json{{"settings", json{{"gamedata", json{{"utf8", true}}}}}});
  EXPECT_EQ(client.diagnostics(npcUri).size(), 1u);
  // The hover tells the bytes stored.
  client.notify("workspace/didChangeConfiguration",
                json{{"settings", json{{"gamedata", json{{"utf8", false}}}}}});
  // Version 2, as open sent version 1; the changes of the setting do not count.
  client.replace(npcUri, 2, cases[1].text);
  EXPECT_EQ(client.diagnostics(npcUri).size(), 0u);
  const int hover = client.request(
      "textDocument/hover", json{{"textDocument", json{{"uri", npcUri}}}, {"position", at(0, 3)}});
  // The hover itself travels as UTF-8, so the é is two bytes in the expected string even though
  // the file holds one.
  EXPECT_EQ(client.answer(hover)["result"]["contents"]["value"],
            "NPC 'Old M\xC3\xA9rta': the name (15 characters kept)\n"
            "Stored as the bytes 'Old M\xC3\xA9rta' in code page 437");
  EXPECT_EQ(client.finish(), 0);
}

TEST(Protocol, BadInputIsAnsweredAndTheServerGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  // The codes are those of JSON-RPC: -32700 for what cannot be parsed, -32600 for an invalid
  // request, -32601 for an unknown method, -32602 for wrong params. The first two cases give no
  // usable length, so the server has to find the next header by itself.
  const std::vector<Case> cases = {
      {"a Content-Length that is no number", "Content-Length: twelve\r\n\r\n{}", -32700},
      {"no Content-Length", "Content-Type: x\r\n\r\n", -32700},
      {"invalid JSON", framedBody("{\"jsonrpc\": \"2.0\", \"id\": 1,"), -32700},
      {"JSON that is no object", framedBody("[1, 2]"), -32600},
      {"no method", framedBody(R"({"jsonrpc":"2.0","id":1})"), -32600},
      {"an unknown method", framedBody(R"({"jsonrpc":"2.0","id":1,"method":"no/such"})"), -32601},
      {"params of the wrong type",
       framedBody(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":{"uri":5}}})"),
       -32602},
  };
  Client client;
  // A request before initialize.
  int id = client.request("textDocument/hover", documentParams(npcUri));
  // -32002 is the protocol's code for a server not yet initialized. The refusal must not end the
  // server, as the same client initializes next.
  EXPECT_EQ(client.answer(id)["error"]["code"], -32002);
  client.initialize();
  for (const Case& c : cases) {
    client.sendRaw(c.bytes);
    // next and not answer: a message that could not be read has no id to repeat, so the error
    // cannot be matched to one.
    const json reply = client.next();
    EXPECT_EQ(reply["error"]["code"], c.code) << c.name << ": " << reply;
    // The server still answers.
    id = client.request("textDocument/documentSymbol", documentParams(npcUri));
    // npcUri is never opened in this test, so only the presence of a result counts, not what is in
    // it.
    EXPECT_TRUE(client.answer(id).contains("result")) << c.name;
  }
  // An unknown notification is no error and gets no answer.
  client.notify("$/unknown", json::object());
  id = client.request("initialize", json::object());
  // A second initialize is an invalid request, and the session goes on to a normal end.
  EXPECT_EQ(client.answer(id)["error"]["code"], -32600);
  EXPECT_EQ(client.finish(), 0);
}

TEST(Protocol, HugeAndRandomDocuments) {
  Client client;
  // Four minutes for each wait on output, as the server has to take in and analyse 100 MB before
  // it can publish.
  client.setWaitLimit(240000);
  client.initialize();
  // 100 MB of one NPC's lines, none of them EOF.
  std::string huge;
  // Reserving first saves copying the text again and again as it grows. A pass adds 21 bytes,
  // which makes almost five million blocks, and the last block ends 20 bytes beyond the reserve.
  huge.reserve(100u << 20);
  while (huge.size() < (100u << 20)) huge += "#@Anna\r\n1\r\nWhat?\r\n0\r\n";
  client.open(npcUri, huge);
  json published = client.notification("textDocument/publishDiagnostics");
  ASSERT_FALSE(published.is_null());
  EXPECT_EQ(published["params"]["diagnostics"].size(), 1u);  // no EOF line
  // Random characters, control characters (CR, LF, Ctrl-Z) among them, as UTF-8.
  std::string random;
  // A fixed start value gives the same text in each run, so a failure can be repeated. The
  // unsigned arithmetic wraps on overflow, which the generator relies on.
  std::uint32_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245u + 12345u;
    // About a quarter of the draws are ASCII, 0 to 127, so control characters and line ends are
    // frequent. The rest stay below 0xD7FF and so never reach the surrogates from 0xD800 on, which
    // UTF-8 cannot hold and which would make dump throw.
    std::uint32_t c = (state >> 8) % 4 == 0 ? (state >> 16) % 128 : (state >> 12) % 0xD7FF;
    if (c < 0x80) {
      random += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes, five bits and then six: 0xE9 gives 0xC3 from the upper bits and 0xA9 from the
      // lower.
      random += static_cast<char>(0xC0 | (c >> 6));
      random += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes, four bits and then six and six: 0x20AC gives 0xE2, 0x82 and 0xAC.
      random += static_cast<char>(0xE0 | (c >> 12));
      random += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      random += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  client.open("file:///game/wep.txt", random);
  published = client.notification("textDocument/publishDiagnostics");
  ASSERT_FALSE(published.is_null());
  const int id = client.request(
      "textDocument/hover",
      json{{"textDocument", json{{"uri", "file:///game/wep.txt"}}}, {"position", at(3, 2)}});
  // What stands at that position is random, so any result will do, null included; an error or
  // silence fails.
  EXPECT_TRUE(client.answer(id).contains("result"));
  // Random bytes as a message body.
  client.sendRaw(framedBody(random.substr(0, 5000)));
  // The frame's length is right and only its body is no JSON, so the server can answer the error
  // and still read the shutdown that follows.
  EXPECT_EQ(client.next()["error"]["code"], -32700);
  EXPECT_EQ(client.finish(), 0);
}

// The status tells whether the session ended in order: 0 after shutdown and exit, 1 for an exit
// without shutdown and for an input that simply closes. Each block has its own server.
TEST(Protocol, ExitStatus) {
  {
    Client client;
    client.initialize();
    EXPECT_EQ(client.finish(), 0);
  }
  {
    Client client;
    client.initialize();
    client.notify("exit", nullptr);
    EXPECT_EQ(client.process().wait(waitLimit), 1);
  }
  {
    Client client;
    client.initialize();
    client.process().closeInput();
    EXPECT_EQ(client.process().wait(waitLimit), 1);
  }
}

}  // namespace

namespace {

std::string bigVillage(int count) {
  std::string text = "Villagers\r\n";
  for (int n = 0; n < count; ++n) {
    text += "#@Villager " + std::to_string(n) + "\r\n1\r\nWhat?\r\n2\r\njob\r\n1\r\nI work.\r\n";
    text += "home\r\n1\r\nDown the road.\r\n";
  }
  return text + "EOF\r\n";
}

// Gives the bytes back instead of sending them, so that several messages can go out in one write.
// The caller picks the id; the ones from 101 up stay clear of those Client::request counts from 1.
std::string requestFrame(int id, const std::string& method, const json& params) {
  return framedBody(
      json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump());
}

// An outline of a big text is written in turns: a hover asked behind it is answered first, a
// cancel ends it, a change makes it answer ContentModified; a short one is whole at once.
TEST(Protocol, LongAnswersInTurns) {
  Client client;
  client.setWaitLimit(60000);
  client.initialize();
  const int count = 20000;
  client.open(npcUri, bigVillage(count));
  // Waiting for the findings first keeps the analysis of the opened text out of the order of
  // answers tested below.
  ASSERT_FALSE(client.diagnostics(npcUri).is_null());
  const json document = json{{"uri", npcUri}};
  const json hoverParams{{"textDocument", document}, {"position", at(2, 0)}};

  // The outline, then a hover, in one write.
  client.sendRaw(
      requestFrame(101, "textDocument/documentSymbol", json{{"textDocument", document}}) +
      requestFrame(102, "textDocument/hover", hoverParams));
  // next is used because the order of the messages is what is tested; answer would read past the
  // outline without a word.
  json first = client.next();
  EXPECT_EQ(first["id"], 102) << "the hover waited for the outline";
  json second = client.next();
  ASSERT_EQ(second["id"], 101);
  ASSERT_EQ(second["result"].size(), static_cast<std::size_t>(count));
  EXPECT_EQ(second["result"][count - 1]["name"], "Villager " + std::to_string(count - 1));
  // The two children are the keywords job and home.
  EXPECT_EQ(second["result"][count - 1]["children"].size(), 2u);
  EXPECT_EQ(second["result"][0]["range"]["start"], at(1, 0));

  // Cancelled.
  client.sendRaw(
      requestFrame(103, "textDocument/documentSymbol", json{{"textDocument", document}}) +
      framedBody(
          json{{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", json{{"id", 103}}}}
              .dump()));
  // -32800 is the protocol's code for a cancelled request. The cancel is a notification, so this
  // error is the one message it brings about.
  EXPECT_EQ(client.answer(103)["error"]["code"], -32800);

  // The text changes under it.
  client.sendRaw(
      requestFrame(104, "textDocument/foldingRange", json{{"textDocument", document}}) +
      framedBody(json{
          {"jsonrpc", "2.0"},
          {"method", "textDocument/didChange"},
          {"params", json{{"textDocument", json{{"uri", npcUri}, {"version", 2}}},
                          {"contentChanges", json::array({json{{"range", json{{"start", at(0, 0)},
                                                                              {"end", at(0, 0)}}},
                                                               {"text", "x"}}})}}}}
                     .dump()));
  EXPECT_EQ(client.answer(104)["error"]["code"], -32801);

  // The hints of one screen, and of the whole text.
  int id = client.request("textDocument/inlayHint",
                          json{{"textDocument", document},
                               {"range", json{{"start", at(100000, 0)}, {"end", at(100004, 0)}}}});
  json hints = client.answer(id)["result"];
  ASSERT_EQ(hints.size(), 5u) << hints;
  EXPECT_EQ(hints[0]["position"]["line"], 100000);
  id = client.request("textDocument/inlayHint",
                      json{{"textDocument", document},
                           {"range", json{{"start", at(0, 0)}, {"end", at(count * 10 + 2, 0)}}}});
  // The range ends one line behind EOF and so covers the whole text. Ten hints for each villager
  // make 200000; the heading and EOF have none.
  EXPECT_EQ(client.answer(id)["result"].size(), static_cast<std::size_t>(count * 10));
  EXPECT_EQ(client.finish(), 0);
}

}  // namespace
