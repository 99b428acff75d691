// wepmake and armmake --check against the real run: the same exit status, standard output and
// standard error over the data file the real run would update, as it stands, writing nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/record_bytes.h"
#include "tests/support/shop_tools.h"
#include "tests/support/staged_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// Runs the shop tools on small texts for real and with --check, and holds the check to the same
// exit status, output and messages while the files around it stay as they were. The texts come
// from one builder whose items carry 300 and -1 as second and third number, so an item that is
// read whole brings warnings of cut numbers. The comparisons lay a fresh directory for each of the
// two runs, since a real run rewrites its data file; where one directory serves both, the check
// goes first. Other tests read the JSON rows on standard error for codes and columns.
std::string items(int count, const char* number) {
  std::string text = "1\n2\n3\n4\n5\n6\n7\n";
  for (int i = 1; i <= count; ++i) {
    text += "Item " + std::to_string(i) + "\n" + number + "\n300\n-1\n--\n";
  }
  return text;
}

TEST(ShopCheck, AgreesWithTheRealRunOverZeros) {
  const ShopTools tools[] = {weaponShopTools, armourShopTools};
  // The texts reach different ends: $1F4 is 500 written in hexadecimal, 12swords is no number,
  // 99999999999 does not fit in 32 bits, three items leave the other twelve slots without a
  // source, and the last short ones hold headings alone or no byte at all.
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

      // The check gets a directory of its own with the same bytes. In the first one the data file
      // may already have been updated, so a check there would start from another state.
      TempDir checked;
      writeFile(checked / tool.sourceName, text);
      writeFile(checked / "data.dat", std::string(3 * tool.recordSize, '\0'));
      options.directory = checked.path();
      options.arguments = {"--data", "data.dat", "--check"};
      const ToolRun check = runTool(tool.updaterPath, options);
      EXPECT_EQ(check.exitStatus, made.exitStatus);
      EXPECT_EQ(check.out, made.out);
      EXPECT_EQ(check.err, made.err);
      // Sorted because the place of the source name depends on the tool: arm.txt comes before
      // data.dat and wep.txt after it. The exact list also shows that the check left no extra file
      // behind.
      std::vector<std::string> entries{"data.dat", tool.sourceName};
      std::sort(entries.begin(), entries.end());
      EXPECT_EQ(directoryEntries(checked.path()), entries);
      EXPECT_EQ(readFile(checked / "data.dat"), std::string(3 * tool.recordSize, '\0'));
    }
  }
}

// The codes of the shop tools' findings, as JSON rows of a check.
// A token that is no number covers its characters, counted as characters in a UTF-8 text and as
// bytes in one of code page 437.
TEST(ShopCheck, ATokenThatIsNoNumberCoversItsCharacters) {
  // The end column is exclusive: it is the column just behind the token's last character.
  struct Case {
    bool utf8;
    unsigned column;
    unsigned endColumn;
  };
  // The token starts behind two blanks, in column 3. As UTF-8 it is three characters, so it ends
  // before column 6; as code page 437 the two bytes of the accented letter count singly, which
  // makes four and an end of 7.
  for (const Case& c : {Case{true, 3, 6}, Case{false, 3, 7}}) {
    SCOPED_TRACE(c.utf8 ? "UTF-8" : "code page 437");
    TempDir dir;
    writeFile(dir / "wep.txt",
              "1\n2\n3\n4\n5\n6\n7\nItem 1\n  \xC3\xA9"
              "12\n0\n0\n--\n");
    RunOptions options;
    options.directory = dir.path();
    options.arguments = {"--check", "--diagnostics=json"};
    if (c.utf8) options.arguments.push_back("--utf8");
    const ToolRun run = runTool(WEPMAKE_PATH, options);
    EXPECT_EQ(run.exitStatus, 106) << run.err;
    // Only the first row is parsed. With exceptions turned off, text that is not JSON gives a
    // discarded value, which the check for an object below reports together with the whole of
    // standard error.
    const nlohmann::json row =
        nlohmann::json::parse(run.err.substr(0, run.err.find('\n')), nullptr, false);
    ASSERT_TRUE(row.is_object()) << run.err;
    // A missing key yields the default given here, so the comparison fails with a message where an
    // exception would end the test.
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
  // The pairs differ only in letter case, so this needs a file system that keeps such names apart.
  // The two texts hold different numbers, but the messages are what is compared.
  writeFile(dir / "wep.txt", items(15, "1"));
  writeFile(dir / "WEP.TXT", items(15, "2"));
  writeFile(dir / "shop.dat", std::string(3 * 6916, '\0'));
  writeFile(dir / "SHOP.DAT", std::string(3 * 6916, '\0'));
  RunOptions options;
  options.directory = dir.path();
  options.arguments = {"--check", "--data", "shop.dat"};
  const ToolRun check = runTool(WEPMAKE_PATH, options);
  EXPECT_EQ(check.exitStatus, 0) << check.err;
  EXPECT_NE(check.err.find("warning: SHOP.DAT is here too; shop.dat is the one updated\n"),
            std::string::npos)
      << check.err;
  EXPECT_NE(check.err.find("warning: WEP.TXT is here too; wep.txt is the one read\n"),
            std::string::npos)
      << check.err;
  // The real run comes second, in the same directory: it updates shop.dat, and the check has to
  // see the file as the real run will find it.
  options.arguments = {"--data", "shop.dat"};
  const ToolRun real = runTool(WEPMAKE_PATH, options);
  EXPECT_EQ(real.exitStatus, 0) << real.err;
  EXPECT_EQ(real.err, check.err);
}

TEST(ShopCheck, EveryKindOfFindingHasItsCode) {
  const std::string longName(300, 'n');
  // Forty characters, of which a tool reads the first 32. Those are all zeros, so the number is a
  // valid 0 and the run goes on to its other findings.
  const std::string longToken = std::string(39, '0') + "1";
  struct Case {
    std::string text;
    std::vector<std::string> codes;
    int status;
  };
  std::string withLongName = items(15, "1");
  // The search includes the line end so that it finds item 1 and not items 10 to 15; the length 6
  // then replaces the name alone and keeps the line end.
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
      // A linear search keeps the order of first findings, which a set would lose; fifteen items
      // with two cut numbers each still give a single code.
      for (const std::string& earlier : codes) seen = seen || earlier == code;
      if (!seen) codes.push_back(code);
      start = end + 1;
    }
    EXPECT_EQ(codes, c.codes) << run.err;
  }
}

// The data file as a run finds it.
enum class Data { good, oneRecord, fiveRecords, empty, otherShop, readOnly, missing, directory };

// Names the state in the trace of a failed case. The switch has no default, so a compiler that
// checks enumerations can point out a state added without a name.
const char* nameOf(Data data) {
  switch (data) {
    case Data::good:
      return "three records";
    case Data::oneRecord:
      return "one record";
    case Data::fiveRecords:
      return "five records";
    case Data::empty:
      return "empty";
    case Data::otherShop:
      return "the other shop's";
    case Data::readOnly:
      return "read-only";
    case Data::missing:
      return "missing";
    case Data::directory:
      return "a directory";
  }
  return "";
}

// Lays the data file at path; the other shop's record size is other.
void layData(const std::string& path, Data data, std::size_t recordSize, std::size_t other) {
  switch (data) {
    case Data::good:
      writeFile(path, oldRecords(3, recordSize));
      break;
    case Data::oneRecord:
      writeFile(path, oldRecords(1, recordSize));
      break;
    case Data::fiveRecords:
      writeFile(path, oldRecords(5, recordSize));
      break;
    case Data::empty:
      writeFile(path, "");
      break;
    case Data::otherShop:
      // Three records, but of the other tool's size, so the file has a plausible count and the
      // wrong length for this tool.
      writeFile(path, oldRecords(3, other));
      break;
    case Data::readOnly:
      writeFile(path, oldRecords(3, recordSize));
      chmod(path.c_str(), 0444);
      break;
    case Data::missing:
      break;
    case Data::directory:
      makeDirectory(path);
      break;
  }
}

// A game: the program in bin/, the text in game/, the data file beside the program or, named
// with --data, in game/.
struct Game {
  TempDir root;
  // The program has a directory apart from the text, so that a data file found beside the program
  // cannot be confused with one named from the working directory. Only one of the two places
  // receives the file.
  Game(const ShopTools& tool, const std::string& text, Data data, bool named, std::size_t other) {
    makeDirectory(root / "bin");
    makeDirectory(root / "game");
    linkStagedTool(tool.updaterPath, root / ("bin/" + std::string(tool.updater)));
    writeFile(root / ("game/" + std::string(tool.sourceName)), text);
    layData(named ? root / ("game/" + std::string("shop.dat"))
                  : root / ("bin/" + std::string(tool.dataName)),
            data, tool.recordSize, other);
  }
  ToolRun run(const ShopTools& tool, std::vector<std::string> arguments) const {
    RunOptions options;
    options.directory = root / "game";
    options.arguments = std::move(arguments);
    options.terminal = false;
    ToolRun result = runTool(root / ("bin/" + std::string(tool.updater)), options);
    // The messages name the directories of the game, which differ from game to game.
    for (std::string* stream : {&result.out, &result.err}) {
      // Replaces each occurrence and resumes at the replacement, so a message that names the
      // directory twice is changed twice. A path such as the root followed by /bin/ becomes
      // ROOT/bin/, which makes the texts of two games comparable.
      for (std::size_t at = stream->find(root.path()); at != std::string::npos;
           at = stream->find(root.path(), at)) {
        stream->replace(at, root.path().size(), "ROOT");
      }
    }
    return result;
  }
};

// What a directory holds, file by file, with the permission bits.
std::vector<std::string> snapshot(const std::string& directory) {
  std::vector<std::string> files;
  for (const std::string& name : directoryEntries(directory)) {
    struct stat info {};
    stat((directory + "/" + name).c_str(), &info);
    // The mode holds the file type as well as the permission bits, so a changed permission or a
    // file turned into a directory shows up even with equal contents. Only regular files are read;
    // a directory is recorded with empty contents.
    files.push_back(name + " " + std::to_string(info.st_mode) + " " +
                    (S_ISREG(info.st_mode) ? readFile(directory + "/" + name) : std::string()));
  }
  return files;
}

TEST(ShopCheck, IsTheRealRunOverEveryDataFile) {
  std::string recordOne = items(15, "100");
  // Overwrites the single character of the first heading, so the text still has seven heading
  // lines and the items keep their line numbers.
  recordOne.replace(0, 1, "wep.txt written by wepdump from wepshop.dat, record 1");
  std::string ctrlZ = items(15, "100");
  // Puts the control character directly before the name of item 4, behind three complete items.
  ctrlZ.insert(ctrlZ.find("Item 4"), "\x1a");
  const std::string texts[] = {items(15, "100"),      items(2, "7"), items(0, "1"), "",
                               items(15, "12swords"), recordOne,     ctrlZ};
  const Data datas[] = {Data::good,      Data::oneRecord, Data::fiveRecords, Data::empty,
                        Data::otherShop, Data::readOnly,  Data::missing,     Data::directory};
  const ShopTools tools[] = {weaponShopTools, armourShopTools};
  // Two tools, seven texts, eight states of the data file, two places and two message formats make
  // 448 comparisons when the loops run to their end.
  int compared = 0;
  for (const ShopTools& tool : tools) {
    const std::size_t other =
        tool.recordSize == wepshopDatRecordSize ? armshopDatRecordSize : wepshopDatRecordSize;
    for (const std::string& text : texts) {
      for (Data data : datas) {
        for (bool named : {true, false}) {
          for (bool json : {false, true}) {
            SCOPED_TRACE(std::string(tool.updater) + (named ? " --data, " : " beside, ") +
                         nameOf(data) + (json ? ", json: " : ": ") + text.substr(0, 60));
            std::vector<std::string> arguments;
            if (named) arguments = {"--data", "shop.dat"};
            if (json) arguments.push_back("--diagnostics=json");
            // Without a data file beside the program the check takes a blank one, as the run
            // does once the build has laid one there.
            const bool blank = !named && data == Data::missing;
            // The real run cannot go without the file, so its game is first laid with good
            // records, which the next step overwrites with three records of zeros. The game of the
            // check keeps the file missing.
            const Game real(tool, text, blank ? Data::good : data, named, other);
            if (blank) {
              writeFile(real.root / ("bin/" + std::string(tool.dataName)),
                        std::string(3 * tool.recordSize, '\0'));
            }
            const ToolRun made = real.run(tool, arguments);
            const Game checked(tool, text, data, named, other);
            // Taken after the game is laid and before the check runs, so that any difference later
            // comes from the check itself.
            const std::vector<std::string> binBefore = snapshot(checked.root / "bin");
            const std::vector<std::string> gameBefore = snapshot(checked.root / "game");
            arguments.push_back("--check");
            const ToolRun check = checked.run(tool, arguments);
            // The one message that the check has beyond the real run: it stands first on standard
            // error, ahead of what both runs tell. ROOT is what run() puts in place of the
            // directory.
            const std::string told =
                blank ? std::string(tool.updater) + ": no " + tool.dataName +
                            " beside the program (in ROOT/bin/); the check runs on a blank one, "
                            "of three records of zeros\n"
                      : std::string();
            EXPECT_EQ(check.exitStatus, made.exitStatus);
            EXPECT_EQ(check.out, made.out);
            EXPECT_EQ(check.err, told + made.err);
            // The rows of the real run are parsed, not those of the check, because the line about
            // the blank file is plain text even when JSON is asked for.
            if (json) {
              // Every row is a JSON object.
              for (std::size_t at = 0; at < made.err.size();) {
                const std::size_t end = made.err.find('\n', at);
                EXPECT_TRUE(nlohmann::json::parse(made.err.substr(at, end - at), nullptr, false)
                                .is_object())
                    << made.err;
                at = end + 1;
              }
            }
            // Both directories are compared, since the data file lies in either one, depending on
            // whether it was named.
            EXPECT_EQ(snapshot(checked.root / "bin"), binBefore);
            EXPECT_EQ(snapshot(checked.root / "game"), gameBefore);
            ++compared;
          }
        }
      }
    }
  }
  std::cout << "shop --check against the real run: " << compared << " cases compared\n";
}

}  // namespace
