/*
 * Checks how the server's settings decide what a document is, and when its diagnostics are due.
 * Globs are tested alone first, then through applySettings and documentKindOf, which map a URI to
 * a kind. The same settings object is passed on from call to call, so each later check depends on
 * what the earlier ones left in it. The schedule is tested with made-up time points, so nothing
 * sleeps.
 */
#include "editors/gamedata-ls/settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editors/gamedata-ls/diagnostic_schedule.h"

namespace {

TEST(Settings, Globs) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"*.npc", "town.npc", true},
      {"*.npc", "town.npcx", false},
      {"*.npc", "a/town.npc", false},
      {"**/*.npc", "a/b/town.npc", true},
      {"**/*.npc", "town.npc", true},
      {"mods/**/shop?.txt", "mods/x/y/shop1.txt", true},
      {"mods/**/shop?.txt", "mods/shop1.txt", true},
      {"shop?.txt", "shop12.txt", false},
      {"shop?.txt", "shop.txt", false},
      {"?", "/", false},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(globMatches(c.pattern, c.text), c.matches) << c.pattern << " on " << c.text;
  }
}

TEST(Settings, KindsOfDocuments) {
  ServerSettings settings;
  applySettings(settings,
                nlohmann::json::parse(
                    R"({"gamedata":{"files":{"*.npc":"npc","sell/*.txt":"arm","x":"other"},
                                  "utf8":true,"debounceMilliseconds":0}})"));
  EXPECT_TRUE(settings.analysis.utf8);
  EXPECT_EQ(settings.debounce.count(), 0);
  ASSERT_EQ(settings.files.size(), 2u);  // "other" is no kind
  struct Case {
    const char* uri;
    DocumentKind kind;
  };
  const std::vector<Case> cases = {
      {"file:///g/npc.txt", DocumentKind::npc},       {"file:///g/NpC.TxT", DocumentKind::npc},
      {"file:///g/WEP.TXT", DocumentKind::wep},       {"file:///g/arm.txt", DocumentKind::arm},
      {"file:///g/a.npc", DocumentKind::npc},         {"file:///g/sell/x.txt", DocumentKind::arm},
      {"file:///g/sell/y/x.txt", DocumentKind::none}, {"file:///g/npc.txt2", DocumentKind::none},
      {"file:///g/my%20npc.npc", DocumentKind::npc},  {"untitled:npc.txt", DocumentKind::npc},
  };
  for (const Case& c : cases) EXPECT_EQ(documentKindOf(settings, c.uri), c.kind) << c.uri;
  // Settings of another form leave the old ones.
  applySettings(settings,
                nlohmann::json::parse(R"({"utf8":"yes","files":[1],"debounceMilliseconds":-1})"));
  EXPECT_TRUE(settings.analysis.utf8);
  EXPECT_EQ(settings.files.size(), 2u);
  EXPECT_EQ(settings.debounce.count(), 0);
  // 60000 is the longest delay taken; a value beyond it is ignored, not cut down to the limit.
  applySettings(settings, nlohmann::json::parse(R"({"debounceMilliseconds":60001})"));
  EXPECT_EQ(settings.debounce.count(), 0);
  applySettings(settings, nlohmann::json::parse(R"({"debounceMilliseconds":60000})"));
  EXPECT_EQ(settings.debounce.count(), 60000);
}

TEST(DiagnosticSchedule, ALaterChangeMovesTheDueTime) {
  DiagnosticSchedule schedule;
  const Clock::time_point t0{};
  const auto ms = [](int n) { return std::chrono::milliseconds(n); };
  scheduleDiagnostics(schedule, "a", t0 + ms(150));
  scheduleDiagnostics(schedule, "b", t0 + ms(100));
  scheduleDiagnostics(schedule, "a", t0 + ms(200));  // a change of a at 50
  // The second entry for "a" replaced its 150 by 200, so the earliest due time is that of "b".
  EXPECT_EQ(*nextDiagnosticsDue(schedule), t0 + ms(100));
  EXPECT_TRUE(takeDueDiagnostics(schedule, t0 + ms(99)).empty());
  // An entry is due at its very time, not only after it, and taking it removes it, so "b" does not
  // come again at 200.
  EXPECT_EQ(takeDueDiagnostics(schedule, t0 + ms(100)), std::vector<std::string>{"b"});
  EXPECT_TRUE(takeDueDiagnostics(schedule, t0 + ms(199)).empty());
  EXPECT_EQ(takeDueDiagnostics(schedule, t0 + ms(200)), std::vector<std::string>{"a"});
  EXPECT_FALSE(nextDiagnosticsDue(schedule));
  scheduleDiagnostics(schedule, "c", t0);
  cancelDiagnostics(schedule, "c");
  EXPECT_TRUE(takeDueDiagnostics(schedule, t0 + ms(1000)).empty());
}

}  // namespace
