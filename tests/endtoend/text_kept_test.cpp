// What a modder writes by hand is never lost without a word: a dump with -o keeps the text it
// replaces (FILE~), keeps its line ends and replaces nothing with the dump of a wrong file; a
// compile tells every line it passes over and the count that probably caused it; a Ctrl-Z
// before the end of a text is told; a shop text dumped from record 1 is told. Each case runs the
// real programs in a fresh directory and compares the files before and after.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

using Files = std::map<std::string, std::string>;

// A village written by hand: a title, comments, seven NPCs, empty lines between the blocks and
// a comment behind the last one, 84 lines with LF line ends.
const char* const villageLines[] = {
    "Emberford, the village by the north pass",
    "Written by hand; npcmake compiles it into npc.dat.",
    "",
    "#@Old Marta",
    "2",
    "What was that?",
    "Speak up, dear.",
    "3",
    "job",
    "2",  // line 10
    "I keep the inn by the bridge.",
    "The beds are cheap and clean.",
    "name",
    "1",
    "Marta, as everyone knows.",
    "bridge",
    "1",
    "It was built by my grandfather.",
    "",
    "# The smith, who knows the pass",  // line 20
    "#@Rowan Hale",
    "1",
    "Hm?",
    "2",
    "iron",
    "1",
    "Iron from the north pass is the best.",
    "job",
    "3",
    "I forge swords.",  // line 30
    "And axes, for the woodcutters.",
    "Ask about iron.",
    "",
    "#@Silent Guard",
    "3",
    "...",
    "The guard says nothing.",
    "He looks past you.",
    "0",
    "",  // line 40
    "#@Anna",
    "3",
    "Yes?",
    "What is it?",
    "I am busy.",
    "2",
    "bread",
    "2",
    "Fresh every morning.",
    "Two coins a loaf.",  // line 50
    "mill",
    "1",
    "The mill stands by the river.",
    "",
    "#@Pell the Fisher",
    "0",
    "1",
    "fish",
    "2",
    "The river is full of them.",  // line 60
    "Come at dawn.",
    "",
    "#@Tam",
    "1",
    "Eh?",
    "1",
    "river",
    "1",
    "Cold and deep.",
    "",  // line 70
    "#@Grell",
    "1",
    "Who goes there?",
    "1",
    "weather",
    "5",
    "Wind from the north.",
    "Snow by evening.",
    "The pass will close.",
    "Take a cloak.",  // line 80
    "And do not look down.",
    "",
    "# end of the village",
    "EOF",
};
// The tests name lines of this text by number: 76 is Grell's line count, 42 Anna's Huh count. An
// added or dropped line would shift them, so it stops the build; the marks at every tenth line
// help to find a number.
static_assert(std::size(villageLines) == 84);

// The village with CR LF line ends, line `line` (from 1) replaced by `with` when line is not 0.
std::string village(std::size_t line = 0, const std::string& with = {}) {
  // The replacement takes the line's place without moving the others, so the line numbers stay
  // valid as long as it holds no line end. village(76, "4") is the whole village with Grell's line
  // count lowered from 5 to 4.
  std::string text;
  for (std::size_t n = 1; n <= std::size(villageLines); ++n) {
    text += (n == line ? with : std::string(villageLines[n - 1])) + "\r\n";
  }
  return text;
}

std::string withoutCr(const std::string& text) {
  std::string lf;
  for (char c : text) {
    if (c != '\r') lf += c;
  }
  return lf;
}

// Reads the whole directory into a map, so one comparison finds changed bytes as well as missing
// files and files left over, such as a backup or a temporary file. The directory must hold files
// only, as each entry is read.
Files filesIn(const TempDir& dir) {
  Files files;
  for (const std::string& name : directoryEntries(dir.path())) files[name] = readFile(dir / name);
  return files;
}

void lay(const TempDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) writeFile(dir / name, bytes);
}

ToolRun runIn(const TempDir& dir, const char* program, std::vector<std::string> arguments = {}) {
  RunOptions options;
  options.directory = dir.path();
  options.arguments = std::move(arguments);
  return runTool(program, options);
}

// The npc.dat of a text, compiled in a directory of its own.
std::string compiled(const std::string& text) {
  // The fresh directory keeps the compile away from the caller's files. A failed run is noted with
  // EXPECT_EQ, since GoogleTest's ASSERT macros cannot be used in a function that returns a value.
  TempDir dir;
  writeFile(dir / "npc.txt", text);
  const ToolRun run = runIn(dir, NPCMAKE_PATH);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return readFile(dir / "npc.dat");
}

// What a plain dump of the data file writes to standard output.
std::string dumpOf(const char* program, const Files& files, std::vector<std::string> arguments) {
  TempDir dir;
  lay(dir, files);
  return runIn(dir, program, std::move(arguments)).out;
}

// Three records, the ones a shop update writes (0 to 2), all zero: 3 * 6916 = 20748 bytes, the
// size that appears in the npcdump message on a wrong file.
const std::string zeroShop(3 * wepshopDatRecordSize, '\0');

// One run of a dump: before is the whole directory at the start, after the whole directory at the
// end, and err the exact standard error. In before, the content "SAME" stands for the text the
// dump would write.
struct OutputCase {
  const char* name;
  const char* tool;
  Files before;
  std::vector<std::string> arguments;
  int status;
  // The files after the run; "DUMP" stands for what the same dump writes to standard output
  // (without -o and --no-backup), "DUMP-LF" for the same with LF line ends.
  Files after;
  std::string err;
};

TEST(TextKept, ADumpWithOutputKeepsTheTextItReplaces) {
  const std::string hand = village();
  const std::string npcDat = compiled(hand);
  const std::string wepText = "a hand-written wep.txt\r\n";
  // The first three rows refuse: a size that is no whole number of records ends with 1 and leaves
  // the directory as it was. The others write the dump and differ in whether a backup is made,
  // which spelling it takes from the file found and which line ends the old text asks for. A text
  // that mixes both, as the one with "# a comment", gets CR LF.
  const std::vector<OutputCase> rows = {
      {"the dump of a wrong file replaces nothing",
       NPCDUMP_PATH,
       {{"npc.txt", hand}, {"WEPSHOP.DAT", zeroShop}},
       {"WEPSHOP.DAT", "-o", "npc.txt"},
       1,
       {{"npc.txt", hand}, {"WEPSHOP.DAT", zeroShop}},
       "npcdump: WEPSHOP.DAT: its 20748 bytes are not a whole number of 2186-byte records; they "
       "are 3 records of 6916 bytes, so it may be wepshop.dat; npc.txt is left as it was (a dump "
       "of it would not rebuild it)\n"},
      {"a partial record at the end replaces nothing either",
       NPCDUMP_PATH,
       {{"npc.txt", hand}, {"npc.dat", npcDat + "xy"}},
       {"-o", "npc.txt"},
       1,
       {{"npc.txt", hand}, {"npc.dat", npcDat + "xy"}},
       "npcdump: npc.dat: its 15304 bytes are not a whole number of 2186-byte records; npc.txt is "
       "left as it was (a dump of it would not rebuild it)\n"},
      {"a shop dump of the other shop's file replaces nothing",
       WEPDUMP_PATH,
       {{"wep.txt", wepText}, {"armshop.dat", std::string(3 * armshopDatRecordSize, '\0')}},
       {"armshop.dat", "-o", "wep.txt"},
       1,
       {{"wep.txt", wepText}, {"armshop.dat", std::string(3 * armshopDatRecordSize, '\0')}},
       "wepdump: armshop.dat: its 20667 bytes are not a whole number of 6916-byte records; they "
       "are 3 records of 6889 bytes, so it may be armshop.dat; wep.txt is left as it was (a dump "
       "of it would not rebuild it)\n"},
      {"a hand-written text in capitals is kept under its own spelling",
       NPCDUMP_PATH,
       {{"NPC.TXT", hand}, {"npc.dat", npcDat}},
       {"-o", "npc.txt"},
       0,
       {{"NPC.TXT", "DUMP"}, {"NPC.TXT~", hand}, {"npc.dat", npcDat}},
       "npcdump: -o npc.txt replaces NPC.TXT\nnpcdump: the old NPC.TXT is kept as NPC.TXT~\n"},
      {"a shop text in capitals likewise",
       WEPDUMP_PATH,
       {{"WEP.TXT", wepText}, {"WEPSHOP.DAT", zeroShop}},
       {"--data", "WEPSHOP.DAT", "-o", "wep.txt"},
       0,
       {{"WEP.TXT", "DUMP"}, {"WEP.TXT~", wepText}, {"WEPSHOP.DAT", zeroShop}},
       "wepdump: -o wep.txt replaces WEP.TXT\nwepdump: the old WEP.TXT is kept as WEP.TXT~\n"},
      {"an older backup is replaced",
       NPCDUMP_PATH,
       {{"npc.txt", hand}, {"npc.txt~", "older\r\n"}, {"npc.dat", npcDat}},
       {"-o", "npc.txt"},
       0,
       {{"npc.txt", "DUMP"}, {"npc.txt~", hand}, {"npc.dat", npcDat}},
       "npcdump: the old npc.txt is kept as npc.txt~\n"},
      {"--no-backup keeps none",
       NPCDUMP_PATH,
       {{"NPC.TXT", hand}, {"npc.dat", npcDat}},
       {"-o", "npc.txt", "--no-backup"},
       0,
       {{"NPC.TXT", "DUMP"}, {"npc.dat", npcDat}},
       "npcdump: -o npc.txt replaces NPC.TXT\n"},
      {"a text of the same bytes needs no backup",
       NPCDUMP_PATH,
       {{"npc.txt", "SAME"}, {"npc.dat", npcDat}},
       {"-o", "npc.txt"},
       0,
       {{"npc.txt", "DUMP"}, {"npc.dat", npcDat}},
       ""},
      {"a new file needs none",
       NPCDUMP_PATH,
       {{"npc.dat", npcDat}},
       {"-o", "npc.txt"},
       0,
       {{"npc.txt", "DUMP"}, {"npc.dat", npcDat}},
       ""},
      {"an LF text gets LF line ends",
       NPCDUMP_PATH,
       {{"npc.txt", withoutCr(hand)}, {"npc.dat", npcDat}},
       {"-o", "npc.txt"},
       0,
       {{"npc.txt", "DUMP-LF"}, {"npc.txt~", withoutCr(hand)}, {"npc.dat", npcDat}},
       "npcdump: the old npc.txt is kept as npc.txt~\n"},
      {"a CR LF text keeps CR LF",
       NPCDUMP_PATH,
       {{"npc.txt", "# a comment\r\nEOF\n"}, {"npc.dat", npcDat}},
       {"-o", "npc.txt", "--no-backup"},
       0,
       {{"npc.txt", "DUMP"}, {"npc.dat", npcDat}},
       ""},
      {"a shop text with LF line ends gets LF",
       WEPDUMP_PATH,
       {{"wep.txt", "heading\n"}, {"WEPSHOP.DAT", zeroShop}},
       {"--data", "WEPSHOP.DAT", "-o", "wep.txt", "--no-backup"},
       0,
       {{"wep.txt", "DUMP-LF"}, {"WEPSHOP.DAT", zeroShop}},
       ""},
  };
  for (const OutputCase& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    Files before = row.before;
    // plain is the same command without -o, its file name and --no-backup, so that the dump goes
    // to standard output. The extra ++i passes over the file name.
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < row.arguments.size(); ++i) {
      if (row.arguments[i] == "-o") {
        ++i;
      } else if (row.arguments[i] != "--no-backup") {
        plain.push_back(row.arguments[i]);
      }
    }
    Files dataOnly;
    for (const auto& [name, bytes] : before) {
      // Leaves out the texts and their backups: "npc.txt~" holds ".txt" as well. The dump for
      // comparison needs just the data file, and "SAME" is not a real text yet.
      if (name.find(".txt") == std::string::npos && name.find(".TXT") == std::string::npos)
        dataOnly[name] = bytes;
    }
    // The expected text comes from the program itself, so these rows check where the dump goes and
    // with which line ends, not what it says. Both runs name the data file alike, so the line that
    // tells its name agrees though the directories differ.
    const std::string dump = dumpOf(row.tool, dataOnly, plain);
    // Has to happen before lay, so that the old text on disk really has the bytes of the dump.
    for (auto& [name, bytes] : before) {
      if (bytes == "SAME") bytes = dump;
    }
    lay(dir, before);
    const ToolRun run = runIn(dir, row.tool, row.arguments);
    EXPECT_EQ(run.exitStatus, row.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, row.err);
    Files after = row.after;
    for (auto& [name, bytes] : after) {
      if (bytes == "DUMP") bytes = dump;
      if (bytes == "DUMP-LF") bytes = withoutCr(dump);
    }
    EXPECT_EQ(filesIn(dir), after);
  }
}

TEST(TextKept, AnLfDumpRebuildsTheSameBytesAndALineHoldingAnLfKeepsCrLf) {
  const std::string hand = village();
  const std::string npcDat = compiled(hand);
  {
    TempDir dir;
    // The old LF text is there to make the dump choose LF. Compiling that dump gives npcDat again
    // although the comments and empty lines written by hand are gone, because none of them are
    // stored in the data.
    lay(dir, {{"npc.txt", withoutCr(hand)}, {"npc.dat", npcDat}});
    ASSERT_EQ(runIn(dir, NPCDUMP_PATH, {"-o", "npc.txt"}).exitStatus, 0);
    EXPECT_EQ(readFile(dir / "npc.txt").find('\r'), std::string::npos);
    EXPECT_EQ(compiled(readFile(dir / "npc.txt")), npcDat);
  }
  // A stored line holding an LF, which a CR LF text carries as a character of the line.
  const std::string withLf = compiled("#@Bob\r\n1\r\nWhat\nnow?\r\n0\r\nEOF\r\n");
  TempDir dir;
  // The old text asks for LF. In an LF text "What\nnow?" would break into two lines and the count
  // of 1 above it would no longer fit; between CR LF line ends the lone LF is part of one line of
  // 9 characters.
  lay(dir, {{"npc.txt", "old\nEOF\n"}, {"npc.dat", withLf}});
  const ToolRun run = runIn(dir, NPCDUMP_PATH, {"-o", "npc.txt", "--no-backup"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(
      run.err,
      "npcdump: npc.txt gets CR LF line ends, not the LF of the old file: a stored line holds "
      "an LF, which only a text of CR LF line ends can carry\n");
  EXPECT_NE(readFile(dir / "npc.txt").find("\r\nWhat\nnow?\r\n"), std::string::npos);
  EXPECT_EQ(compiled(readFile(dir / "npc.txt")), withLf);
}

TEST(TextKept, TheBackupHasTheOwnerGroupAndModeOfTheOldText) {
  // 0664 is the telling mode: under the usual umask of 022 a backup created anew, without its mode
  // being set, would lose the group's write bit. 0600 would show a backup that others can read.
  for (mode_t mode : {0600, 0640, 0664}) {
    TempDir dir;
    lay(dir, {{"npc.txt", "old\r\n"}, {"npc.dat", compiled("#@Bob\r\n0\r\n0\r\nEOF\r\n")}});
    ASSERT_EQ(chmod((dir / "npc.txt").c_str(), mode), 0);
    struct stat old {};
    ASSERT_EQ(stat((dir / "npc.txt").c_str(), &old), 0);
    ASSERT_EQ(runIn(dir, NPCDUMP_PATH, {"-o", "npc.txt"}).exitStatus, 0);
    struct stat kept {};
    ASSERT_EQ(stat((dir / "npc.txt~").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 07777, mode);
    EXPECT_EQ(kept.st_uid, old.st_uid);
    EXPECT_EQ(kept.st_gid, old.st_gid);
    EXPECT_EQ(readFile(dir / "npc.txt~"), "old\r\n");
  }
}

TEST(TextKept, ABackupThatCannotBeMadeReplacesNothing) {
  TempDir dir;
  const std::string npcDat = compiled("#@Bob\r\n0\r\n0\r\nEOF\r\n");
  lay(dir, {{"npc.txt", "old\r\n"}, {"npc.dat", npcDat}});
  // A directory under the backup's name cannot be replaced by a file, so the backup fails, even
  // for root, and the dump must stop before it touches npc.txt.
  makeDirectory(dir / "npc.txt~");
  const ToolRun run = runIn(dir, NPCDUMP_PATH, {"-o", "npc.txt"});
  EXPECT_EQ(run.exitStatus, 5);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("npcdump: npc.txt~: cannot keep the old npc.txt as npc.txt~: "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(readFile(dir / "npc.txt"), "old\r\n");
  // The listing shows that no half-written file stays behind, and the next one that nothing was
  // moved into the directory. filesIn does not fit here, since it reads each entry as a file.
  EXPECT_EQ(directoryEntries(dir.path()),
            (std::vector<std::string>{"npc.dat", "npc.txt", "npc.txt~"}));
  EXPECT_EQ(directoryEntries(dir / "npc.txt~"), std::vector<std::string>{});
}

TEST(TextKept, NoControlByteOfADumpedFileNameReachesStandardOutput) {
  TempDir dir;
  // Holds an escape sequence that clears a terminal, a bell, DEL and byte 01. In the heading each
  // of the four control bytes becomes one "?", while "[2J" is printable and stays.
  const std::string name = "odd\x1b[2J\x07\x7f\x01.dat";
  writeFile(dir / name, compiled("#@Bob\r\n0\r\n0\r\nEOF\r\n"));
  const ToolRun run = runIn(dir, NPCDUMP_PATH, {name});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out.rfind("npc.txt written by npcdump from odd?[2J???.dat: 1 record\r\n", 0), 0u)
      << run.out;
  for (std::size_t i = 0; i < run.out.size(); ++i) {
    // Through unsigned char, bytes from 128 up count as large values and pass; as signed char they
    // would be negative and fail c >= 32.
    const unsigned char c = static_cast<unsigned char>(run.out[i]);
    const bool lineEnd =
        (c == '\r' && run.out[i + 1] == '\n') || (c == '\n' && run.out[i - 1] == '\r');
    EXPECT_TRUE(lineEnd || (c >= 32 && c != 127)) << "byte " << int{c} << " at " << i;
  }
}

TEST(TextKept, ACtrlZInADumpedLineIsLeftOutOfTheRebuiltRecord) {
  const std::string original =
      compiled("#@Bob\r\n0\r\n1\r\njob\r\n1\r\nI forge swords.\r\nEOF\r\n");
  std::string withCtrlZ = original;
  // Line 1 of keyword 1 ("I forge swords.", 15 characters at offset 17) gets a Ctrl-Z behind
  // "I forge".
  const std::size_t line = 16 + 1;
  withCtrlZ[line] = 16;
  withCtrlZ.replace(line + 1, 16, std::string("I forge\x1a swords."));
  TempDir dir;
  writeFile(dir / "npc.dat", withCtrlZ);
  const ToolRun run = runIn(dir, NPCDUMP_PATH, {"-o", "npc.txt"});
  // 1 tells that something was left out. The text still compiles, and to the record as it was
  // before the Ctrl-Z went in, because the dump drops that byte; if it were written, the compile
  // would end the text there.
  EXPECT_EQ(run.exitStatus, 1);
  const std::string rebuilt = compiled(readFile(dir / "npc.txt"));
  EXPECT_EQ(rebuilt.size(), npcDatRecordSize);
  EXPECT_EQ(rebuilt, original);
}

// One compile of npc.txt: text is its content, err the exact standard error, and records counts
// NPCs, as each takes one record of npc.dat.
struct WarningCase {
  const char* name;
  std::string text;
  int status;
  std::string err;
  std::size_t records;  // in npc.dat after a run that ended with 0
};

TEST(TextKept, EveryLineTheCompilePassesOverIsTold) {
  std::string ctrlZ = village();
  ctrlZ.insert(ctrlZ.find("#@Pell"), "\x1a");
  std::string lastByte = village() + "\x1a";
  const std::vector<WarningCase> rows = {
      {"the village as written", village(), 0, "", 7},
      {"a line count one too low leaves the last line behind the block", village(76, "4"), 0,
       "npcmake: npc.txt:81: warning: \"And do not look down.\" stands behind the block of "
       "'Grell' and is not read; the line count 4 of keyword 'weather' of 'Grell' on line 76 is "
       "probably too low\n",
       7},
      {"a line count too low in the middle of the text", village(29, "2"), 0,
       "npcmake: npc.txt:32: warning: \"Ask about iron.\" stands behind the block of 'Rowan Hale' "
       "and is not read; the line count 2 of keyword 'job' of 'Rowan Hale' on line 29 is probably "
       "too low\n",
       7},
      {"a keyword count too low, its keyword followed by a comment", village(8, "2"), 0,
       "npcmake: npc.txt:16: warning: \"bridge\" stands behind the block of 'Old Marta' and is not "
       "read; the keyword count 2 of 'Old Marta' on line 8 is probably too low\n",
       7},
      {"a Huh count too low shows at the keyword count", village(42, "2"), 201,
       "npcmake: npc.txt:45: keyword count 100110000 is outside 0..5; the count line \"I am "
       "busy.\" reads as 100110000: \"I\" counts as the digit 0; the Huh count 2 of 'Anna' on line "
       "42 is probably too low (range check error)\n",
       0},
      {"a line count too low shows at the next line count", village(10, "1"), 201,
       "npcmake: npc.txt:12: warning: keyword 2 of 'Old Marta' is cut to 15 of its 29 characters; "
       "kept: \"The beds are ch\"\n"
       "npcmake: npc.txt:13: line count 1014 is outside 0..5; the count line \"name\" reads as "
       "1014: \"n\" counts as the digit 0; the line count 1 of keyword 'job' of 'Old Marta' on "
       "line 10 is probably too low (range check error)\n",
       0},
      {"a Ctrl-Z before the end", ctrlZ, 0,
       "npcmake: npc.txt:55: warning: the text ends at a Ctrl-Z (byte 1A) in column 1; the 30 "
       "lines behind it (3 NPC blocks) are not read\n",
       4},
      {"a Ctrl-Z in the middle of a line", village(53, "The mill\x1astands by the river."), 0,
       "npcmake: npc.txt:53: warning: the text ends at a Ctrl-Z (byte 1A) in column 9; the 32 "
       "lines behind it (3 NPC blocks) are not read\n",
       4},
      {"a Ctrl-Z as the last byte is no warning", lastByte, 0, "", 7},
      // Both sides of each count's limit: a count at its maximum is never named as too low.
      {"a Huh count of 3 is not named", "#@Anna\r\n3\r\nA\r\nB\r\nC\r\nhi\r\nEOF\r\n", 0,
       "npcmake: npc.txt:6: warning: keyword count of 'Anna': the count line \"hi\" holds no digit "
       "and reads as 0\n",
       1},
      {"a line count of 5 is not named at the next line count",
       "#@Anna\r\n0\r\n2\r\njob\r\n5\r\nv\r\nw\r\nx\r\ny\r\nz\r\nsix\r\nhi\r\nEOF\r\n", 0,
       "npcmake: npc.txt:12: warning: line count of 'Anna': the count line \"hi\" holds no digit "
       "and reads as 0\n",
       1},
      {"a line count of 4 is, and the line it leaves behind is not told again",
       "#@Anna\r\n0\r\n2\r\njob\r\n4\r\nv\r\nw\r\nx\r\ny\r\nz\r\nsix\r\nhi\r\nEOF\r\n", 0,
       "npcmake: npc.txt:11: warning: line count of 'Anna': the count line \"six\" holds no digit "
       "and reads as 0; the line count 4 of keyword 'job' of 'Anna' on line 5 is probably too "
       "low\n",
       1},
      {"behind a last keyword of 5 lines the keyword count is named",
       "#@Anna\r\n0\r\n1\r\njob\r\n5\r\na\r\nb\r\nc\r\nd\r\ne\r\nsix\r\nEOF\r\n", 0,
       "npcmake: npc.txt:11: warning: \"six\" stands behind the block of 'Anna' and is not read; "
       "the keyword count 1 of 'Anna' on line 3 is probably too low\n",
       1},
      {"behind 5 keywords, the last of 5 lines, no count is named",
       "#@"
       "Anna\r\n0\r\n5\r\na\r\n0\r\nb\r\n0\r\nc\r\n0\r\nd\r\n0\r\ne\r\n5\r\nv\r\nw\r\nx\r\ny\r\nz\r"
       "\n"
       "six\r\nEOF\r\n",
       0,
       "npcmake: npc.txt:19: warning: \"six\" stands behind the block of 'Anna' and is not read\n",
       1},
      {"an empty line before the line behind keeps it silent",
       "#@Anna\r\n0\r\n1\r\njob\r\n1\r\nHi.\r\n\r\nsix\r\nEOF\r\n", 0, "", 1},
      {"a dump's record line behind a block is silent",
       "#@Anna\r\n0\r\n1\r\njob\r\n1\r\nHi.\r\nrecord 1\r\nEOF\r\n", 0, "", 1},
      {"a dump's problem line too",
       "#@Anna\r\n0\r\n1\r\njob\r\n1\r\nHi.\r\nproblem: keyword 1: too long\r\nEOF\r\n", 0, "", 1},
      {"but a line that only starts like one is told",
       "#@Anna\r\n0\r\n1\r\njob\r\n1\r\nHi.\r\nrecord 1b\r\nEOF\r\n", 0,
       "npcmake: npc.txt:7: warning: \"record 1b\" stands behind the block of 'Anna' and is not "
       "read; the line count 1 of keyword 'job' of 'Anna' on line 5 is probably too low\n",
       1},
      {"a Ctrl-Z on the line behind the last", village() + "\x1a\r\n", 0, "", 7},
  };
  for (const WarningCase& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    writeFile(dir / "npc.txt", row.text);
    // "old" is shorter than a record, so it cannot be mistaken for a result: a failed compile must
    // leave it, a successful one must replace all of it.
    writeFile(dir / "npc.dat", "old");
    const ToolRun run = runIn(dir, NPCMAKE_PATH);
    EXPECT_EQ(run.exitStatus, row.status);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(readFile(dir / "npc.txt"), row.text);
    if (row.status == 0) {
      EXPECT_EQ(readFile(dir / "npc.dat").size(), row.records * npcDatRecordSize);
    } else {
      EXPECT_EQ(readFile(dir / "npc.dat"), "old");
    }
  }
}

TEST(TextKept, TheCountTooLowIsRelatedInTheJsonFindings) {
  // line is where the compile noticed the trouble and related the line of the count that probably
  // caused it, as 81 and 76 for Grell.
  struct Case {
    std::string text;
    std::uint32_t line;
    std::uint32_t related;
    std::string message;
  };
  const std::vector<Case> cases = {
      {village(76, "4"), 81, 76,
       "the line count 4 of keyword 'weather' of 'Grell' on line 76 is probably too low"},
      {village(42, "2"), 45, 42, "the Huh count 2 of 'Anna' on line 42 is probably too low"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir / "npc.txt", c.text);
    const ToolRun run = runIn(dir, NPCMAKE_PATH, {"--check", "--diagnostics", "json"});
    bool found = false;
    // Standard error holds one JSON object per line. end is the LF that closes the current one,
    // and parse throws on anything else, so a plain text message among the findings fails the
    // test.
    for (std::size_t at = 0; at < run.err.size();) {
      const std::size_t end = run.err.find('\n', at);
      const nlohmann::json finding = nlohmann::json::parse(run.err.substr(at, end - at));
      at = end + 1;
      // Other findings may come along; found makes sure the wanted line was among them, as the
      // checks below would otherwise be passed over silently.
      if (finding["line"] != c.line) continue;
      found = true;
      ASSERT_TRUE(finding.contains("related")) << finding.dump();
      EXPECT_EQ(finding["related"][0]["line"], c.related);
      EXPECT_EQ(finding["related"][0]["message"], c.message);
    }
    EXPECT_TRUE(found) << run.err;
  }
}

TEST(TextKept, AShopTextOfRecordOneAndACtrlZAreTold) {
  std::string text = "wep.txt written by wepdump from wepshop.dat, record 1\r\n";
  for (int i = 2; i <= 7; ++i) text += "heading\r\n";
  for (int i = 1; i <= 15; ++i) {
    text += "Blade " + std::to_string(i) + "\r\n" + std::to_string(10 * i) + "\r\n1\r\n2\r\n--\r\n";
  }
  struct Case {
    const char* name;
    std::string text;
    std::string err;
  };
  std::string record0 = text;
  record0.replace(record0.find("record 1"), 8, "record 0");
  std::string record2 = text;
  record2.replace(record2.find("record 1"), 8, "record 2");
  std::string ctrlZ = record0;
  ctrlZ.insert(ctrlZ.find("Blade 6"), "\x1a");
  const std::vector<Case> cases = {
      {"record 0", record0, ""},
      {"record 1", text,
       "wepmake: wep.txt:1: warning: the text is a dump of record 1 (its first line says so); the "
       "update writes its items to records 0 to 2, so records 0 and 2 get them too\n"},
      {"record 2", record2,
       "wepmake: wep.txt:1: warning: the text is a dump of record 2 (its first line says so); the "
       "update writes its items to records 0 to 2, so records 0 and 1 get them too\n"},
      {"a Ctrl-Z before item 6", ctrlZ,
       "wepmake: wep.txt:33: warning: the text ends at a Ctrl-Z (byte 1A) in column 1; the 50 "
       "lines behind it are not read\n"
       "wepmake: wep.txt:33: warning: the text ends before item 6 of 15; items 6 to 15 (10 items) "
       "are emptied: empty name and numbers 0\n"},
      {"a Ctrl-Z behind the last line read is never reached", record0 + "\x1a\r\nmore\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    lay(dir, {{"wep.txt", c.text}, {"wepshop.dat", zeroShop}});
    const ToolRun run = runIn(dir, WEPMAKE_PATH, {"--data", "wepshop.dat"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, c.err);
    const std::string data = readFile(dir / "wepshop.dat");
    ASSERT_EQ(data.size(), zeroShop.size());
    EXPECT_EQ(data.substr(0, wepshopDatRecordSize),
              data.substr(wepshopDatRecordSize, wepshopDatRecordSize));
  }
}

// The trial as a user makes it: the dump of record 1, changed nowhere, goes back with the warning,
// and records 0 to 2 all hold record 1's items.
TEST(TextKept, TheDumpOfRecordOneGoesBackWithAWarning) {
  // The records differ only in the last character of item 1's name and are zero elsewhere, so a
  // mix-up of records shows in the comparison. Byte 261 is the length of that name, 262 its first
  // character.
  auto record = [](char which) {
    std::string image(wepshopDatRecordSize, '\0');
    const std::string name = std::string("Blade of record ") + which;
    image[261] = static_cast<char>(name.size());
    image.replace(262, name.size(), name);
    return image;
  };
  TempDir dir;
  writeFile(dir / "wepshop.dat", record('0') + record('1') + record('2'));
  const ToolRun dump =
      runIn(dir, WEPDUMP_PATH, {"--data", "wepshop.dat", "--record", "1", "-o", "wep.txt"});
  ASSERT_EQ(dump.exitStatus, 0) << dump.err;
  // No wep.txt was there before, so there is no backup to tell of, and the dump itself says
  // nothing about record 1; the warning comes from the update.
  EXPECT_EQ(dump.err, "");
  const std::string text = readFile(dir / "wep.txt");
  const ToolRun update = runIn(dir, WEPMAKE_PATH, {"--data", "wepshop.dat"});
  EXPECT_EQ(update.exitStatus, 0);
  EXPECT_EQ(update.err,
            "wepmake: wep.txt:1: warning: the text is a dump of record 1 (its first line says so); "
            "the update writes its items to records 0 to 2, so records 0 and 2 get them too\n");
  EXPECT_EQ(filesIn(dir),
            (Files{{"wep.txt", text}, {"wepshop.dat", record('1') + record('1') + record('1')}}));
}

}  // namespace
