// wepmake and armmake --check against the real run over a data file of zeros: the same exit
// status, standard output and standard error, without the data file and writing nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/support/record_bytes.h"
#include "tests/support/shop_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

std::string items(int count, const char* number) {
  std::string text = "1\n2\n3\n4\n5\n6\n7\n";
  for (int i = 1; i <= count; ++i) {
    text += "Item " + std::to_string(i) + "\n" + number + "\n300\n-1\n--\n";
  }
  return text;
}

TEST(ShopCheck, AgreesWithTheRealRunOverZerosWithoutTheDataFile) {
  const ShopTools tools[] = {weaponShopTools, armourShopTools};
  // The texts cover decimal and hexadecimal numbers, a missing tail of items, a token that is no
  // number, headings alone, an empty text and a number beyond 32 bits, so failing runs are
  // compared as well as good ones.
  const std::string texts[] = {items(15, "100"),        items(15, "$1F4"), items(3, "7"),
                               items(15, "12swords"),   items(0, "1"),     "",
                               items(15, "99999999999")};
  for (const ShopTools& tool : tools) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(tool.sourceName) + ": " + text);
      TempDir real;
      writeFile(real / tool.sourceName, text);
      writeFile(real / "data.dat", std::string(3 * tool.recordSize, '\0'));
      RunOptions options;
      options.directory = real.path();
      options.arguments = {"--data", "data.dat"};
      const ToolRun made = runTool(tool.updaterPath, options);

      // A second directory without data.dat: the check has to answer as if the file were there,
      // and the records written by the first run cannot reach it.
      TempDir checked;
      writeFile(checked / tool.sourceName, text);
      options.directory = checked.path();
      options.arguments = {"--data", "data.dat", "--check"};
      const ToolRun check = runTool(tool.updaterPath, options);
      EXPECT_EQ(check.exitStatus, made.exitStatus);
      EXPECT_EQ(check.out, made.out);
      EXPECT_EQ(check.err, made.err);
      EXPECT_EQ(directoryEntries(checked.path()), std::vector<std::string>{tool.sourceName});
    }
  }
}

// The codes of the shop tools' findings, as JSON rows of a check.
// A token that is no number covers its characters, counted as characters in a UTF-8 text and as
// bytes in one of code page 437.
TEST(ShopCheck, ATokenThatIsNoNumberCoversItsCharacters) {
  struct Case {
    bool utf8;
    unsigned column;
    unsigned endColumn;
  };
  // The token is U+00E9 and 12 behind two blanks, so it starts at column 3. U+00E9 is one
  // character or two bytes, so the end column is 3 + 3 = 6 in UTF-8 and 3 + 4 = 7 in code page
  // 437.
  for (const Case& c : {Case{true, 3, 6}, Case{false, 3, 7}}) {
    SCOPED_TRACE(c.utf8 ? "UTF-8" : "code page 437");
    TempDir dir;
    // The literal is split behind \xA9 because a hex escape takes every hex digit that follows,
    // and 12 would join it.
    writeFile(dir / "wep.txt",
              "1\n2\n3\n4\n5\n6\n7\nItem 1\n  \xC3\xA9"
              "12\n0\n0\n--\n");
    RunOptions options;
    options.directory = dir.path();
    options.arguments = {"--check", "--diagnostics=json"};
    if (c.utf8) options.arguments.push_back("--utf8");
    const ToolRun run = runTool(WEPMAKE_PATH, options);
    EXPECT_EQ(run.exitStatus, 106) << run.err;
    // With exceptions off, a line that is not JSON gives a discarded value, which the is_object
    // test turns into a failure showing the tool's output.
    const nlohmann::json row =
        nlohmann::json::parse(run.err.substr(0, run.err.find('\n')), nullptr, false);
    ASSERT_TRUE(row.is_object()) << run.err;
    EXPECT_EQ(row.value("code", ""), "invalid-numeric-format");
    EXPECT_EQ(row.value("line", 0u), 9u);
    EXPECT_EQ(row.value("column", 0u), c.column) << run.err;
    EXPECT_EQ(row.value("endLine", 0u), 9u);
    EXPECT_EQ(row.value("endColumn", 0u), c.endColumn) << run.err;
  }
}

// Two spellings of the text and of the data file: the check warns of both as the real run does.
TEST(ShopCheck, WarnsOfOtherSpellingsAsTheRealRun) {
  TempDir dir;
  writeFile(dir / "wep.txt", items(15, "1"));
  writeFile(dir / "WEP.TXT", items(15, "2"));
  writeFile(dir / "shop.dat", std::string(3 * 6916, '\0'));
  writeFile(dir / "SHOP.DAT", std::string(3 * 6916, '\0'));
  RunOptions options;
  options.directory = dir.path();
  options.arguments = {"--check", "--data", "shop.dat"};
  // The check goes first because it writes nothing; the real run then starts from the same files.
  const ToolRun check = runTool(WEPMAKE_PATH, options);
  EXPECT_EQ(check.exitStatus, 0) << check.err;
  EXPECT_NE(check.err.find("warning: SHOP.DAT is here too; shop.dat is the one updated\n"),
            std::string::npos)
      << check.err;
  EXPECT_NE(check.err.find("warning: WEP.TXT is here too; wep.txt is the one read\n"),
            std::string::npos)
      << check.err;
  options.arguments = {"--data", "shop.dat"};
  const ToolRun real = runTool(WEPMAKE_PATH, options);
  EXPECT_EQ(real.exitStatus, 0) << real.err;
  EXPECT_EQ(real.err, check.err);
}

TEST(ShopCheck, EveryKindOfFindingHasItsCode) {
  const std::string longName(300, 'n');
  // Forty characters with the value 1: the length of the token draws the finding, not its size.
  const std::string longToken = std::string(39, '0') + "1";
  struct Case {
    std::string text;
    std::vector<std::string> codes;
    int status;
  };
  std::string withLongName = items(15, "1");
  // The line end in the search tells Item 1 from Item 10, and replacing six characters leaves that
  // line end in place.
  withLongName.replace(withLongName.find("Item 1\n"), 6, longName);
  std::string withUtf8 = items(15, "1");
  withUtf8.replace(withUtf8.find("Item 2\n"), 6, "Schwert \xC3\xBC");
  const Case cases[] = {
      {items(15, "1"), {"number-stored-cut"}, 0},
      {withLongName, {"cut-name", "number-stored-cut"}, 0},
      {withUtf8, {"number-stored-cut", "utf8-text"}, 0},
      {items(15, longToken.c_str()), {"long-number-token", "number-stored-cut"}, 0},
      {items(14, "1"), {"number-stored-cut", "items-emptied"}, 0},
      {items(1, "12swords"), {"invalid-numeric-format"}, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    TempDir dir;
    writeFile(dir / "wep.txt", c.text);
    RunOptions options;
    options.directory = dir.path();
    options.arguments = {"--check", "--diagnostics=json"};
    const ToolRun run = runTool(WEPMAKE_PATH, options);
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    std::vector<std::string> codes;
    std::size_t start = 0;
    while (start < run.err.size()) {
      const std::size_t end = run.err.find('\n', start);
      const nlohmann::json row =
          nlohmann::json::parse(run.err.substr(start, end - start), nullptr, false);
      ASSERT_TRUE(row.is_object()) << run.err;
      const std::string code = row.value("code", "");
      // Each kind once, in the order of its first finding.
      bool seen = false;
      for (const std::string& earlier : codes) seen = seen || earlier == code;
      if (!seen) codes.push_back(code);
      start = end + 1;
    }
    EXPECT_EQ(codes, c.codes) << run.err;
  }
}

}  // namespace
