// End-to-end runs of the real wepdump and armdump, with wepmake and armmake on what they write.
// Each test copies the two programs into a program directory of its own, which holds the data
// file, and starts them from another directory.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/record_bytes.h"
#include "tests/support/shop_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

const ShopTools& weapons = weaponShopTools;
const ShopTools& armour = armourShopTools;

// Items count from 1: item 1 begins at byte 261, item 2 at 526, item 15 at 3971. Within a slot,
// byte 0 is the name's length, the name follows, byte 256 is the second number, bytes 257 to 260
// are the first number with its low byte first, and byte 261 is the third number.
std::size_t slotOffset(int item) {
  return 261 + 265 * static_cast<std::size_t>(item - 1);
}

// A record of pseudo-random bytes (the game's own data) with the names given.
std::string recordWith(const ShopTools& tools, const std::vector<std::string>& names,
                       std::uint32_t seed) {
  // Bytes that no text carries, such as those behind a name's end, are filled too, so a tool that
  // disturbs them fails the comparisons of whole files.
  std::string image(tools.recordSize, '\0');
  for (char& c : image) {
    // Unsigned overflow wraps, so a seed gives the same bytes on every run. The byte is taken from
    // bits 16 to 23 because the low bits of such a generator repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  for (int item = 1; item <= 15; ++item) {
    // One name fills all 15 slots; of two names the odd items get the first and the even items the
    // second. The list must not be empty, since its size is the divisor, and a name may have at
    // most 255 characters, since its length is stored in one byte.
    const std::string& name = names[static_cast<std::size_t>(item - 1) % names.size()];
    image[slotOffset(item)] = static_cast<char>(name.size());
    image.replace(slotOffset(item) + 1, name.size(), name);
  }
  return image;
}

// The numbered message a failed dump writes first on standard error, and what follows it.
std::string firstLine(const std::string& err) {
  // Without an LF, find gives npos and npos + 1 is 0: this returns an empty string and
  // withoutFirstLine the whole text, so a missing numbered message cannot hide the rest.
  return err.substr(0, err.find('\n') + 1);
}
std::string withoutFirstLine(const std::string& err) {
  return err.substr(err.find('\n') + 1);
}

// Each test has its own fixture object and so its own root. bin holds the programs and the data
// file under its usual name; game is the directory the programs start in and where update puts the
// text.
class ShopdumpRun : public testing::TestWithParam<ShopTools> {
 protected:
  void SetUp() override {
    makeDirectory(root / "bin");
    makeDirectory(root / "game");
    copyFile(GetParam().dumperPath, bin(GetParam().dumper));
    copyFile(GetParam().updaterPath, updater());
  }
  std::string bin(const std::string& name) const { return root / ("bin/" + name); }
  std::string updater() const {
    return bin(std::string(GetParam().sourceName).substr(0, 3) + "make");
  }
  std::string dataPath() const { return bin(GetParam().dataName); }

  // With no FILE argument the dumper has to find the data file beside itself, because game is the
  // current directory; a relative name in the arguments is looked up in game.
  ToolRun dump(std::vector<std::string> arguments = {}) const {
    RunOptions options;
    options.directory = root / "game";
    options.arguments = std::move(arguments);
    options.terminal = false;
    return runTool(bin(GetParam().dumper), options);
  }
  ToolRun update(const std::string& source, std::vector<std::string> arguments = {}) const {
    writeFile(root / ("game/" + std::string(GetParam().sourceName)), source);
    RunOptions options;
    options.directory = root / "game";
    options.arguments = std::move(arguments);
    options.terminal = false;
    return runTool(updater(), options);
  }
  // Holds the full path of the default data file. A file named as an argument appears in that line
  // as it was given, so heading does not fit such a dump.
  std::string heading(int record = 0) const {
    return std::string(GetParam().sourceName) + " written by " + GetParam().dumper + " from " +
           dataPath() + ", record " + std::to_string(record) + "\r\n";
  }

  TempDir root;
};

TEST_P(ShopdumpRun, WritesTheTextOfTheFifteenSlots) {
  const ShopTools& tools = GetParam();
  std::string image = recordWith(tools, {""}, 1);
  // The names try leading spaces, a name that looks like a marker line, an empty name and one that
  // starts with an LF; each must take just one name line.
  const std::string names[] = {"Dagger", "  Short sword", "#@EOF", "", "\nLF first"};
  for (int item = 1; item <= 5; ++item) {
    const std::size_t slot = slotOffset(item);
    image[slot] = static_cast<char>(names[item - 1].size());
    image.replace(slot + 1, names[item - 1].size(), names[item - 1]);
  }
  // Item 1: 40, 1, 2; item 2: -1, 255, 0.
  image.replace(slotOffset(1) + 256, 6, std::string("\x01\x28\x00\x00\x00\x02", 6));
  // In item 1's six bytes 01 is the second number, 28 00 00 00 the first, hex 28 being 40, and 02
  // the third. The explicit length 6 keeps the zero bytes, at which a plain literal would end.
  image.replace(slotOffset(2) + 256, 6, std::string("\xFF\xFF\xFF\xFF\xFF\x00", 6));
  writeFile(dataPath(), image);
  ToolRun run = dump();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "");
  const std::string expectedStart =
      heading() +
      "Seven heading lines, then five lines for each of the 15 items:\r\n"
      "  item name\r\n"
      "  first number (stored whole)\r\n"
      "  second number (0 to 255), third number (0 to 255), a separator line\r\n"
      "\r\n"
      "====================================\r\n"
      "Dagger\r\n40\r\n1\r\n2\r\n------------------------------------\r\n"
      "  Short sword\r\n-1\r\n255\r\n0\r\n------------------------------------\r\n"
      "#@EOF\r\n";
  EXPECT_EQ(run.out.substr(0, expectedStart.size()), expectedStart);
  std::size_t lines = 0;
  // Counts CR LF pairs, so the lone LF in item 5's name adds no line: 7 + 15 * 5 is 82.
  for (std::size_t at = 0; (at = run.out.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 7u + 15 * 5);
  EXPECT_EQ(readFile(dataPath()), image);
}

TEST_P(ShopdumpRun, RoundTripOfTheExampleInBothEncodings) {
  const ShopTools& tools = GetParam();
  // Five records of the game's data; the example text fills record 0's slots.
  std::string data;
  for (std::uint32_t r = 0; r < 5; ++r) data += recordWith(tools, {"old name"}, r + 7);
  writeFile(dataPath(), data);
  const std::string example = readFile(std::string(EXAMPLES_DIR) + "/" + tools.sourceName);
  // Brings the data to what the example says. After that a dump and an update must change nothing,
  // so both passes of the loop start from the same bytes and are compared with them.
  ASSERT_EQ(update(example).exitStatus, 0);
  const std::string updated = readFile(dataPath());
  for (const char* mode : {"", "--utf8"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> arguments;
    if (*mode != '\0') arguments.push_back(mode);
    ToolRun run = dump(arguments);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dataPath()), updated);
    ToolRun again = update(run.out, arguments);
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(readFile(dataPath()), updated);
  }
}

TEST_P(ShopdumpRun, Utf8RoundTripOfEveryByteALineCanHold) {
  const ShopTools& tools = GetParam();
  std::vector<std::string> names;
  std::string all;
  for (int b = 0; b < 256; ++b) {
    // CR and Ctrl-Z (26) cannot stand in a text line; the other 254 bytes fit in one name.
    if (b != 13 && b != 26) all += static_cast<char>(b);
  }
  names.push_back(all.substr(0, 254));
  // The string has exactly 254 bytes, so this name is empty. Odd items carry the whole set, even
  // items nothing.
  names.push_back(all.substr(254));
  const std::string image = recordWith(tools, names, 3);
  // The updater writes one text to records 0 to 2, so the file can come back unchanged only if
  // these three are equal.
  writeFile(dataPath(), image + image + image);
  ToolRun run = dump({"--utf8"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.out.find("\xE2\x96\x88"), std::string::npos) << "byte 219 as a full block";
  ToolRun again = update(run.out, {"--utf8"});
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(readFile(dataPath()), image + image + image);
}

TEST_P(ShopdumpRun, RecordOptionAndNamedFile) {
  const ShopTools& tools = GetParam();
  const std::string first = recordWith(tools, {"first"}, 1);
  const std::string second = recordWith(tools, {"second"}, 2);
  writeFile(root / "game/copy.dat", first + second);
  ToolRun run = dump({"--record", "1", "copy.dat"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out.rfind(std::string(tools.sourceName) + " written by " + tools.dumper +
                              " from copy.dat, record 1\r\n",
                          0),
            0u);
  EXPECT_NE(run.out.find("\r\nsecond\r\n"), std::string::npos);
  EXPECT_EQ(run.out.find("\r\nfirst\r\n"), std::string::npos);
}

TEST_P(ShopdumpRun, NamesALineCannotHoldAreTold) {
  const ShopTools& tools = GetParam();
  std::vector<std::string> names = {"Dagger"};
  for (int item = 2; item <= 7; ++item) names.push_back("bad\rname " + std::to_string(item));
  names.push_back("Ctrl-Z\x1A");
  for (int item = 9; item <= 15; ++item) names.push_back("fine " + std::to_string(item));
  const std::string image = recordWith(tools, names, 5);
  writeFile(dataPath(), image + image.substr(0, 10));
  ToolRun run = dump();
  EXPECT_EQ(run.exitStatus, 1);
  const std::string told = std::string(tools.dumper) + ": " + dataPath() + ": record ";
  // The size comes first; no other kind of record fits it.
  const std::string size = "its " + std::to_string(tools.recordSize + 10) +
                           " bytes are not a whole number of " + std::to_string(tools.recordSize) +
                           "-byte records";
  std::string err = std::string(tools.dumper) + ": " + dataPath() + ": " + size + "\n";
  for (int item = 2; item <= 7; ++item) {
    err += told + "0: item " + std::to_string(item) +
           " name: holds a CR, which would end its line; every CR is left out\n";
  }
  err +=
      told + "0: item 8 name: holds a Ctrl-Z, which would end the text; every Ctrl-Z is left out\n";
  err += told + "1: the file ends 10 of its " + std::to_string(tools.recordSize) +
         " bytes into it; it is left out\n";
  EXPECT_EQ(run.err, err);
  // The heading lines tell the first four and how many more; the items stay in their places.
  const std::string expectedStart =
      heading() + "problem: " + size + "\r\n" +
      "problem: item 2 name: holds a CR, which would end its line; every CR is left out\r\n"
      "problem: item 3 name: holds a CR, which would end its line; every CR is left out\r\n"
      "problem: item 4 name: holds a CR, which would end its line; every CR is left out\r\n"
      "problem: 5 more, said on standard error\r\n"
      "====================================\r\n"
      "Dagger\r\n";
  // Nine problems are told: the size, six CRs, the Ctrl-Z and the partial record. Four are spelled
  // out, which leaves 5, and title, problem lines and separator still make the seven heading lines
  // the updater passes over before item 1.
  EXPECT_EQ(run.out.substr(0, expectedStart.size()), expectedStart);
  EXPECT_NE(run.out.find("\r\nbadname 2\r\n"), std::string::npos);
  EXPECT_NE(run.out.find("\r\nCtrl-Z\r\n"), std::string::npos);

  // The updater takes no file of a partial record: the text goes back into the whole record.
  writeFile(dataPath(), image);
  ToolRun again = update(run.out);
  EXPECT_EQ(again.exitStatus, 0);
  const std::string rebuilt = readFile(dataPath()).substr(0, tools.recordSize);
  // Items 2 to 8 lost a byte of their names, so only the parts around them are compared: the front
  // with item 1, and item 9 to the end.
  EXPECT_EQ(rebuilt.substr(slotOffset(9)), image.substr(slotOffset(9)));
  EXPECT_EQ(rebuilt.substr(0, slotOffset(2)), image.substr(0, slotOffset(2)));
}

TEST_P(ShopdumpRun, FileFailuresEndWithTheirNumbers) {
  const ShopTools& tools = GetParam();
  const std::string dumper = tools.dumper;
  // This case comes first because no data file exists yet; a later step writes one to bin.
  ToolRun run = dump();
  EXPECT_EQ(run.exitStatus, 103);
  // The numbered message goes to standard error, in front of the line saying why.
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(isFatalMessage(firstLine(run.err), 103)) << run.err;
  EXPECT_EQ(withoutFirstLine(run.err),
            dumper + ": the data file \"" + tools.dataName +
                "\" could not be opened in the program directory \"" + root.path() +
                "/bin/\": it is neither there nor in the current directory; give --data "
                "FILE to name the data file (file not open)\n");

  run = dump({"missing.dat"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(isFatalMessage(firstLine(run.err), 2)) << run.err;

  ASSERT_EQ(mkfifo((root / "game/fifo.dat").c_str(), 0644), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, so the run can end with this
  // message only if the kind of file is seen before the program waits on it.
  run = dump({"fifo.dat"});
  EXPECT_EQ(run.exitStatus, 5);
  EXPECT_EQ(withoutFirstLine(run.err),
            dumper +
                ": fifo.dat: cannot open the file: it is a FIFO, not a regular file "
                "(access denied)\n");

  makeSocket(root / "game/socket.dat");
  run = dump({"socket.dat"});
  EXPECT_EQ(run.exitStatus, 5);
  EXPECT_EQ(withoutFirstLine(run.err),
            dumper +
                ": socket.dat: cannot open the file: it is a socket, not a regular file "
                "(access denied)\n");

  // One byte short of a record means 0 whole records, so even record 0 is refused. In the next
  // case two records have the numbers 0 and 1, so 2 is the first one too high.
  writeFile(dataPath(), std::string(tools.recordSize - 1, '\0'));
  run = dump();
  EXPECT_EQ(run.exitStatus, 100);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(isFatalMessage(firstLine(run.err), 100)) << run.err;
  EXPECT_EQ(withoutFirstLine(run.err),
            dumper + ": " + dataPath() + ": the file holds 0 records of " +
                std::to_string(tools.recordSize) + " bytes, so no record 0 (disk read error)\n");

  writeFile(dataPath(), std::string(2 * tools.recordSize, '\0'));
  run = dump({"--record", "2"});
  EXPECT_EQ(run.exitStatus, 100);
  EXPECT_EQ(withoutFirstLine(run.err),
            dumper + ": " + dataPath() + ": the file holds 2 records of " +
                std::to_string(tools.recordSize) + " bytes, so no record 2 (disk read error)\n");
  EXPECT_EQ(readFile(dataPath()), std::string(2 * tools.recordSize, '\0'));
}

TEST_P(ShopdumpRun, ReadOnlyDataFileIsDumped) {
  const ShopTools& tools = GetParam();
  const std::string image = recordWith(tools, {"Shield"}, 9);
  writeFile(dataPath(), image);
  // The dump must ask for read access only: opening this file for writing as well would fail,
  // except for root.
  ASSERT_EQ(chmod(dataPath().c_str(), 0444), 0);
  ToolRun run = dump();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.out.find("\r\nShield\r\n"), std::string::npos);
  EXPECT_EQ(readFile(dataPath()), image);
}

TEST_P(ShopdumpRun, ArgumentsAnswerAndTouchNoFile) {
  const ShopTools& tools = GetParam();
  const std::string dumper = tools.dumper;
  const std::string usage = "Usage: " + dumper +
                            " [-h | --help] [-V | --version] [--utf8] [--record N] [--data FILE] "
                            "[-o | --output FILE] [--no-backup] "
                            "[FILE]\n";
  const std::string image = recordWith(tools, {"x"}, 4);
  writeFile(dataPath(), image);
  // Each row is a command line with its exit status and exact standard error. Rows with 64 expect
  // the complaint and the usage line. 65536 is one above the range, and "-1" has to be read as the
  // value of --record, not as an option.
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } rows[] = {
      {{"--record"}, 64, dumper + ": option \"--record\" needs a value (N)\n" + usage},
      {{"--record", "x"},
       64,
       dumper + ": the record number \"x\" is not one of 0 to 65535\n" + usage},
      {{"--record", "65536"},
       64,
       dumper + ": the record number \"65536\" is not one of 0 to 65535\n" + usage},
      {{"--record", "-1"},
       64,
       dumper + ": the record number \"-1\" is not one of 0 to 65535\n" + usage},
      {{"-x"}, 64, dumper + ": unknown option \"-x\"\n" + usage},
      {{"a.dat", "b.dat"}, 64, dumper + ": unexpected second FILE \"b.dat\"\n" + usage},
      {{"--data"}, 64, dumper + ": option \"--data\" needs a value (FILE)\n" + usage},
      {{"--data", ""}, 64, dumper + ": option \"--data\" needs a file name (FILE)\n" + usage},
      {{"--data", "a.dat", "b.dat"},
       64,
       dumper + ": \"--data a.dat\" and \"b.dat\" both name the data file; give one\n" + usage},
      {{"--version"}, 0, ""},
      {{"-V"}, 0, ""},
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    ToolRun run = dump(row.arguments);
    EXPECT_EQ(run.exitStatus, row.status);
    EXPECT_EQ(run.err, row.err);
    if (row.arguments[0] == "--version" || row.arguments[0] == "-V") {
      EXPECT_EQ(run.out, dumper + " " GAMEDATA_VERSION "\n");
    } else if (row.status == 0) {
      EXPECT_EQ(run.out.rfind(usage, 0), 0u);
      EXPECT_NE(run.out.find(tools.dataName), std::string::npos);
    } else {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(readFile(dataPath()), image);
  }
}

// The updaters with --utf8: characters stored as their code page bytes, limits in characters,
// and a character the code page lacks stops the run before the data file is written.
TEST_P(ShopdumpRun, UpdaterReadsUtf8) {
  const ShopTools& tools = GetParam();
  const std::string image = recordWith(tools, {"old"}, 6);
  writeFile(dataPath(), image);
  std::string longName;
  // Each is two bytes, so the line has 510 bytes but 255 characters, which just fit a name: length
  // byte FF, then 255 times byte 82.
  for (int i = 0; i < 255; ++i) longName += "\xC3\xA9";  // 255 times "é"
  const std::string source = "h\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\n" + longName +
                             "\r\n1\r\n2\r\n3\r\n-\r\nCaf\xC3\xA9 \xE2\x96\x88\r\n";
  ToolRun run = update(source, {"--utf8"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const std::string data = readFile(dataPath());
  EXPECT_EQ(data.substr(slotOffset(1), 256), "\xFF" + std::string(255, '\x82'));
  EXPECT_EQ(data.substr(slotOffset(2), 7),
            "\x06"
            "Caf\x82 \xDB");

  // The euro sign is valid UTF-8 but missing from the code page; C3 needs a second byte that "("
  // cannot be; C0 AF is an overlong "/"; ED A0 80 would be the surrogate U+D800.
  const struct {
    std::string line;
    std::string err;
  } refusals[] = {
      {"Caf\xE2\x82\xAC",
       "character 4 of the line, U+20AC \"\xE2\x82\xAC\", has no byte in code page 437"},
      {"ab\xC3(", "character 3 of the line is not UTF-8: bytes C3"},
      {"ab\xC0\xAF", "character 3 of the line is not UTF-8: bytes C0 AF"},
      {"ab\xED\xA0\x80", "character 3 of the line is not UTF-8: bytes ED A0 80"},
  };
  for (const auto& row : refusals) {
    SCOPED_TRACE(row.err);
    writeFile(dataPath(), image);
    ToolRun refused =
        update("h\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\nok\r\n1\r\n2\r\n3\r\n-\r\n" + row.line + "\r\n",
               {"--utf8"});
    EXPECT_EQ(refused.exitStatus, 106);
    // The updater's numbered message goes to standard output, the dumper's to standard error.
    EXPECT_TRUE(isFatalMessage(refused.out, 106)) << refused.out;
    EXPECT_EQ(refused.err, std::string(tools.sourceName).substr(0, 3) +
                               "make: " + tools.sourceName + ":13: " + row.err +
                               " (invalid numeric format)\n");
    EXPECT_EQ(readFile(dataPath()), image);
  }

  // Without --utf8 the bytes are stored as they are.
  ToolRun plain = update("h\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\nCaf\xE2\x82\xAC\r\n");
  EXPECT_EQ(plain.exitStatus, 0);
  EXPECT_EQ(readFile(dataPath()).substr(slotOffset(1), 7),
            "\x06"
            "Caf\xE2\x82\xAC");
}

// Runs each test once per shop. The dumper's name ends the test name, where GoogleTest accepts
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shops, ShopdumpRun, testing::Values(weapons, armour),
                         [](const testing::TestParamInfo<ShopTools>& info) {
                           return std::string(info.param.dumper);
                         });

}  // namespace
