// End-to-end runs of the real wepmake and armmake on sources people really get wrong: each
// warning and each refusal, with the exact lines on standard error, and the exit status,
// standard output and data file the same as without the warning.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// Runs the shop tools on deliberately wrong sources, arguments and file permissions, and compares
// their messages and the resulting data file byte for byte. A list of items feeds both sides of
// the main test: it is written out as source lines, where single lines are then spoiled, and laid
// out as the binary records that the run should store. Each row of that test joins a source with
// its expected status, messages and data. The programs are copied into a temporary directory
// beside their data file, while the source lies in a separate working directory.
struct SourceItem {
  std::string name;
  std::int32_t number1;
  std::int32_t number2;
  std::int32_t number3;
};

// These items bring no warning: the second numbers run from 1 to 15 and the third is 2, all inside
// 0..255. Item 1 is 'Blade 1' with 10, 1 and 2, the values that the spoiled rows start from.
std::vector<SourceItem> fifteenItems() {
  std::vector<SourceItem> items;
  for (int i = 1; i <= 15; ++i)
    items.push_back(SourceItem{"Blade " + std::to_string(i), i * 10, i, 2});
  return items;
}

std::vector<std::string> linesOf(const std::vector<SourceItem>& items) {
  std::vector<std::string> lines(7, "heading");
  for (const SourceItem& item : items) {
    lines.push_back(item.name);
    lines.push_back(std::to_string(item.number1));
    lines.push_back(std::to_string(item.number2));
    lines.push_back(std::to_string(item.number3));
    lines.push_back("-----");
  }
  return lines;
}

// The last line gets its line end too, so a text cut short ends cleanly behind a whole line.
std::string textOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Record 0 before the run: zeros, with an old name in slot 14.
std::string oldRecord() {
  std::string record(wepshopDatRecordSize, '\0');
  // Slots are 265 bytes apart and the first begins at 261, so item 14, with index 13, begins at
  // 3706.
  const std::size_t slot = 261 + 265 * 13;
  // A name is stored as a length byte followed by its characters; 8 is the length of the name
  // written next.
  record[slot] = 8;
  record.replace(slot + 1, 8, "Old pike");
  return record;
}

// The three records a run stores for these items (names cut to 255 as the run cuts them).
std::string dataOf(const std::vector<SourceItem>& items) {
  // Starts from the old record because a run leaves some bytes alone. An emptied slot 14 gets
  // length 0, but the characters of 'Old pike' stay behind that byte.
  std::string record = oldRecord();
  for (std::size_t i = 0; i < 15; ++i) {
    const std::size_t slot = 261 + 265 * i;
    // Slots beyond the given items are expected to be emptied: an empty name and zeros.
    const SourceItem item = i < items.size() ? items[i] : SourceItem{"", 0, 0, 0};
    const std::string name = item.name.substr(0, 255);
    // After the cut the length is at most 255 and fits in its one byte.
    record[slot] = static_cast<char>(name.size());
    record.replace(slot + 1, name.size(), name);
    // Only the low byte is kept: 300 is 256 + 44 and becomes 44, 256 becomes 0, and -1 becomes
    // 255. The second number stands in front of the first one in the slot, unlike in the source.
    record[slot + 256] = static_cast<char>(item.number2 & 0xFF);
    // The first number takes four bytes, the lowest first. It is made unsigned before the shift so
    // that negative numbers give their two's complement bytes: 10 is stored as 10, 0, 0, 0.
    for (int b = 0; b < 4; ++b) {
      record[slot + 257 + b] =
          static_cast<char>(static_cast<std::uint32_t>(item.number1) >> (8 * b));
    }
    record[slot + 261] = static_cast<char>(item.number3 & 0xFF);
  }
  // The run stores the same items in each of the three records.
  return record + record + record;
}

struct Row {
  const char* name;
  std::string source;
  int status;
  std::string err;
  std::string data;  // the data file afterwards
};

TEST(ShopWarnings, EachMisreadingIsToldAndChangesNothingElse) {
  const std::vector<SourceItem> items = fifteenItems();
  const std::string clean = textOf(linesOf(items));
  // Takes a line number counted from 1, as the messages do, and replaces that line in a fresh copy
  // of the clean text: with(10, "300") changes the second number of item 1.
  auto with = [&](std::size_t line, const std::string& text) {
    std::vector<std::string> lines = linesOf(items);
    lines[line - 1] = text;
    return textOf(lines);
  };
  auto itemsWith = [&](std::size_t index, SourceItem item) {
    std::vector<SourceItem> changed = items;
    changed[index] = item;
    return changed;
  };
  std::vector<std::string> short13 = linesOf(items);
  short13.resize(7 + 13 * 5);
  const std::string old = oldRecord() + oldRecord() + oldRecord();
  std::vector<std::string> twoEmpty = linesOf(items);
  twoEmpty[8] = "";
  twoEmpty[9] = "";
  std::vector<std::string> emptyThen300 = linesOf(items);
  emptyThen300[8] = "";
  emptyThen300[10] = "300";
  std::vector<std::string> emptyThenLong = linesOf(items);
  emptyThenLong[8] = "";
  emptyThenLong[9] = std::string(32, '0') + "005";
  std::vector<std::string> noSeparator = linesOf(items);
  noSeparator.erase(noSeparator.begin() + 11);
  std::vector<std::string> sixHeadings = linesOf(items);
  sixHeadings.erase(sixHeadings.begin());
  // Rows with status 106 expect the old data, as a refused source must change nothing; rows with
  // warnings expect the data of the values as cut. The smallest 32-bit number is written as a
  // subtraction because 2147483648 does not fit in an int, and the UTF-16 row gives its length
  // because the literal holds zero bytes that would otherwise end it.
  const std::vector<Row> rows = {
      {"a clean text", clean, 0, "", dataOf(items)},
      {"a second number above 255", with(10, "300"), 0,
       "wepmake: wep.txt:10: warning: the second number of item 1 'Blade 1' is outside 0..255: "
       "300 is stored as 44\n",
       dataOf(itemsWith(0, {"Blade 1", 10, 300, 2}))},
      {"a negative third number", with(16, "-1"), 0,
       "wepmake: wep.txt:16: warning: the third number of item 2 'Blade 2' is outside 0..255: -1 "
       "is stored as 255\n",
       dataOf(itemsWith(1, {"Blade 2", 20, 2, -1}))},
      // Both sides of every limit of a stored number: 0 and 255 are stored as they are, -1 and
      // 256 are cut and told, in the second number as in the third.
      {"a second number of 0", with(10, "0"), 0, "", dataOf(itemsWith(0, {"Blade 1", 10, 0, 2}))},
      {"a second number of 255", with(10, "255"), 0, "",
       dataOf(itemsWith(0, {"Blade 1", 10, 255, 2}))},
      {"a second number of 256", with(10, "256"), 0,
       "wepmake: wep.txt:10: warning: the second number of item 1 'Blade 1' is outside 0..255: "
       "256 is stored as 0\n",
       dataOf(itemsWith(0, {"Blade 1", 10, 256, 2}))},
      {"a second number of -1", with(10, "-1"), 0,
       "wepmake: wep.txt:10: warning: the second number of item 1 'Blade 1' is outside 0..255: "
       "-1 is stored as 255\n",
       dataOf(itemsWith(0, {"Blade 1", 10, -1, 2}))},
      {"a third number of 0", with(16, "0"), 0, "", dataOf(itemsWith(1, {"Blade 2", 20, 2, 0}))},
      {"a third number of 255", with(16, "255"), 0, "",
       dataOf(itemsWith(1, {"Blade 2", 20, 2, 255}))},
      {"a third number of 256", with(16, "256"), 0,
       "wepmake: wep.txt:16: warning: the third number of item 2 'Blade 2' is outside 0..255: 256 "
       "is stored as 0\n",
       dataOf(itemsWith(1, {"Blade 2", 20, 2, 256}))},
      {"a third number of $100", with(16, "$100"), 0,
       "wepmake: wep.txt:16: warning: the third number of item 2 'Blade 2' is outside 0..255: 256 "
       "is stored as 0\n",
       dataOf(itemsWith(1, {"Blade 2", 20, 2, 256}))},
      {"a first number of 2147483647", with(9, "2147483647"), 0, "",
       dataOf(itemsWith(0, {"Blade 1", 2147483647, 1, 2}))},
      {"a first number of -2147483648", with(9, "-2147483648"), 0, "",
       dataOf(itemsWith(0, {"Blade 1", -2147483647 - 1, 1, 2}))},
      {"a first number of 2147483648", with(9, "2147483648"), 106,
       "wepmake: wep.txt:9: 2147483648 is outside -2147483648..2147483647 (invalid numeric "
       "format)\n",
       old},
      {"a first number of -2147483649", with(9, "-2147483649"), 106,
       "wepmake: wep.txt:9: -2147483649 is outside -2147483648..2147483647 (invalid numeric "
       "format)\n",
       old},
      // A number token of 32 characters is read whole; of 33, its first 32 are read.
      {"a number token of 32 characters", with(9, std::string(31, '0') + "7"), 0, "",
       dataOf(itemsWith(0, {"Blade 1", 7, 1, 2}))},
      {"a number token of 33 characters", with(15, std::string(32, '0') + "7"), 0,
       "wepmake: wep.txt:15: warning: the second number of item 2 'Blade 2' is a token of more "
       "than 32 characters; only its first 32 are read\n",
       dataOf(itemsWith(1, {"Blade 2", 20, 0, 2}))},
      {"a name of 255 characters", with(8, std::string(255, 'n')), 0, "",
       dataOf(itemsWith(0, {std::string(255, 'n'), 10, 1, 2}))},
      {"a name of 256 characters", with(8, std::string(256, 'n')), 0,
       "wepmake: wep.txt:8: warning: the name of item 1 is cut to 255 of its 256 characters\n",
       dataOf(itemsWith(0, {std::string(256, 'n'), 10, 1, 2}))},
      {"a number token over 32 characters", with(9, std::string(32, '0') + "005"), 0,
       "wepmake: wep.txt:9: warning: the first number of item 1 'Blade 1' is a token of more "
       "than 32 characters; only its first 32 are read\n",
       dataOf(itemsWith(0, {"Blade 1", 0, 1, 2}))},
      {"a name over 255 characters", with(8, std::string(300, 'n')), 0,
       "wepmake: wep.txt:8: warning: the name of item 1 is cut to 255 of its 300 characters\n",
       dataOf(itemsWith(0, {std::string(300, 'n'), 10, 1, 2}))},
      {"a source that ends before item 14", textOf(short13), 0,
       "wepmake: wep.txt:73: warning: the text ends before item 14 of 15; items 14 to 15 (2 "
       "items) are emptied: empty name and numbers 0, the first of them was 'Old pike'\n",
       dataOf(std::vector<SourceItem>(items.begin(), items.begin() + 13))},
      {"UTF-8 in a name, told once", with(13, "\xC3\x89p\xC3\xA9"), 0,
       "wepmake: wep.txt:13: warning: the name of item 2 '\xC3\x89p\xC3\xA9' holds UTF-8 text "
       "(\"\xC3\x89\"); the game shows its texts in code page 437, where each such character "
       "shows as other characters; give --utf8 to store it in code page 437\n",
       dataOf(itemsWith(1, {"\xC3\x89p\xC3\xA9", 20, 2, 2}))},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + clean, 0,
       "wepmake: wep.txt:1: warning: the text starts with a UTF-8 byte-order mark; it is "
       "skipped\n",
       dataOf(items)},
      {"UTF-16", std::string("\xFF\xFEh\0e\0", 6) + clean, 106,
       "wepmake: wep.txt is UTF-16 text; save it as plain text (code page 437 or ASCII) (invalid "
       "numeric format)\n",
       old},
      {"a number outside 32 bits", with(9, "3000000000"), 106,
       "wepmake: wep.txt:9: 3000000000 is outside -2147483648..2147483647 (invalid numeric "
       "format)\n",
       old},
      // Lines read out of their roles: the stops and warnings behind the shift name where it
      // began.
      {"an empty first number line", with(9, ""), 106,
       "wepmake: wep.txt:12: \"-----\" is not a number; line 9, the first number line of item 1 "
       "'Blade 1' (line 8), holds no number, so the number was taken from line 10 and the lines "
       "from there on are read in shifted roles (invalid numeric format)\n",
       old},
      {"a third number line of blanks", with(16, "   "), 106,
       "wepmake: wep.txt:17: \"-----\" is not a number; line 16, the third number line of item 2 "
       "'Blade 2' (line 13), holds no number, so the number was taken from line 17 and the lines "
       "from there on are read in shifted roles (invalid numeric format)\n",
       old},
      {"two empty number lines", textOf(twoEmpty), 106,
       "wepmake: wep.txt:12: \"-----\" is not a number; line 9, the first number line of item 1 "
       "'Blade 1' (line 8), holds no number, so the number was taken from line 11 and the lines "
       "from there on are read in shifted roles (invalid numeric format)\n",
       old},
      {"a warning behind the shift names it too", textOf(emptyThen300), 106,
       "wepmake: wep.txt:11: warning: the second number of item 1 'Blade 1' is outside 0..255: "
       "300 is stored as 44; line 9, the first number line of item 1 'Blade 1' (line 8), holds "
       "no number, so the number was taken from line 10 and the lines from there on are read in "
       "shifted roles\n"
       "wepmake: wep.txt:12: \"-----\" is not a number; line 9, the first number line of item 1 "
       "'Blade 1' (line 8), holds no number, so the number was taken from line 10 and the lines "
       "from there on are read in shifted roles (invalid numeric format)\n",
       old},
      {"a long token behind the shift", textOf(emptyThenLong), 106,
       "wepmake: wep.txt:10: warning: the first number of item 1 'Blade 1' is a token of more "
       "than 32 characters; only its first 32 are read; line 9, the first number line of item 1 "
       "'Blade 1' (line 8), holds no number, so the number was taken from line 10 and the lines "
       "from there on are read in shifted roles\n"
       "wepmake: wep.txt:12: \"-----\" is not a number; line 9, the first number line of item 1 "
       "'Blade 1' (line 8), holds no number, so the number was taken from line 10 and the lines "
       "from there on are read in shifted roles (invalid numeric format)\n",
       old},
      {"a missing separator line", textOf(noSeparator), 106,
       "wepmake: wep.txt:16: \"-----\" is not a number; item 2 '20' on line 13 has only a number "
       "for its name, so a line before it is probably missing and the lines from there on are "
       "read in shifted roles (invalid numeric format)\n",
       old},
      {"a missing heading line", textOf(sixHeadings), 106,
       "wepmake: wep.txt:11: \"-----\" is not a number; item 1 '10' on line 8 has only a number "
       "for its name, so a line before it is probably missing and the lines from there on are "
       "read in shifted roles (invalid numeric format)\n",
       old},
      {"a name that is a number, in a text without a shift", with(18, " 1000 "), 0, "",
       dataOf(itemsWith(2, {" 1000 ", 30, 3, 2}))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir program;
    TempDir work;
    // The program is copied, so that it finds the data file of this row beside itself and not one
    // next to the built tool.
    copyFile(WEPMAKE_PATH, program / "wepmake");
    writeFile(program / "wepshop.dat", old);
    writeFile(work / "wep.txt", row.source);
    RunOptions options;
    options.directory = work.path();
    ToolRun run = runTool(program / "wepmake", options);
    EXPECT_EQ(run.exitStatus, row.status);
    EXPECT_TRUE(isOutputOfStatus(run.out, row.status)) << run.out;
    EXPECT_EQ(run.err, row.err);
    // Compared as a plain truth value, so that a failure prints this short message and not the
    // binary records.
    EXPECT_TRUE(readFile(program / "wepshop.dat") == row.data) << "the data file differs";
    EXPECT_EQ(readFile(work / "wep.txt"), row.source);
  }
}

TEST(ShopWarnings, TheExampleTextsGiveNone) {
  for (const char* tool : {"wepmake", "armmake"}) {
    SCOPED_TRACE(tool);
    // The first letter tells the two tools apart and picks the program, data file and source
    // together.
    const bool wep = tool[0] == 'w';
    TempDir program;
    TempDir work;
    copyFile(wep ? WEPMAKE_PATH : ARMMAKE_PATH, program / tool);
    // The data file starts out with no bytes, and the run is still expected to end with 0 and to
    // tell nothing.
    writeFile(program / (wep ? "wepshop.dat" : "armshop.dat"), "");
    const std::string sourceName = wep ? "wep.txt" : "arm.txt";
    writeFile(work / sourceName, readFile(std::string(EXAMPLES_DIR) + "/" + sourceName));
    RunOptions options;
    options.directory = work.path();
    ToolRun run = runTool(program / tool, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
  }
}

TEST(ShopMessages, NameTheDataFileTheLetterCaseRuleFound) {
  TempDir program;
  TempDir work;
  copyFile(WEPMAKE_PATH, program / "wepmake");
  // Only the spelling in capitals exists, so the message must show the name that was found on disk
  // and not the usual lower-case one.
  writeFile(program / "WEPSHOP.DAT", "old");
  // Clears the write bits after the contents are written. The message below gives this as its
  // reason, and the contents must still be there after the run.
  chmod((program / "WEPSHOP.DAT").c_str(), 0444);
  writeFile(work / "wep.txt", textOf(linesOf(fifteenItems())));
  RunOptions options;
  options.directory = work.path();
  ToolRun run = runTool(program / "wepmake", options);
  EXPECT_EQ(run.exitStatus, 103);
  EXPECT_EQ(run.err,
            "wepmake: the data file \"WEPSHOP.DAT\" could not be opened in the program "
            "directory \"" +
                program.path() +
                "/\": the file is read-only (its owner write bit is clear) (file not "
                "open)\n");
  EXPECT_EQ(readFile(program / "WEPSHOP.DAT"), "old");
}

TEST(ShopArguments, EveryOtherArgumentIsAUsageErrorAndTouchesNoFile) {
  // Covers unknown options, a stray file name, two options or an option with an operand where one
  // stands alone, a value for an option that takes none, an empty argument, and --data with its
  // name missing, empty or followed by another.
  const std::vector<std::vector<std::string>> cases = {{"-x"},
                                                       {"--helpx"},
                                                       {"wep.txt"},
                                                       {"--help", "extra"},
                                                       {"-V", "-h"},
                                                       {"--help=1"},
                                                       {""},
                                                       {"--data"},
                                                       {"--data", ""},
                                                       {"--data="},
                                                       {"--data", "x.dat", "y.dat"}};
  for (const char* tool : {"wepmake", "armmake"}) {
    for (const std::vector<std::string>& arguments : cases) {
      // Only the first argument is in the trace, so the cases that begin with --data as an
      // argument of its own look alike there; the standard error in the failure helps to tell them
      // apart.
      SCOPED_TRACE(std::string(tool) + " " + arguments[0]);
      TempDir program;
      TempDir work;
      const bool wep = tool[0] == 'w';
      copyFile(wep ? WEPMAKE_PATH : ARMMAKE_PATH, program / tool);
      const std::string dataName = wep ? "wepshop.dat" : "armshop.dat";
      const std::string sourceName = wep ? "wep.txt" : "arm.txt";
      // Both files hold short marker contents that are compared again after the run, so any write
      // to either would show.
      writeFile(program / dataName, "old");
      writeFile(work / sourceName, "heading\r\n");
      RunOptions options;
      options.directory = work.path();
      options.arguments = arguments;
      ToolRun run = runTool(program / tool, options);
      EXPECT_EQ(run.exitStatus, 64);
      EXPECT_EQ(run.out, "");
      // Standard error is split after its first line. That line may differ from case to case and
      // only its start is checked; everything behind it must be exactly the usage text. Without a
      // line end there is nothing to split, so the test stops here.
      const std::size_t firstEnd = run.err.find('\n');
      ASSERT_NE(firstEnd, std::string::npos) << run.err;
      // Searching backwards from position 0 can match only at the very start, so this is a test of
      // the prefix.
      EXPECT_EQ(run.err.rfind(std::string(tool) + ": ", 0), 0u) << run.err;
      EXPECT_EQ(run.err.substr(firstEnd + 1),
                "Usage: " + std::string(tool) +
                    " [-h | --help] [-V | --version] [--utf8] [--data FILE] [--allow-empty] "
                    "[--check [FILE | -]] [--diagnostics FORMAT]\n");
      EXPECT_EQ(readFile(program / dataName), "old");
      EXPECT_EQ(readFile(work / sourceName), "heading\r\n");
    }
  }
}

}  // namespace
