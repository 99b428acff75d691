// End-to-end runs of the real npcdump (and npcmake on what it writes) in fresh temporary
// directories: the text it writes, exact round trips in both encodings, what a text cannot hold,
// file failures and the arguments.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// Runs program with dir as its directory, so bare names such as "npc.dat" and "npc.txt" mean the
// files of that test's TempDir. With no terminal, the tests read the tool's answer from out and
// err of the returned ToolRun.
ToolRun runIn(const TempDir& dir, const char* program, std::vector<std::string> arguments = {}) {
  RunOptions options;
  options.directory = dir.path();
  options.arguments = std::move(arguments);
  options.terminal = false;
  return runTool(program, options);
}

// Offsets in a record.
constexpr std::size_t keywordSlot(std::size_t j) {
  // Slots count from 1 and start behind the 16 bytes of the name (a length byte and 15 of text).
  // Slot 1 is at 16, slot 2 at 413; five slots of 397 bytes end at 2001, where the Huh lines
  // begin.
  return 16 + 397 * (j - 1);
}
constexpr std::size_t keywordLine(std::size_t j, std::size_t i) {
  return keywordSlot(j) + 1 + 76 * (i - 1);
}
// The keyword itself lies behind its answer lines: 1 count byte and 5 * 76 bytes of lines make
// 381. Its own 16 bytes complete the slot's 397.
constexpr std::size_t keywordWord(std::size_t j) {
  return keywordSlot(j) + 381;
}
constexpr std::size_t huhLine(std::size_t k) {
  return 2001 + 61 * (k - 1);
}

// An NPC with 2 Huh lines and 2 keywords of 2 and 1 lines, as npcmake writes it. The texts hold
// what a line can: an "EOF" and a "#@" inside the block, leading blanks, an LF (even first), a
// NUL, a tab and bytes of the upper half.
std::string sampleRecord() {
  // Starting from zeros leaves the unused slots and the padding as npcmake writes them, which the
  // exact comparisons after a round trip depend on.
  std::string image(npcDatRecordSize, '\0');
  // Each replacement is as long as the range it replaces, length byte included. A different size
  // would shift what follows and make the fixed offsets below wrong.
  image.replace(0, 16, field("  Old \x82lla", 15));
  image.replace(huhLine(1), 61, field("EOF", 60));
  image.replace(huhLine(2), 61, field("#@not an NPC", 60));
  image[2185] = 2;
  image.replace(keywordWord(1), 16, field("job", 15));
  image[keywordSlot(1)] = 2;
  image.replace(keywordLine(1, 1), 76, field("\nfirst an LF, then\ta tab", 75));
  // The explicit 15 is needed because a plain literal would stop at its first NUL. It counts the
  // 14 bytes spelled out and the literal's closing NUL, so this answer also ends in a NUL;
  // sampleText must use the same 15.
  image.replace(keywordLine(1, 2), 76, field(std::string("a NUL \0 and \xE1\xFF", 15), 75));
  // A keyword of length 0 is still a keyword: the count at 2184 takes it in, and the text shows it
  // as an empty line.
  image.replace(keywordWord(2), 16, field("", 15));
  image[keywordSlot(2)] = 1;
  image.replace(keywordLine(2, 1), 76, field("an empty keyword", 75));
  image[2184] = 2;
  return image;
}

// The text for sampleRecord(), byte for byte. Its order is not the record's: the Huh count and
// lines come before the keywords, and each keyword before its line count and lines, though the
// record stores them behind. Lines end in CR LF, so the lone LF stays inside an answer. Tests
// derive their variants by searching for "record 0" or "#@" and by cutting the last 5 bytes,
// "EOF\r\n", so those parts must keep their form.
const std::string sampleText =
    "npc.txt written by npcdump from npc.dat: 1 record\r\n"
    "record 0\r\n"
    "#@  Old \x82lla\r\n"
    "2\r\n"
    "EOF\r\n"
    "#@not an NPC\r\n"
    "2\r\n"
    "job\r\n"
    "2\r\n"
    "\nfirst an LF, then\ta tab\r\n" +
    std::string("a NUL \0 and \xE1\xFF", 15) +
    "\r\n"
    "\r\n"
    "1\r\n"
    "an empty keyword\r\n"
    "EOF\r\n";

// Two equal records show what repeats and what does not: the heading and the closing EOF appear
// once, while the "record" line and the block appear for each record. Feeding the output to
// npcmake must then give the same bytes, even with "EOF" and "#@" at the start of Huh lines.
TEST(NpcdumpRun, WritesTheTextThatRebuildsTheFile) {
  TempDir dir;
  const std::string data = sampleRecord() + sampleRecord();
  writeFile(dir / "npc.dat", data);
  ToolRun dump = runIn(dir, NPCDUMP_PATH);
  EXPECT_EQ(dump.exitStatus, 0);
  EXPECT_EQ(dump.err, "");
  std::string expected = sampleText;
  expected.replace(expected.find("1 record"), 8, "2 records");
  // The first "#@" is the one in front of the name, so the block starts there and runs to the end,
  // final EOF included. Cutting 5 bytes drops that EOF, and inserting 5 bytes before the end of
  // expected puts the second block in front of the one EOF that stays.
  const std::string block = sampleText.substr(sampleText.find("#@"));
  expected.insert(expected.size() - 5, "record 1\r\n" + block.substr(0, block.size() - 5));
  EXPECT_EQ(dump.out, expected);
  // Dumping must leave its input as it was.
  EXPECT_EQ(readFile(dir / "npc.dat"), data);

  // A fresh directory holds only the text, so the npc.dat read below can only come from npcmake.
  TempDir again;
  writeFile(again / "npc.txt", dump.out);
  ToolRun make = runIn(again, NPCMAKE_PATH);
  EXPECT_EQ(make.exitStatus, 0);
  EXPECT_EQ(readFile(again / "npc.dat"), data);
}

TEST(NpcdumpRun, Utf8TextShowsCodePage437AndRebuildsTheSameBytes) {
  TempDir dir;
  // Every byte a line can hold, over the texts of three records.
  std::string all;
  // CR and Ctrl-Z (13 and 26) stay out because a text line cannot hold them; 254 bytes remain.
  // Behind both gaps, a byte's index in all is its value less 2.
  for (int b = 0; b < 256; ++b) {
    if (b != 13 && b != 26) all += static_cast<char>(b);
  }
  std::string data;
  // The steps start at 0, 75, 150 and 225, so the last record's answer has only 29 bytes. The
  // answers alone cover all the bytes; name and Huh line repeat the first 15 and 60 of each step
  // to try the same bytes in the other fields. The keyword is left empty.
  for (std::size_t at = 0; at < all.size(); at += 75) {
    std::string image(npcDatRecordSize, '\0');
    image.replace(0, 16, field(all.substr(at, 15), 15));
    image[2185] = 1;
    image.replace(huhLine(1), 61, field(all.substr(at, 60), 60));
    image[2184] = 1;
    image[keywordSlot(1)] = 1;
    image.replace(keywordLine(1, 1), 76, field(all.substr(at, 75), 75));
    data += image;
  }
  writeFile(dir / "npc.dat", data);
  ToolRun dump = runIn(dir, NPCDUMP_PATH, {"--utf8"});
  EXPECT_EQ(dump.exitStatus, 0);
  EXPECT_EQ(dump.err, "");
  // Both characters are looked up as UTF-8: byte 130 is at index 128, in the second record's Huh
  // line and answer, and byte 219 at index 217, in the third record's answer only.
  EXPECT_NE(dump.out.find("\xC3\xA9"), std::string::npos) << "byte 130 as \"é\"";
  EXPECT_NE(dump.out.find("\xE2\x96\x88"), std::string::npos) << "byte 219 as a full block";

  TempDir again;
  writeFile(again / "npc.txt", dump.out);
  // npcmake needs the same option as the dump, or it would take the UTF-8 sequences for separate
  // code page bytes.
  ToolRun make = runIn(again, NPCMAKE_PATH, {"--utf8"});
  EXPECT_EQ(make.exitStatus, 0);
  EXPECT_EQ(readFile(again / "npc.dat"), data);
  // Without a terminal the table goes to standard error, its names in UTF-8 too.
  EXPECT_NE(make.err.find("\r\n\xCF\x80\xCE\xA3\xCF\x83"), std::string::npos) << "bytes 227 to 229";
}

class NpcdumpExamples : public testing::TestWithParam<bool> {};

// The example text is compiled first, and its npc.dat is the reference: the comparison is of data
// with data, not of the dump with the example text, whose layout and comments the dump need not
// repeat.
TEST_P(NpcdumpExamples, RoundTripIsExact) {
  const bool utf8 = GetParam();
  const std::vector<std::string> mode =
      utf8 ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{};
  TempDir game;
  writeFile(game / "npc.txt", readFile(std::string(EXAMPLES_DIR) + "/npc.txt"));
  ASSERT_EQ(runIn(game, NPCMAKE_PATH).exitStatus, 0);
  const std::string data = readFile(game / "npc.dat");
  // These two checks keep the round trip from passing on an empty or partial file.
  ASSERT_EQ(data.size() % npcDatRecordSize, 0u);
  ASSERT_GT(data.size(), 0u);

  ToolRun dump = runIn(game, NPCDUMP_PATH, mode);
  EXPECT_EQ(dump.exitStatus, 0);
  EXPECT_EQ(dump.err, "");
  TempDir rebuilt;
  writeFile(rebuilt / "npc.txt", dump.out);
  ToolRun make = runIn(rebuilt, NPCMAKE_PATH, mode);
  EXPECT_EQ(make.exitStatus, 0);
  EXPECT_EQ(readFile(rebuilt / "npc.dat"), data);
}

// Bool() gives false and true, so the example runs once in each encoding, named Plain and Utf8.
INSTANTIATE_TEST_SUITE_P(Encodings, NpcdumpExamples, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Utf8" : "Plain");
                         });

// What a text cannot hold: one stderr line and the same as a comment line above the block.
struct Unholdable {
  const char* name;
  // Alters a fresh sampleRecord() in place. It must keep the size, since the test expects one
  // whole record.
  std::function<void(std::string&)> change;
  std::vector<std::string> told;  // behind "npcdump: npc.dat: record 0: "
};
// GoogleTest finds this overload by argument lookup and prints the row's name for the parameter;
// without it, it would print the struct's raw bytes.
void PrintTo(const Unholdable& row, std::ostream* out) {
  *out << row.name;
}

class NpcdumpUnholdable : public testing::TestWithParam<Unholdable> {};

// Each message is expected twice, in the row's order: on standard error with the program, file and
// record in front and an LF behind, and in the text as a "problem: " line ending in CR LF. The
// search string runs from "record 0" to "#@", so an additional line between them fails the test
// too, as does an additional message on standard error.
TEST_P(NpcdumpUnholdable, IsToldOnStandardErrorAndAboveTheRecord) {
  const Unholdable& row = GetParam();
  std::string image = sampleRecord();
  row.change(image);
  TempDir dir;
  writeFile(dir / "npc.dat", image);
  ToolRun dump = runIn(dir, NPCDUMP_PATH);
  EXPECT_EQ(dump.exitStatus, 1);
  std::string err;
  std::string comments;
  for (const std::string& told : row.told) {
    err += "npcdump: npc.dat: record 0: " + told + "\n";
    comments += "problem: " + told + "\r\n";
  }
  EXPECT_EQ(dump.err, err);
  EXPECT_NE(dump.out.find("record 0\r\n" + comments + "#@"), std::string::npos) << dump.out;
  EXPECT_EQ(readFile(dir / "npc.dat"), image);

  // The rest is written: the text still compiles to one NPC.
  TempDir again;
  writeFile(again / "npc.txt", dump.out);
  ToolRun make = runIn(again, NPCMAKE_PATH);
  EXPECT_EQ(make.exitStatus, 0);
  EXPECT_EQ(readFile(again / "npc.dat").size(), npcDatRecordSize);
}

// Nine bytes, so it fits a 15-byte keyword as well as an answer, even with a Ctrl-Z in front; the
// CR is then the only fault it adds.
const std::string crText = "held\rback";

INSTANTIATE_TEST_SUITE_P(
    Rows, NpcdumpUnholdable,
    testing::Values(
        Unholdable{"CrInName",
                   [](std::string& r) { r.replace(0, 16, field("Old\rMarta", 15)); },
                   {"name: holds a CR, which would end its line; every CR is left out"}},
        Unholdable{"CtrlZInHuhLine",
                   [](std::string& r) { r.replace(huhLine(2), 61, field("a\x1A", 60)); },
                   {"Huh line 2: holds a Ctrl-Z, which would end the text; every Ctrl-Z is "
                    "left out"}},
        Unholdable{
            "CrAndCtrlZInAnswer",
            [](std::string& r) { r.replace(keywordLine(2, 1), 76, field("\x1A" + crText, 75)); },
            {"keyword 2, line 1: holds a CR, which would end its line; every CR is left "
             "out",
             "keyword 2, line 1: holds a Ctrl-Z, which would end the text; every Ctrl-Z "
             "is left out"}},
        Unholdable{"CrInKeyword",
                   [](std::string& r) { r.replace(keywordWord(1), 16, field(crText, 15)); },
                   {"keyword 1: holds a CR, which would end its line; every CR is left out"}},
        Unholdable{"NameTooLong",
                   [](std::string& r) { r[0] = 20; },
                   {"name: its length 20 is above 15; its first 15 characters are written"}},
        Unholdable{"HuhLineTooLong",
                   [](std::string& r) { r[huhLine(1)] = 61; },
                   {"Huh line 1: its length 61 is above 60; its first 60 characters are "
                    "written"}},
        Unholdable{"KeywordTooLong",
                   [](std::string& r) { r[keywordWord(2)] = '\xFF'; },
                   {"keyword 2: its length 255 is above 15; its first 15 characters are "
                    "written"}},
        Unholdable{"AnswerTooLong",
                   [](std::string& r) { r[keywordLine(1, 2)] = 76; },
                   {"keyword 1, line 2: its length 76 is above 75; its first 75 characters "
                    "are written"}},
        Unholdable{"HuhCountTooHigh",
                   [](std::string& r) { r[2185] = 4; },
                   {"Huh count: 4 is above 3; 3 Huh lines are written"}},
        Unholdable{"KeywordCountTooHigh",
                   [](std::string& r) { r[2184] = 6; },
                   {"keyword count: 6 is above 5; 5 keywords are written"}},
        Unholdable{"LineCountTooHigh",
                   [](std::string& r) { r[keywordSlot(2)] = '\xFF'; },
                   {"keyword 2, line count: 255 is above 5; 5 lines are written"}},
        Unholdable{"HuhLineAboveItsCount",
                   [](std::string& r) { r.replace(huhLine(3), 61, field("extra", 60)); },
                   {"Huh line 3: lies above the Huh count 2 but holds text; it is left out"}},
        Unholdable{"AnswerAboveItsCount",
                   [](std::string& r) { r.replace(keywordLine(2, 4), 76, field("x", 75)); },
                   {"keyword 2, line 4: lies above the line count 1 but holds text; it is left "
                    "out"}},
        Unholdable{"KeywordSlotAboveItsCount",
                   [](std::string& r) { r[keywordSlot(5)] = 1; },
                   {"keyword slot 5: lies above the keyword count 2 but holds data; it is left "
                    "out"}}),
    [](const testing::TestParamInfo<Unholdable>& info) { return std::string(info.param.name); });

TEST(NpcdumpRun, PartialRecordAtTheEndIsToldAndSkipped) {
  TempDir dir;
  // 2186 + 100 = 2286 bytes: record 0 is whole and must still be dumped, and record 1 breaks off
  // inside its first keyword slot.
  const std::string data = sampleRecord() + sampleRecord().substr(0, 100);
  writeFile(dir / "npc.dat", data);
  ToolRun dump = runIn(dir, NPCDUMP_PATH);
  EXPECT_EQ(dump.exitStatus, 1);
  // The size is told first, without a hint: 2286 bytes are no whole number of shop records either.
  EXPECT_EQ(dump.err,
            "npcdump: npc.dat: its 2286 bytes are not a whole number of 2186-byte records\n"
            "npcdump: npc.dat: record 1: the file ends 100 of its 2186 bytes into it; it is "
            "left out\n");
  // The size concerns the whole file, so its problem line stands above "record 0".
  std::string expected = sampleText;
  expected.insert(expected.find("record 0\r\n"),
                  "problem: its 2286 bytes are not a whole number of 2186-byte records\r\n");
  // The second problem line takes the place of the missing block, in front of the final EOF. No
  // "record 1" line comes before it; only the message on standard error gives the number.
  expected.insert(expected.size() - 5,
                  "problem: the file ends 100 of its 2186 bytes into it; it is left out\r\n");
  EXPECT_EQ(dump.out, expected);
}

// Three stray bytes in two records give a single warning. They are no loss the text must report,
// so the status stays 0 and no problem line is expected.
TEST(NpcdumpRun, BytesBehindStringLengthsAreToldOnceWithStatus0) {
  TempDir dir;
  std::string first = sampleRecord();
  // The name has 10 characters in bytes 1 to 10, so byte 15, the last of its field, lies behind
  // its length.
  first[15] = 'x';                     // behind the name
  first[keywordLine(4, 2) + 9] = 'y';  // behind a length in a slot above the keyword count
  std::string second = sampleRecord();
  second[huhLine(3) + 60] = 'z';
  writeFile(dir / "npc.dat", first + second);
  ToolRun dump = runIn(dir, NPCDUMP_PATH);
  EXPECT_EQ(dump.exitStatus, 0);
  EXPECT_EQ(dump.err,
            "npcdump: npc.dat: warning: bytes behind string lengths are not zero (a file "
            "written by another tool); npcmake writes zeros there, and the game reads none of "
            "them\n");

  TempDir again;
  writeFile(again / "npc.txt", dump.out);
  ASSERT_EQ(runIn(again, NPCMAKE_PATH).exitStatus, 0);
  // The stray bytes come back as zeros, so the result equals two untouched samples and not the
  // file that was dumped.
  EXPECT_EQ(readFile(again / "npc.dat"), sampleRecord() + sampleRecord());
}

// The file is named in capitals and no argument is given, so this also shows that the default
// npc.dat is found in another letter case. Without records only the heading and the EOF remain.
TEST(NpcdumpRun, EmptyFileGivesATextWithoutNpcs) {
  TempDir dir;
  writeFile(dir / "NPC.DAT", "");
  ToolRun dump = runIn(dir, NPCDUMP_PATH);
  EXPECT_EQ(dump.exitStatus, 0);
  // The first line names the file read.
  EXPECT_EQ(dump.out, "npc.txt written by npcdump from NPC.DAT: 0 records\r\nEOF\r\n");
}

TEST(NpcdumpRun, NamedFileAndLetterCase) {
  TempDir dir;
  makeDirectory(dir / "old");
  writeFile(dir / "old/NPC.DAT", sampleRecord());
  // The argument is in small letters and the file in capitals; the heading must give the name as
  // it is on the disk.
  ToolRun dump = runIn(dir, NPCDUMP_PATH, {"old/npc.dat"});
  EXPECT_EQ(dump.exitStatus, 0);
  EXPECT_EQ(dump.out.substr(0, dump.out.find("\r\n")),
            "npc.txt written by npcdump from old/NPC.DAT: 1 record");
  // A name the first line cannot show as it is.
  writeFile(dir / "odd\nname", sampleRecord());
  // The LF in the name would break the heading in two, so a "?" stands for it there; the file is
  // still opened by its real name.
  dump = runIn(dir, NPCDUMP_PATH, {"odd\nname"});
  EXPECT_EQ(dump.exitStatus, 0);
  EXPECT_EQ(dump.out.substr(0, dump.out.find("\r\n")),
            "npc.txt written by npcdump from odd?name: 1 record");
}

TEST(NpcdumpRun, ReadOnlyFileIsReadAndNeverChanged) {
  TempDir dir;
  writeFile(dir / "npc.dat", sampleRecord());
  // Mode 0444 alone proves little when the tests run as root, who may write anyway; the times and
  // the mode compared below show a change in that case too.
  ASSERT_EQ(chmod((dir / "npc.dat").c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(stat((dir / "npc.dat").c_str(), &before), 0);
  ToolRun dump = runIn(dir, NPCDUMP_PATH);
  EXPECT_EQ(dump.exitStatus, 0);
  EXPECT_EQ(dump.out, sampleText);
  struct stat after {};
  ASSERT_EQ(stat((dir / "npc.dat").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  // Seconds alone would miss a rewrite within the same second as the test's own write.
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mode, before.st_mode);
}

struct FileFailure {
  const char* name;
  // Prepares the directory before the run; rows that need nothing there leave it empty.
  std::function<void(const TempDir&)> lay;
  std::vector<std::string> arguments;
  // Expected twice: as the exit status and as the number of the fatal message.
  int status;
  // The whole of standard error behind the numbered message, ending in an LF.
  std::string err;
};
void PrintTo(const FileFailure& row, std::ostream* out) {
  *out << row.name;
}

class NpcdumpFileFailure : public testing::TestWithParam<FileFailure> {};

TEST_P(NpcdumpFileFailure, EndsWithItsNumber) {
  const FileFailure& row = GetParam();
  TempDir dir;
  row.lay(dir);
  ToolRun dump = runIn(dir, NPCDUMP_PATH, row.arguments);
  EXPECT_EQ(dump.exitStatus, row.status);
  // Standard output carries the text alone: the numbered message goes to standard error, in
  // front of the line that says why.
  EXPECT_EQ(dump.out, "");
  // The numbered message ends in CR LF and the explaining line in a bare LF, so the first CR LF
  // separates them. The ASSERT is needed because end is used for cutting below.
  const std::size_t end = dump.err.find("\r\n");
  ASSERT_NE(end, std::string::npos) << dump.err;
  EXPECT_TRUE(isFatalMessage(dump.err.substr(0, end + 2), row.status)) << dump.err;
  EXPECT_EQ(dump.err.substr(end + 2), row.err);
}

// The status tells apart what the system reports in the same words: 2 when only the file is
// missing, 3 when its directory is. Things that exist but are no regular file give 5. /dev/zero is
// an absolute path, so that row needs no preparation.
INSTANTIATE_TEST_SUITE_P(
    Rows, NpcdumpFileFailure,
    testing::Values(
        FileFailure{"Missing",
                    [](const TempDir&) {},
                    {},
                    2,
                    "npcdump: npc.dat: cannot open the file: No such file or directory (file not "
                    "found)\n"},
        FileFailure{"MissingDirectory",
                    [](const TempDir&) {},
                    {"gone/npc.dat"},
                    3,
                    "npcdump: gone/npc.dat: cannot open the file: No such file or directory "
                    "(path not found)\n"},
        FileFailure{"Directory",
                    [](const TempDir& d) { makeDirectory(d / "npc.dat"); },
                    {},
                    5,
                    "npcdump: npc.dat: cannot open the file: it is a directory (access "
                    "denied)\n"},
        // Neither waits for a writer nor reads forever.
        FileFailure{"Fifo",
                    [](const TempDir& d) { mkfifo((d / "npc.dat").c_str(), 0644); },
                    {},
                    5,
                    "npcdump: npc.dat: cannot open the file: it is a FIFO, not a regular file "
                    "(access denied)\n"},
        FileFailure{"Socket",
                    [](const TempDir& d) { makeSocket(d / "npc.dat"); },
                    {},
                    5,
                    "npcdump: npc.dat: cannot open the file: it is a socket, not a regular "
                    "file (access denied)\n"},
        FileFailure{"Device",
                    [](const TempDir&) {},
                    {"/dev/zero"},
                    5,
                    "npcdump: /dev/zero: cannot open the file: it is a device, not a regular "
                    "file (access denied)\n"}),
    [](const testing::TestParamInfo<FileFailure>& info) { return std::string(info.param.name); });

struct Arguments {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  // The exact output, except that "Usage" is a marker: the test then compares only the first line
  // of the help, so the rest of it can change without touching the rows.
  std::string out;
  std::string err;
};
void PrintTo(const Arguments& row, std::ostream* out) {
  *out << row.name;
}

class NpcdumpArguments : public testing::TestWithParam<Arguments> {};

// A valid npc.dat lies ready, so a run that went on to dump it in spite of its arguments would
// show in out or in the status.
TEST_P(NpcdumpArguments, AnswerAndTouchNoFile) {
  const Arguments& row = GetParam();
  TempDir dir;
  writeFile(dir / "npc.dat", sampleRecord());
  ToolRun run = runIn(dir, NPCDUMP_PATH, row.arguments);
  EXPECT_EQ(run.exitStatus, row.status);
  if (row.out == "Usage") {
    EXPECT_EQ(run.out.rfind("Usage: npcdump [-h | --help] [-V | --version] [--utf8] [-o | --output "
                            "FILE] [--no-backup] [FILE]\n",
                            0),
              0u)
        << run.out;
  } else {
    EXPECT_EQ(run.out, row.out);
  }
  EXPECT_EQ(run.err, row.err);
  EXPECT_EQ(readFile(dir / "npc.dat"), sampleRecord());
}

// The two rows about output differ in what is absent: "-o" at the end has no value, while
// "--output=" has one that is empty, and each has its own message. GAMEDATA_VERSION must be a
// string literal, as it is joined to its neighbours at compile time.
INSTANTIATE_TEST_SUITE_P(
    Rows, NpcdumpArguments,
    testing::Values(
        Arguments{"Help", {"--help"}, 0, "Usage", ""},
        Arguments{"ShortHelp", {"-h"}, 0, "Usage", ""},
        Arguments{
            "HelpStandsAlone",
            {"npc.dat", "-h"},
            64,
            "",
            "npcdump: --help is given with other arguments; it stands alone\nUsage: npcdump "
            "[-h | --help] [-V | --version] [--utf8] [-o | --output FILE] [--no-backup] [FILE]\n"},
        Arguments{"Version", {"--version"}, 0, "npcdump " GAMEDATA_VERSION "\n", ""},
        Arguments{"ShortVersion", {"-V"}, 0, "npcdump " GAMEDATA_VERSION "\n", ""},
        Arguments{"UnknownOption",
                  {"--utf-8"},
                  64,
                  "",
                  "npcdump: unknown option \"--utf-8\"\nUsage: npcdump [-h | --help] [-V | "
                  "--version] [--utf8] [-o | --output FILE] [--no-backup] [FILE]\n"},
        Arguments{"RecordIsNoOptionOfNpcdump",
                  {"--record", "1"},
                  64,
                  "",
                  "npcdump: unknown option \"--record\"\nUsage: npcdump [-h | --help] [-V | "
                  "--version] [--utf8] [-o | --output FILE] [--no-backup] [FILE]\n"},
        Arguments{"OutputNeedsAValue",
                  {"-o"},
                  64,
                  "",
                  "npcdump: option \"-o\" needs a value (FILE)\nUsage: npcdump [-h | --help] [-V | "
                  "--version] [--utf8] [-o | --output FILE] [--no-backup] [FILE]\n"},
        Arguments{"OutputNeedsAFileName",
                  {"--output="},
                  64,
                  "",
                  "npcdump: option \"--output\" needs a file name (FILE)\nUsage: npcdump [-h | "
                  "--help] [-V | --version] [--utf8] [-o | --output FILE] [--no-backup] [FILE]\n"},
        Arguments{
            "TwoFiles",
            {"npc.dat", "other.dat"},
            64,
            "",
            "npcdump: unexpected second FILE \"other.dat\"\nUsage: npcdump "
            "[-h | --help] [-V | --version] [--utf8] [-o | --output FILE] [--no-backup] [FILE]\n"}),
    [](const testing::TestParamInfo<Arguments>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// --output naming the data file by another name: a symbolic or a hard link to it is refused
// before anything is written, and both names keep their bytes.
TEST(NpcdumpRun, OutputThroughALinkToTheDataFileIsRefused) {
  // Both kinds are tried because they differ on the disk: a symbolic link leads to the data file
  // by its path, while a hard link is a second name of the same file, with no path to follow.
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    TempDir dir;
    writeFile(dir / "npc.dat", sampleRecord());
    // The symbolic link's target is relative to the link's own directory, so "npc.dat" is enough;
    // link() takes its paths from the test's working directory and needs both in full.
    const int made = hard ? link((dir / "npc.dat").c_str(), (dir / "npc.txt").c_str())
                          : symlink("npc.dat", (dir / "npc.txt").c_str());
    ASSERT_EQ(made, 0);
    ToolRun dump = runIn(dir, NPCDUMP_PATH, {"-o", "npc.txt"});
    EXPECT_EQ(dump.exitStatus, 5);
    EXPECT_EQ(dump.out, "");
    // A search and not a comparison, so that other text on standard error, such as a numbered
    // message in front, does not matter here.
    EXPECT_NE(dump.err.find("npcdump: npc.txt: the output file is the data file being dumped (or "
                            "a link to it), and writing the text there would destroy the data "
                            "(access denied)\n"),
              std::string::npos)
        << dump.err;
    EXPECT_EQ(readFile(dir / "npc.dat"), sampleRecord());
    // The listing must hold the two names and no more, so a temporary or backup file left by the
    // refused run would fail the test.
    EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"npc.dat", "npc.txt"}));
  }
}

}  // namespace
