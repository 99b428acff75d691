#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/failure_path.h"
#include "common/stop_sites.h"

namespace {

std::string messageOf(std::uint16_t number, StopSite site) {
  char out[fatalMessageSize];
  int length = formatFatalMessage(number, locationOf(site), out);
  return std::string(out, static_cast<std::size_t>(length));
}

// The product's sources, each with its text: every folder that goes into a program, and the test
// program that answers a divide fault as the tools do.
std::map<std::string, std::string> productSources() {
  const std::filesystem::path top(GAMEDATA_SOURCE_DIR);
  std::map<std::string, std::string> sources;
  for (const char* folder : {"common", "host", "npc", "shop", "probe", "editors", "web"}) {
    if (!std::filesystem::exists(top / folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      sources[std::filesystem::relative(entry.path(), top).generic_string()] =
          std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  std::ifstream in(top / "tests/endtoend/divide_fault.cpp", std::ios::binary);
  sources["tests/endtoend/divide_fault.cpp"] = std::string(std::istreambuf_iterator<char>(in), {});
  return sources;
}

std::size_t occurrences(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    const bool whole = end == text.size() ||
                       !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_');
    if (whole) ++count;
  }
  return count;
}

TEST(StopSites, NoTwoSitesShareALocation) {
  EXPECT_TRUE(locationsAreDistinct(stopSites, stopSiteCount));
  std::map<std::uint32_t, const char*> seen;
  for (const StopSiteEntry& entry : stopSites) {
    const std::uint32_t value =
        (std::uint32_t{entry.location.segment} << 16) | entry.location.offset;
    EXPECT_TRUE(seen.emplace(value, entry.name).second)
        << entry.name << " has the location of " << seen[value];
  }
  EXPECT_EQ(seen.size(), stopSiteCount);
}

// The check that keeps a table with a location used twice from compiling tells the two apart:
// one half alike is no clash, both halves alike are, wherever the two entries stand.
TEST(StopSites, TheCheckFindsALocationUsedTwice) {
  struct Case {
    const char* what;
    std::vector<StopSiteEntry> entries;
    bool distinct;
  };
  const std::vector<Case> cases = {
      {"one entry", {{"a", {1, 2}}}, true},
      {"same segment", {{"a", {1, 2}}, {"b", {1, 3}}}, true},
      {"same offset", {{"a", {1, 2}}, {"b", {4, 2}}}, true},
      {"both alike", {{"a", {1, 2}}, {"b", {1, 2}}}, false},
      {"first and last alike", {{"a", {1, 2}}, {"b", {1, 3}}, {"c", {1, 2}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(locationsAreDistinct(c.entries.data(), c.entries.size()), c.distinct);
  }
}

// A name of the table used at two calls would give both one location; a name at none is a place
// that no longer exists.
TEST(StopSites, EachSiteStandsAtExactlyOneCall) {
  const std::map<std::string, std::string> sources = productSources();
  ASSERT_TRUE(sources.count("common/stop_sites.h"));
  for (const StopSiteEntry& entry : stopSites) {
    const std::string use = std::string("StopSite::") + entry.name;
    std::vector<std::string> files;
    for (const auto& [name, text] : sources) {
      for (std::size_t n = occurrences(text, use); n > 0; --n) files.push_back(name);
    }
    EXPECT_EQ(files.size(), 1u) << use << " is used " << files.size() << " times"
                                << (files.empty() ? "" : ", first in " + files.front());
  }
}

// The location is the table's alone: nothing the tools are built from takes a line number of
// their source, so a line added anywhere changes no output.
TEST(StopSites, NoLocationComesFromASourceLine) {
  const std::map<std::string, std::string> sources = productSources();
  ASSERT_GT(sources.size(), 50u);
  for (const auto& [name, text] : sources) {
    for (const char* word :
         {"__builtin_LINE", "__LINE__", "source_location", "__builtin_FILE", "__FILE__"}) {
      EXPECT_EQ(text.find(word), std::string::npos) << name << " uses " << word;
    }
  }
}

// Locations users have seen in the documents and in their runs: a change of the table's values
// fails here.
TEST(StopSites, AKnownSiteHasItsKnownLocation) {
  struct Pin {
    StopSite site;
    const char* message;
  };
  const Pin pins[] = {
      {StopSite::countLineValue, "Runtime error 201 at 915E:0157.\r\n"},
      {StopSite::npcDumpOpen, "Runtime error 201 at D41A:00DD.\r\n"},
      {StopSite::itemFirstNumber, "Runtime error 201 at 4645:00BA.\r\n"},
      {StopSite::itemThirdNumber, "Runtime error 201 at 4645:00C0.\r\n"},
      {StopSite::shopDataCount, "Runtime error 201 at 0F66:00E3.\r\n"},
      {StopSite::probeSwitcherBlock, "Runtime error 201 at 22C1:009A.\r\n"},
      {StopSite::npcmakeDivideFault, "Runtime error 201 at 6965:0047.\r\n"},
  };
  for (const Pin& pin : pins) {
    SCOPED_TRACE(stopSites[static_cast<std::size_t>(pin.site)].name);
    EXPECT_EQ(messageOf(201, pin.site), pin.message);
  }
}

}  // namespace
