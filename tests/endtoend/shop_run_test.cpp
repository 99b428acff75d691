// End-to-end runs of the real wepmake and armmake. Each run copies the program into a program
// directory of its own, which holds the data file, and starts it from another directory, which
// holds the source text.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/record_bytes.h"
#include "tests/support/shop_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// Runs the updaters over data files the tests have laid and compares the result byte for byte with
// records computed here. A list of items gives both the source text and, set into the old bytes by
// updatedRecord, the record a run must leave, which times3 repeats for records 0 to 2. The pattern
// records hold no zero, so a byte that was wrongly cleared shows. The fixture owns two
// directories: a test lays its data file and source text first, then calls run, which installs the
// program and starts it.
const ShopTools& wepmake = weaponShopTools;
const ShopTools& armmake = armourShopTools;

// What one slot holds after a run.
struct Item {
  std::string name;
  std::int32_t number1;
  std::uint8_t number2;
  std::uint8_t number3;
};

// Fifteen items with values that differ from slot to slot, so a mix-up of slots or fields shows.
// Item 3, for example, is Item number 3***, 3007, 9 and 203; the stars, i % 4 of them, vary the
// name lengths. The second number reaches 45 and the third 215, so nothing here is cut to a byte.
// Item 1 is replaced by the worked example.
std::vector<Item> standardItems() {
  std::vector<Item> items;
  for (int i = 1; i <= 15; ++i) {
    items.push_back(Item{"Item number " + std::to_string(i) + std::string(i % 4, '*'), i * 1000 + 7,
                         static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(200 + i)});
  }
  items[0] = Item{"Short sword", 150, 3, 1};
  return items;
}

const char* const headingLines[] = {"Weapon shop",  "Name",      "First number", "Second number",
                                    "Third number", "Separator", "=========="};

// The lines of a source text: seven heading lines, then five lines per item. Line n of the text
// is element n - 1.
std::vector<std::string> sourceLines(const std::vector<Item>& items) {
  std::vector<std::string> lines(std::begin(headingLines), std::end(headingLines));
  for (const Item& item : items) {
    lines.push_back(item.name);
    lines.push_back(std::to_string(item.number1));
    lines.push_back(std::to_string(item.number2));
    lines.push_back(std::to_string(item.number3));
    lines.push_back("----------");
  }
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Bytes that differ from record to record and from place to place, none of them 0.
std::string patternRecord(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    // The remainder lies in 0 to 250, so the byte lies in 1 to 251. Byte 0 is 32 for seed 1 and 63
    // for seed 2, since a step of the seed adds 31 before the remainder is taken.
    bytes[i] = static_cast<char>(1 + (i * 7 + static_cast<std::size_t>(seed) * 31) % 251);
  }
  return bytes;
}

// Record 0 as a run leaves it: the slot fields set into the bytes it started from.
std::string updatedRecord(std::string record, const std::vector<Item>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // With 265 bytes a slot from offset 261, slot 1 starts at 261, slot 2 at 526 and slot 15 at
    // 3971.
    const std::size_t slot = 261 + 265 * i;
    const Item& item = items[i];
    // One byte holds the length, so a name of 300 characters is stored as its first 255.
    const std::size_t length = item.name.size() < 255 ? item.name.size() : 255;
    record[slot] = static_cast<char>(length);
    record.replace(slot + 1, length, item.name, 0, length);
    record[slot + 256] = static_cast<char>(item.number2);
    // Conversion to unsigned keeps the two's complement bits of a negative number: -1 becomes four
    // bytes of 0xff, and 1000 becomes e8 03 00 00, low byte first.
    const std::uint32_t bits = static_cast<std::uint32_t>(item.number1);
    for (int b = 0; b < 4; ++b) record[slot + 257 + b] = static_cast<char>(bits >> (8 * b));
    record[slot + 261] = static_cast<char>(item.number3);
  }
  return record;
}

std::string times3(const std::string& record) {
  return record + record + record;
}

std::string bytesAt(const std::string& data, std::size_t offset, std::size_t count) {
  return data.substr(offset, count);
}

// Keeps the program and the current directory apart, because the tool takes its data file from the
// first and its source text from the second. GoogleTest builds a new fixture for each test, so
// files last through the runs of one test and not beyond it.
class ShopRun : public ::testing::Test {
 protected:
  // Places the program into the program directory (or another) and gives its path there.
  std::string install(const ShopTools& tool, const std::string& directory) {
    const std::string path = directory + "/" + tool.updater;
    copyFile(tool.updaterPath, path);
    return path;
  }
  std::string dataPath(const ShopTools& tool) const { return program / tool.dataName; }

  // Any directory set in options is replaced by work. The program is copied in anew for each run,
  // but the data file beside it stays as the last run left it, so repeated runs build on one
  // another.
  ToolRun run(const ShopTools& tool, RunOptions options = {}) {
    options.directory = work.path();
    return runTool(install(tool, program.path()), options);
  }

  // A run that must fail with number before its writes: nothing is left in the data file.
  void expectFailedRun(const ToolRun& result, int number) {
    // Looks at the status and the two texts alone; whether the data file was kept is for the
    // caller to compare.
    EXPECT_EQ(result.exitStatus, number);
    EXPECT_TRUE(isFatalMessage(result.out, number)) << result.out;
    // An empty text would pass the next test, as find gives npos and size() - 1 wraps round to the
    // same value.
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1)
        << "one diagnostic line: " << result.err;
  }

  TempDir program;  // holds the program and its data file
  TempDir work;     // the current directory, holding the source text
};

// The worked example and the carry-over of every byte the updater does not own, for both builds.
class BothTools : public ShopRun, public ::testing::WithParamInterface<ShopTools> {};

// Spot checks at literal offsets come before the comparison of the whole file, so the layout is
// pinned down independently of updatedRecord, on which other tests rely.
TEST_P(BothTools, RewritesTheSlotsOfRecordZeroIntoRecordsZeroToTwo) {
  const ShopTools& tool = GetParam();
  const std::string old = patternRecord(tool.recordSize, 1);
  writeFile(dataPath(tool), old);
  writeFile(work / tool.sourceName, joinLines(sourceLines(standardItems())));

  ToolRun result = run(tool);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");

  const std::string data = readFile(dataPath(tool));
  // Asserted, because the offsets below would make substr throw on a file that is much too short.
  ASSERT_EQ(data.size(), 3 * tool.recordSize);
  // Slot 1 of the worked example, byte for byte.
  EXPECT_EQ(bytesAt(data, 261, 12), "\x0bShort sword");
  // The characters of the name run from 262 to 516. Short sword fills 11 of these 255 places, so
  // the 244 bytes from 273 on must be the old ones.
  EXPECT_EQ(bytesAt(data, 273, 244), bytesAt(old, 273, 244));
  // Second number 3, first number 150 as 96 00 00 00, third number 1: the second is stored ahead
  // of the first.
  EXPECT_EQ(bytesAt(data, 517, 6), std::string("\x03\x96\x00\x00\x00\x01", 6));
  // The last three bytes of the 265-byte slot belong to no field; slot 2 starts at 526.
  EXPECT_EQ(bytesAt(data, 523, 3), bytesAt(old, 523, 3));
  // Slot 15 at 3971, the head and the tail untouched.
  EXPECT_EQ(bytesAt(data, 3971, 18), "\x11Item number 15***");
  EXPECT_EQ(bytesAt(data, 3971 + 257, 4), std::string("\x9f\x3a\x00\x00", 4));  // 15007
  EXPECT_EQ(bytesAt(data, 0, 261), bytesAt(old, 0, 261));
  // 261 + 15 * 265 = 4236 is the first byte behind slot 15.
  EXPECT_EQ(bytesAt(data, 4236, tool.recordSize - 4236),
            bytesAt(old, 4236, tool.recordSize - 4236));
  EXPECT_EQ(data, times3(updatedRecord(old, standardItems())));
}

TEST_P(BothTools, ReadsItsOwnSourceAndDataNamesOnly) {
  const ShopTools& tool = GetParam();
  const ShopTools& other = std::string(tool.updater) == "wepmake" ? armmake : wepmake;
  writeFile(dataPath(other), "untouched");
  writeFile(work / other.sourceName, joinLines(sourceLines(standardItems())));
  ToolRun result = run(tool);
  // With its own data file and source text both absent, the tool ends with 103 and not with the 2
  // of a missing source: the data file is dealt with first.
  expectFailedRun(result, 103);
  EXPECT_EQ(readFile(dataPath(other)), "untouched");
}

INSTANTIATE_TEST_SUITE_P(Shop, BothTools, ::testing::Values(wepmake, armmake),
                         [](const ::testing::TestParamInfo<ShopTools>& info) {
                           return std::string(info.param.updater);
                         });

TEST_F(ShopRun, NumberLinesAreStoredWholeOrByTheirLowEightBits) {
  struct Case {
    const char* label;
    int line;  // of the source text, counted from 1
    const char* text;
    int slot;
    // The second and third numbers keep the remainder by 256: 300 gives 44, 256 gives 0, and -1
    // and $1FF (511) give 255. The first number keeps 32 bits, so $FFFFFFFF is stored as -1. A
    // blank ends a number, so 12 swords gives 12.
    Item expected;  // the slot after the run
  };
  // Item 1 stands on lines 8 to 12 (name, number1, number2, number3, separator); item 3 on 18
  // to 22.
  const Case cases[] = {
      {"second number 300", 10, "300", 1, {"Short sword", 150, 44, 1}},
      {"second number 256", 10, "256", 1, {"Short sword", 150, 0, 1}},
      {"second number -1", 10, "-1", 1, {"Short sword", 150, 255, 1}},
      {"second number $1FF", 10, "$1FF", 1, {"Short sword", 150, 255, 1}},
      {"third number 300", 11, "300", 1, {"Short sword", 150, 3, 44}},
      {"third number -1", 11, "-1", 1, {"Short sword", 150, 3, 255}},
      {"first number -1", 9, "-1", 1, {"Short sword", -1, 3, 1}},
      {"first number 1000", 9, "1000", 1, {"Short sword", 1000, 3, 1}},
      {"first number $FFFFFFFF", 9, "$FFFFFFFF", 1, {"Short sword", -1, 3, 1}},
      {"first number -2147483648", 9, "-2147483648", 1, {"Short sword", INT32_MIN, 3, 1}},
      {"text behind a number", 9, "12 swords", 1, {"Short sword", 12, 3, 1}},
      {"blanks ahead of a number", 20, " \t 77", 3, {"Item number 3***", 3007, 77, 203}},
      {"a name of blanks and symbols", 18, " $ -- 12swords ", 3, {" $ -- 12swords ", 3007, 9, 203}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string old = patternRecord(6916, 2);
    writeFile(dataPath(wepmake), old);
    std::vector<std::string> lines = sourceLines(standardItems());
    lines[c.line - 1] = c.text;
    writeFile(work / "wep.txt", joinLines(lines));

    ToolRun result = run(wepmake);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    std::vector<Item> items = standardItems();
    items[c.slot - 1] = c.expected;
    EXPECT_EQ(readFile(dataPath(wepmake)), times3(updatedRecord(old, items)));
  }
  // The first number's bytes as the game reads them.
  std::vector<std::string> lines = sourceLines(standardItems());
  lines[8] = "-1";
  lines[13] = "1000";
  writeFile(work / "wep.txt", joinLines(lines));
  ASSERT_EQ(run(wepmake).exitStatus, 0);
  const std::string data = readFile(dataPath(wepmake));
  EXPECT_EQ(bytesAt(data, 261 + 257, 4), "\xff\xff\xff\xff");
  EXPECT_EQ(bytesAt(data, 526 + 257, 4), std::string("\xe8\x03\x00\x00", 4));
}

TEST_F(ShopRun, AnInvalidNumberEndsTheRunWith106AndWritesNothing) {
  struct Case {
    int line;
    const char* text;
    const char* token;
  };
  const Case cases[] = {
      {9, "2147483648", "2147483648"}, {9, "12swords", "12swords"}, {10, "$", "$"}, {11, "-", "-"},
      {84 - 5, "1.5", "1.5"},          {39, "0x1F", "0x1F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string old = patternRecord(6916 * 2, 3);
    writeFile(dataPath(wepmake), old);
    std::vector<std::string> lines = sourceLines(standardItems());
    lines[c.line - 1] = c.text;
    writeFile(work / "wep.txt", joinLines(lines));

    ToolRun result = run(wepmake);
    expectFailedRun(result, 106);
    EXPECT_NE(result.err.find("wep.txt:" + std::to_string(c.line) + ":"), std::string::npos)
        << result.err;
    // A number too large for 32 bits is out of range; anything else is not a number.
    const std::string said = c.line == 9 && c.token[0] == '2'
                                 ? std::string(c.token) + " is outside -2147483648..2147483647"
                                 : std::string("\"") + c.token + "\" is not a number";
    EXPECT_NE(result.err.find(said), std::string::npos) << result.err;
    EXPECT_EQ(readFile(dataPath(wepmake)), old);
  }
}

TEST_F(ShopRun, AnEmptyNumberLineShiftsTheRolesOfTheLinesBehindIt) {
  // With numbers on every separator line the shifted text still reads to its end.
  std::vector<Item> written = standardItems();
  std::vector<std::string> lines = sourceLines(written);
  lines[8] = "";  // the first number line of item 1
  // Element 7 + 5 * i + 4 is the separator line of item i + 1. After the shift it is read as a
  // third number, and the dashes that stood there are no number.
  for (int i = 0; i < 15; ++i) lines[7 + 5 * i + 4] = std::to_string(40 + i);
  // An empty file has no record 0, so the expected slots are set into zeros.
  writeFile(dataPath(wepmake), "");
  writeFile(work / "wep.txt", joinLines(lines));

  ASSERT_EQ(run(wepmake).exitStatus, 0);
  // Item 1 takes its numbers from its second, third and separator lines; every later item its
  // name from its first number line, its numbers from the three lines behind that, and its
  // name line is passed over as the separator of the item before it.
  std::vector<Item> expected;
  expected.push_back(Item{"Short sword", written[0].number2, written[0].number3, 40});
  for (int i = 1; i < 15; ++i) {
    expected.push_back(Item{std::to_string(written[i].number1), written[i].number2,
                            written[i].number3, static_cast<std::uint8_t>(40 + i)});
  }
  EXPECT_EQ(readFile(dataPath(wepmake)), times3(updatedRecord(std::string(6916, '\0'), expected)));
}

TEST_F(ShopRun, ShortAndOddSourceTextsFillTheSlotsTheyReach) {
  const std::string items = joinLines(sourceLines(standardItems()));
  // An item the text does not reach gets length 0 and zero numbers; updatedRecord still keeps the
  // old name characters of its slot.
  std::vector<Item> none(15, Item{"", 0, 0, 0});
  std::vector<Item> first2(none);
  first2[0] = standardItems()[0];
  first2[1] = standardItems()[1];
  std::vector<Item> longName = standardItems();
  longName[2].name = std::string(255, 'L');
  std::vector<std::string> longLines = sourceLines(standardItems());
  longLines[17] = std::string(300, 'L');
  struct Case {
    const char* label;
    std::string source;
    // In the Ctrl-Z case a whole second copy of the text stands behind the mark, so reading past
    // it would fill more than the two slots.
    std::vector<Item> expected;
  };
  const Case cases[] = {
      {"empty source", "", none},
      {"heading lines only", joinLines(std::vector<std::string>(7, "heading")), none},
      {"LF line ends", joinLines(sourceLines(standardItems()), "\n"), standardItems()},
      {"CR line ends", joinLines(sourceLines(standardItems()), "\r"), standardItems()},
      {"a Ctrl-Z behind item 2", items.substr(0, items.find("Item number 3")) + "\x1a" + items,
       first2},
      {"lines behind line 82 are never read", items + "rubbish\r\n12swords\r\n", standardItems()},
      {"a name of 300 characters keeps 255", joinLines(longLines), longName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string old = patternRecord(6916, 4);
    writeFile(dataPath(wepmake), old);
    writeFile(work / "wep.txt", c.source);
    // A text that ends before its first item empties the named items of record 0 only when
    // that is asked for.
    RunOptions options;
    options.arguments = {"--allow-empty"};
    ToolRun result = run(wepmake, options);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(readFile(dataPath(wepmake)), times3(updatedRecord(old, c.expected)));
  }
}

TEST_F(ShopRun, DataFilesOfAnySizeEndWithThreeUpdatedRecordsAndTheRestAsBefore) {
  const std::size_t size = 6916;
  struct Case {
    const char* label;
    std::size_t bytes;
    int status;  // 103: no whole number of records, the file is left as it was
  };
  const Case cases[] = {
      {"0 bytes", 0, 0},
      {"half a record", size / 2, 0},
      {"one byte short of a record", size - 1, 0},
      {"one record", size, 0},
      {"one record and one byte", size + 1, 103},
      {"one and a half records", size + size / 2, 103},
      {"five records", 5 * size, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string old;
    // Adds whole records until c.bytes is covered, then resize cuts the last one: 6917 bytes take
    // two records and lose 6915 bytes of the second.
    for (std::size_t r = 0; r * size < c.bytes; ++r) old += patternRecord(size, 10 + int(r));
    old.resize(c.bytes);
    writeFile(dataPath(wepmake), old);
    writeFile(work / "wep.txt", joinLines(sourceLines(standardItems())));

    ToolRun result = run(wepmake);
    ASSERT_EQ(result.exitStatus, c.status) << result.err;
    if (c.status != 0) {
      EXPECT_EQ(result.err, "wepmake: " + dataPath(wepmake) + ": its " + std::to_string(c.bytes) +
                                " bytes are not a whole number of 6916-byte records (file not "
                                "open)\n");
      EXPECT_EQ(readFile(dataPath(wepmake)), old);
      continue;
    }
    // Record 0 is taken only when the file holds it whole.
    const std::string base = c.bytes >= size ? old.substr(0, size) : std::string(size, '\0');
    // Records from the fourth on are carried over: of five records, the last two come back
    // unchanged.
    const std::string rest = c.bytes > 3 * size ? old.substr(3 * size) : std::string();
    EXPECT_EQ(readFile(dataPath(wepmake)), times3(updatedRecord(base, standardItems())) + rest);
  }
}

TEST_F(ShopRun, AShorterNameLeavesTheOldNamesBytesBehindItsLength) {
  std::string old(6916, '\0');
  std::vector<Item> before = standardItems();
  // 16 characters against the 3 of Axe: the 13 behind them must survive, which leaves gsword of
  // ten.
  before[0].name = "Longsword of ten";
  old = updatedRecord(old, before);
  writeFile(dataPath(wepmake), old);
  std::vector<Item> after = standardItems();
  after[0].name = "Axe";
  writeFile(work / "wep.txt", joinLines(sourceLines(after)));

  ASSERT_EQ(run(wepmake).exitStatus, 0);
  const std::string data = readFile(dataPath(wepmake));
  // The literal is split behind \x03 because the A of Axe is a hex digit and would join the
  // escape.
  EXPECT_EQ(bytesAt(data, 261, 17),
            "\x03"
            "Axegsword of ten");
  EXPECT_EQ(bytesAt(data, 6916 + 261, 17),
            "\x03"
            "Axegsword of ten");
  const std::string once = data;
  ASSERT_EQ(run(wepmake).exitStatus, 0);
  EXPECT_EQ(readFile(dataPath(wepmake)), once) << "a second run changes nothing";
}

TEST_F(ShopRun, ADataFileThatCannotBeOpenedEndsTheRunWith103BeforeAnyWrite) {
  // Two of these put a regular data file in the current directory, to show that the tool does not
  // fall back to it. sourceMissingToo shows that the data file is judged before the source text,
  // with 103 and not 2.
  enum class Setup {
    missing,
    onlyInCurrentDirectory,
    readOnly,
    directory,
    fifo,
    fifoBesideFileInCurrentDirectory,
    sourceMissingToo
  };
  struct Case {
    const char* label;
    Setup setup;
    const char* why;
  };
  const Case cases[] = {
      {"missing", Setup::missing, "neither there nor in the current directory"},
      {"only in the current directory", Setup::onlyInCurrentDirectory,
       "only in the current directory"},
      {"read-only", Setup::readOnly, "read-only"},
      {"a directory", Setup::directory, "is a directory"},
      {"a FIFO", Setup::fifo, "not a regular file"},
      {"a FIFO beside the program, a file in the current directory",
       Setup::fifoBesideFileInCurrentDirectory, "not a regular file"},
      {"the source missing too", Setup::sourceMissingToo, "neither there nor"},
  };
  const std::string old = patternRecord(6916, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Fresh directories for each case, as the fixture's pair would carry a FIFO or a read-only
    // file into the next one.
    TempDir programDir;
    TempDir workDir;
    const std::string data = programDir / "wepshop.dat";
    if (c.setup != Setup::sourceMissingToo) {
      writeFile(workDir / "wep.txt", joinLines(sourceLines(standardItems())));
    }
    if (c.setup == Setup::onlyInCurrentDirectory) writeFile(workDir / "wepshop.dat", old);
    if (c.setup == Setup::readOnly) {
      writeFile(data, old);
      ASSERT_EQ(chmod(data.c_str(), 0444), 0);
    }
    if (c.setup == Setup::directory) makeDirectory(data);
    if (c.setup == Setup::fifo || c.setup == Setup::fifoBesideFileInCurrentDirectory) {
      ASSERT_EQ(mkfifo(data.c_str(), 0644), 0);
    }
    if (c.setup == Setup::fifoBesideFileInCurrentDirectory) {
      writeFile(workDir / "wepshop.dat", old);
    }

    RunOptions options;
    options.directory = workDir.path();
    ToolRun result = runTool(install(wepmake, programDir.path()), options);
    expectFailedRun(result, 103);
    EXPECT_NE(result.err.find("\"wepshop.dat\""), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\"" + programDir.path() + "/\""), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
    if (c.setup == Setup::readOnly) {
      EXPECT_EQ(readFile(data), old);
    }
    if (c.setup == Setup::onlyInCurrentDirectory) {
      EXPECT_EQ(readFile(workDir / "wepshop.dat"), old);
    }
    if (c.setup == Setup::missing || c.setup == Setup::onlyInCurrentDirectory) {
      EXPECT_FALSE(fileExists(data)) << "nothing is created";
    }
    if (c.setup == Setup::missing) {
      EXPECT_FALSE(fileExists(workDir / "wepshop.dat"));
    }
  }
}

TEST_F(ShopRun, AMissingSourceEndsTheRunWith2AndLeavesTheDataFile) {
  const std::string old = patternRecord(6916, 6);
  writeFile(dataPath(wepmake), old);
  ToolRun result = run(wepmake);
  expectFailedRun(result, 2);
  EXPECT_NE(result.err.find("wep.txt"), std::string::npos) << result.err;
  EXPECT_EQ(readFile(dataPath(wepmake)), old);
}

TEST_F(ShopRun, AFullDiskDuringTheSecondWriteEndsWith101AfterRecordZero) {
  const std::size_t size = 6916;
  struct Case {
    const char* label;
    std::size_t records;  // in the data file before the run
    // The value of RLIMIT_FSIZE in bytes. A write that crosses the limit is cut short there, and
    // one that starts at it fails outright: 10374 bytes let half of record 1 through, 6916 let
    // none of it through.
    rlim_t limit;
  };
  const Case cases[] = {
      {"cut inside record 1 at the end of the file", 1, size + size / 2},
      {"refused at the start of record 1", 3, size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string old;
    for (std::size_t r = 0; r < c.records; ++r) old += patternRecord(size, 20 + int(r));
    writeFile(dataPath(wepmake), old);
    writeFile(work / "wep.txt", joinLines(sourceLines(standardItems())));
    RunOptions options;
    options.limits.push_back({RLIMIT_FSIZE, c.limit});

    ToolRun result = run(wepmake, options);
    expectFailedRun(result, 101);
    // Record 0 is new and what followed it is old. In the first case nothing followed, so the file
    // must be back at 6916 bytes, without the half record that fitted under the limit.
    std::string expected = updatedRecord(old.substr(0, size), standardItems()) + old.substr(size);
    EXPECT_EQ(readFile(dataPath(wepmake)), expected);
  }
}

TEST_F(ShopRun, AnotherProcessMayHoldTheDataFileOpenForReadingAndWriting) {
  const std::string old = patternRecord(6916, 7);
  writeFile(dataPath(wepmake), old);
  writeFile(work / "wep.txt", joinLines(sourceLines(standardItems())));
  // Opened without taking a lock: an open descriptor elsewhere must neither stop the run nor
  // change its result.
  const int held = open(dataPath(wepmake).c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ToolRun result = run(wepmake);
  close(held);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(readFile(dataPath(wepmake)), times3(updatedRecord(old, standardItems())));
}

TEST_F(ShopRun, AProgramDirectoryWithSemicolonsColonsAndALongPathFindsItsDataFile) {
  std::string directory = program / "shop;data:dir";
  // Single names stay within the usual limit of 255 bytes (203 and 101 here) while the whole path
  // passes 255, more than a one-byte length can count. Semicolon and colon stand in it because
  // both serve as separators in path lists.
  directory += "/" + std::string(200, 'd') + ";x:" + "/" + std::string(100, 'e') + ":";
  ASSERT_GT(directory.size(), 255u);
  makeDirectory(directory);
  const std::string old = patternRecord(6916, 8);
  writeFile(directory + "/wepshop.dat", old);
  writeFile(work / "wep.txt", joinLines(sourceLines(standardItems())));
  RunOptions options;
  options.directory = work.path();
  ToolRun result = runTool(install(wepmake, directory), options);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(readFile(directory + "/wepshop.dat"), times3(updatedRecord(old, standardItems())));
}

// A program directory longer than the system takes in one name (4096 bytes): the program is
// started by a name relative to it, from inside it, and still finds, updates and names the data
// file beside it.
TEST_F(ShopRun, AProgramDirectoryLongerThanOneSystemNameFindsItsDataFile) {
  const std::string part(200, 'd');
  // 22 names of 200 characters, each with a slash, make 4422 bytes, past 4096 whatever the length
  // of the program directory itself.
  constexpr int depth = 22;
  std::string directory = program.path();
  for (int i = 0; i < depth; ++i) directory += "/" + part;
  ASSERT_GT(directory.size(), 4096u);
  // The current directory belongs to the whole process, so it is kept here and restored at the end
  // for the tests that follow. With a null buffer glibc's getcwd allocates the text, which free
  // releases.
  char* started = getcwd(nullptr, 0);
  ASSERT_NE(started, nullptr);
  const std::string before = started;
  std::free(started);
  // Entered one name at a time; every file below is named relative to the deepest directory.
  ASSERT_EQ(chdir(program.path().c_str()), 0);
  int entered = 0;
  // A failure breaks out instead of ending the test, so the directories entered so far are still
  // taken down below; entered counts them.
  for (; entered < depth; ++entered) {
    if (mkdir(part.c_str(), 0755) != 0 || chdir(part.c_str()) != 0) break;
  }
  if (entered == depth) {
    copyFile(WEPMAKE_PATH, "wepmake");
    const std::string old = patternRecord(6916, 9);
    writeFile("wepshop.dat", old);
    writeFile("wep.txt", joinLines(sourceLines(standardItems())));
    RunOptions options;
    options.arguments = {"--help"};
    ToolRun help = runTool("./wepmake", options);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("Data file: " + directory + "/wepshop.dat\n"), std::string::npos)
        << help.out.substr(help.out.size() < 300 ? 0 : help.out.size() - 300);
    options.arguments.clear();
    ToolRun result = runTool("./wepmake", options);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(readFile("wepshop.dat"), times3(updatedRecord(old, standardItems())));
    chmod("wepshop.dat", 0444);
    result = runTool("./wepmake", options);
    EXPECT_EQ(result.exitStatus, 103);
    // The sanitizer build's runtime notes that it cannot read so long a name of the program.
    const std::size_t note = result.err.find("WARNING: reading executable name failed");
    if (result.err.rfind("==", 0) == 0 && note != std::string::npos) {
      // Erases up to the end of the line that holds the note, so only the tool's own message is
      // compared.
      result.err.erase(0, result.err.find('\n', note) + 1);
    }
    EXPECT_EQ(result.err,
              "wepmake: the data file \"wepshop.dat\" could not be opened in the program "
              "directory \"" +
                  directory +
                  "/\": the file is read-only (its owner write "
                  "bit is clear) (file not open)\n");
    // Named by its whole path with --data, the data file is found and updated as well.
    chmod("wepshop.dat", 0644);
    // The old bytes go back first: the earlier run left the expected result in place, and a run
    // that did nothing would pass.
    writeFile("wepshop.dat", old);
    options.arguments = {"--data", directory + "/wepshop.dat"};
    result = runTool("./wepmake", options);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(readFile("wepshop.dat"), times3(updatedRecord(old, standardItems())));
    // rmdir takes only empty directories, so the files go before the way up.
    for (const char* name : {"wepmake", "wepshop.dat", "wep.txt"}) unlink(name);
  }
  EXPECT_EQ(entered, depth);
  // The directories taken down from the deepest, named one at a time as they were made.
  for (; entered > 0; --entered) {
    if (chdir("..") != 0 || rmdir(part.c_str()) != 0) break;
  }
  EXPECT_EQ(chdir(before.c_str()), 0);
}

TEST_F(ShopRun, NamesWrittenInCapitalsAreFound) {
  const std::string old = patternRecord(6916, 9);
  writeFile(program / "WEPSHOP.DAT", old);
  writeFile(work / "WEP.TXT", joinLines(sourceLines(standardItems())));
  ToolRun result = run(wepmake);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(readFile(program / "WEPSHOP.DAT"), times3(updatedRecord(old, standardItems())));
  // An updater that made a lower-case file beside the one in capitals would be caught here; the
  // test needs a file system that tells letter case apart.
  EXPECT_FALSE(fileExists(dataPath(wepmake)));
}

TEST_F(ShopRun, HelpAndVersionTouchNoFile) {
  for (const char* argument : {"--help", "-h"}) {
    SCOPED_TRACE(argument);
    RunOptions help;
    help.arguments = {argument};
    ToolRun result = run(armmake, help);
    EXPECT_EQ(result.exitStatus, 0);
    // rfind with position 0 can match at the very start only, so the usage line must come first.
    EXPECT_EQ(
        result.out.rfind("Usage: armmake [-h | --help] [-V | --version] [--utf8] [--data "
                         "FILE] [--allow-empty] [--check [FILE | -]] [--diagnostics FORMAT]\n",
                         0),
        0u)
        << result.out;
    EXPECT_NE(result.out.find("arm.txt"), std::string::npos);
    // No data file beside the program yet: the help says so.
    EXPECT_NE(result.out.find("No data file: " + program.path() + "/ holds no armshop.dat.\n"),
              std::string::npos)
        << result.out;
  }
  // With one there, the help names it with its full path, as the letter-case rule finds it.
  writeFile(program / "ARMSHOP.DAT", "old");
  RunOptions help;
  help.arguments = {"--help"};
  ToolRun result = run(armmake, help);
  EXPECT_NE(result.out.find("Data file: " + program.path() + "/ARMSHOP.DAT\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(readFile(program / "ARMSHOP.DAT"), "old");

  for (const char* argument : {"--version", "-V"}) {
    RunOptions version;
    version.arguments = {argument};
    result = run(wepmake, version);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "wepmake " GAMEDATA_VERSION "\n");
  }
}

TEST(ShopBuild, LaysBlankDataFilesOnlyWhereNoneIsThere) {
  const std::string wepDirectory =
      std::string(WEPMAKE_PATH).substr(0, std::string(WEPMAKE_PATH).rfind('/'));
  const std::string armDirectory =
      std::string(ARMMAKE_PATH).substr(0, std::string(ARMMAKE_PATH).rfind('/'));
  EXPECT_TRUE(fileExists(wepDirectory + "/wepshop.dat"));
  EXPECT_TRUE(fileExists(armDirectory + "/armshop.dat"));

  TempDir dir;
  RunOptions options;
  options.terminal = false;
  // The path, the bytes in a record and the number of records: 3 * 6889 zero bytes come out.
  options.arguments = {dir / "armshop.dat", "6889", "3"};
  ASSERT_EQ(runTool(BLANK_DATA_PATH, options).exitStatus, 0);
  EXPECT_EQ(readFile(dir / "armshop.dat"), std::string(3 * 6889, '\0'));
  writeFile(dir / "armshop.dat", "updated");
  // The seven bytes of updated are no whole record, yet the file must stay as it is: that it
  // exists is enough.
  ASSERT_EQ(runTool(BLANK_DATA_PATH, options).exitStatus, 0);
  EXPECT_EQ(readFile(dir / "armshop.dat"), "updated");
}

}  // namespace
