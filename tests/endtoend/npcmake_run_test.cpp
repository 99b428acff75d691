// End-to-end runs of the real npcmake in fresh temporary directories, under a pseudo-terminal,
// with standard output, standard error and the terminal captured apart.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/npc_texts.h"
#include "tests/support/npcmake_run.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// Feeds hand-made npc.txt files to the real npcmake and compares exit status, standard output,
// standard error, terminal and npc.dat with expected values. An Npc value describes one character;
// blockOf turns it into source text, recordOf into the stored bytes and tableLineOf into its table
// line, so input and expectation come from the same data. The first test spells the bytes out by
// hand instead. The later ones cover counts out of range, files that cannot be opened or written,
// signals, missing terminals and command line options, and check in many of them that an old
// npc.dat survives a failed run. This heading opens the table in each expected output.
const char* const heading =
    "NPC Name        #Huh?          #Words\r\n"
    "-------------------------------------\r\n";

// The names in dir: a run leaves no file of its own behind but npc.dat.
std::vector<std::string> entries(const TempDir& dir) {
  return directoryEntries(dir.path());
}

TEST(NpcmakeRun, WorkedExampleByteForByte) {
  TempDir dir;
  // The lower-case "eof" at the end is a valid end line: no warning about a missing one may
  // appear.
  writeFile(dir / "npc.txt",
            "Town folk\r\n#@Bob\r\n2\r\nWhat?\r\nSay again?\r\n1\r\njob\r\n2\r\n"
            "I forge swords.\r\nAsk about iron.\r\neof\r\n");
  ToolRun run = runNpcmake(dir);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.terminal, std::string(heading) + "Bob              2                1\r\n");

  // A keyword slot is the line count, five line fields of 76 bytes (a length byte and 75
  // characters) and the keyword field of 16: 1 + 380 + 16 = 397 bytes, the size of each unused
  // slot below.
  std::string slot1 = std::string(1, '\2') + field("I forge swords.", 75) +
                      field("Ask about iron.", 75) + std::string(3 * 76, '\0') + field("job", 15);
  std::string empty(397, '\0');
  // The record is 16 bytes of name, 5 slots of 397, 3 Huh fields of 61 and two count bytes: 16 +
  // 1985 + 183 + 2 = 2186. The counts stand in the reverse order of the text: first 1 keyword,
  // then 2 Huh lines.
  std::string expected = field("Bob", 15) + slot1 + empty + empty + empty + empty +
                         field("What?", 60) + field("Say again?", 60) + field("", 60) + "\1\2";
  // Guards the hand-built expectation itself, so that a slip in its layout is not taken for a
  // fault of the tool.
  ASSERT_EQ(expected.size(), 2186u);
  EXPECT_EQ(readFile(dir / "npc.dat"), expected);
}

// Holds the texts at full length, before a field limit cuts them. The counts are not stored but
// follow from the sizes of the vectors.
struct Npc {
  std::string name;
  std::vector<std::string> huh;
  std::vector<Keyword> keywords;
};

// The block of an NPC in npc.txt, with CR LF line ends.
std::string blockOf(const Npc& npc) {
  // The counts are taken from the vectors and so agree with the lines that follow. Tests that need
  // a wrong count write their block by hand.
  std::string text = "#@" + npc.name + "\r\n" + std::to_string(npc.huh.size()) + "\r\n";
  for (const std::string& h : npc.huh) text += h + "\r\n";
  text += std::to_string(npc.keywords.size()) + "\r\n";
  for (const Keyword& k : npc.keywords) {
    text += k.word + "\r\n" + std::to_string(k.lines.size()) + "\r\n";
    for (const std::string& l : k.lines) text += l + "\r\n";
  }
  return text;
}

// The 2186-byte record the game expects for an NPC.
std::string recordOf(const Npc& npc) {
  // Passes the texts uncut. The record for smith matches the tool's output only with the name and
  // the long keyword cut to 15 characters.
  return npcRecord(npc.name, npc.huh, npc.keywords);
}

std::string tableLineOf(const Npc& npc) {
  // The table shows the stored name, so it is cut to 15 characters here. The Huh count comes
  // before the keyword count, unlike in the record.
  return npcTableLine(npc.name.substr(0, 15), npc.huh.size(), npc.keywords.size());
}

// The same NPC as in the worked example above. Its block takes 9 lines, which the line numbers in
// the expected messages build on.
const Npc bob{"Bob", {"What?", "Say again?"}, {{"job", {"I forge swords.", "Ask about iron."}}}};
// The smallest block: a name and two counts of 0, 3 lines in all.
const Npc ann{"Ann", {}, {}};
// Gathers the limits: a name of 23 characters, the full 3 Huh lines and 5 keywords, trailing
// blanks, a line of exactly 75 characters, a keyword of 19, line counts of 5 and 0, and an empty
// line. "EOF", "eof" and "#@" inside the block must be taken as content, not as an end or a new
// block.
const Npc smith{"Smith of the North Gate",
                {"Eh?", "Speak up!  ", "Hm?"},
                {{"iron", {"Iron is dear.", std::string(75, 'i')}},
                 {"EOF", {"#@not a block", "eof"}},
                 {"ABCDEFGHIJKLMNOPQRS", {"1", "2", "3", "4", "5"}},
                 {"bye", {}},
                 {"x", {""}}}};

TEST(NpcmakeRun, CompilesEveryFeatureOfTheFormat) {
  TempDir dir;
  // The end line is matched in either letter case but not with blanks around it: " EOF" and "EOF "
  // pass as comments, while "Eof" ends the text, so the last block is not compiled. The first five
  // lines put Bob on 6 to 14, "between blocks" on 15 and the smith on 19.
  writeFile(dir / "npc.txt", "# villagers\r\n\r\n#\r\n EOF\r\nEOF \r\n" + blockOf(bob) +
                                 "between blocks\r\n" + blockOf(ann) + blockOf(smith) +
                                 blockOf(Npc{"", {}, {}}) + "Eof\r\n" + blockOf(bob));
  ToolRun run = runNpcmake(dir);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "");
  // What the smith's block stores differently from what it says is warned about.
  EXPECT_EQ(run.err,
            "npcmake: npc.txt:15: warning: \"between blocks\" stands behind the block of 'Bob' and "
            "is not read; the line count 2 of keyword 'job' of 'Bob' on line 12 is probably too "
            "low\n"
            "npcmake: npc.txt:19: warning: the name of NPC 'Smith of the No' is cut to 15 of its "
            "23 characters\n"
            "npcmake: npc.txt:31: warning: line count 2 of 'Smith of the No' on line 30 reads this "
            "line as line 1 of keyword 'EOF', but it starts with \"#@\"; the count is probably too "
            "high\n"
            "npcmake: npc.txt:33: warning: keyword 3 of 'Smith of the No' is cut to 15 of its 19 "
            "characters; kept: \"ABCDEFGHIJKLMNO\"\n");
  // The line of the NPC without a name is written out: its 17 blanks are the full width of the
  // name column and the gap behind it.
  EXPECT_EQ(run.terminal, std::string(heading) + tableLineOf(bob) + tableLineOf(ann) +
                              tableLineOf(smith) + std::string(17, ' ') + std::string("0") +
                              std::string(16, ' ') + "0\r\n");
  EXPECT_EQ(readFile(dir / "npc.dat"),
            recordOf(bob) + recordOf(ann) + recordOf(smith) + recordOf(Npc{"", {}, {}}));
}

TEST(NpcmakeRun, ASourceWithoutBlocksLeavesAnEmptyDataFile) {
  TempDir dir;
  writeFile(dir / "npc.txt", "just a comment\r\nEOF\r\n#@Never read\r\n0\r\n0\r\n");
  // These 8 bytes are less than one record of 2186, and the run empties the file without being
  // asked. Over a whole record the same kind of text is refused unless --allow-empty is given, so
  // a longer content here would change the outcome.
  writeFile(dir / "npc.dat", "old data");
  ToolRun run = runNpcmake(dir);
  EXPECT_EQ(run.exitStatus, 0);
  // The heading is printed even when no NPC follows.
  EXPECT_EQ(run.terminal, heading);
  EXPECT_EQ(readFile(dir / "npc.dat"), "");
}

struct StopCase {
  const char* name;
  // A std::string, unlike the name, because the sources are joined from generated blocks.
  std::string source;
  std::size_t records;  // NPCs shown in the table before the stop
  std::string diagnostic;
};

TEST(NpcmakeRun, CountsOutOfRangeStopWithRangeCheckError) {
  const std::string threeFine = blockOf(bob) + blockOf(ann) + blockOf(bob);
  const StopCase cases[] = {
      {"line count 7 in the third keyword of the fourth NPC",
       threeFine + "#@Dan\r\n0\r\n3\r\na\r\n0\r\nb\r\n1\r\nline\r\nc\r\n7\r\nEOF\r\n", 3,
       "npcmake: npc.txt:31: line count 7 is outside 0..5 (range check error)\n"},
      {"keyword count 3 and a blank reads 30", "#@Eve\r\n0\r\n3 \r\nEOF\r\n", 0,
       "npcmake: npc.txt:3: keyword count 30 is outside 0..5; the count line \"3 \" reads as 30: "
       "a blank counts as the digit 0 (range check error)\n"},
      {"Huh count 4", blockOf(ann) + "#@Eve\r\n4\r\na\r\nb\r\nc\r\nd\r\n0\r\n", 1,
       "npcmake: npc.txt:5: Huh count 4 is outside 0..3 (range check error)\n"},
      {"negative keyword count", "#@Eve\r\n0\r\n-1\r\nEOF\r\n", 0,
       "npcmake: npc.txt:3: keyword count -1 is outside 0..5 (range check error)\n"},
      {"negative line count", "#@Eve\r\n0\r\n1\r\nk\r\n-2\r\n", 0,
       "npcmake: npc.txt:5: line count -2 is outside 0..5 (range check error)\n"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "npc.txt", c.source);
    writeFile(dir / "npc.dat", "old data");
    ToolRun run = runNpcmake(dir);
    EXPECT_EQ(run.exitStatus, 201);
    // The fatal message goes to standard output, while the line that names the place and the count
    // goes to standard error.
    EXPECT_TRUE(isFatalMessage(run.out, 201)) << run.out;
    EXPECT_EQ(run.err, c.diagnostic);
    // A failed run leaves the old npc.dat as it was, and nothing else behind.
    EXPECT_EQ(readFile(dir / "npc.dat"), "old data");
    // Also shows that no temporary file is left behind by the stopped run.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"npc.dat", "npc.txt"}));
    // One table line per stored record, none for the NPC that stopped the run.
    std::size_t lines = 0;
    for (char ch : run.terminal) lines += ch == '\n';
    // Two heading lines and one for each NPC read to its end: 2 + 3 = 5 in the first case.
    EXPECT_EQ(lines, 2 + c.records);
  }
}

TEST(NpcmakeRun, AMissingSourceLeavesAnExistingDataFileAsItWas) {
  TempDir dir;
  writeFile(dir / "npc.dat", "old data");
  ToolRun run = runNpcmake(dir);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_TRUE(isFatalMessage(run.out, 2)) << run.out;
  EXPECT_TRUE(run.out.starts_with("Runtime error 002 at "));
  // The two ends of the message are checked apart, so the wording between them stays open.
  EXPECT_NE(run.err.find("npcmake: npc.txt: "), std::string::npos);
  EXPECT_NE(run.err.find("(file not found)"), std::string::npos);
  // Not even the heading appears, so the source has to be opened before the table is started.
  EXPECT_EQ(run.terminal, "");
  EXPECT_EQ(readFile(dir / "npc.dat"), "old data");
}

TEST(NpcmakeRun, ADataFileThatCannotBeWrittenIsAccessDenied) {
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "npc.dat is a directory" : "npc.dat is read-only");
    TempDir dir;
    writeFile(dir / "npc.txt", blockOf(bob) + "EOF\r\n");
    if (directory) {
      makeDirectory(dir / "npc.dat");
    } else {
      writeFile(dir / "npc.dat", "old data");
      // Replacing a file by rename needs no write permission on that file, only on its directory.
      // The expected status 5 therefore requires the run to respect the mode of npc.dat itself.
      chmod((dir / "npc.dat").c_str(), 0444);
    }
    ToolRun run = runNpcmake(dir);
    EXPECT_EQ(run.exitStatus, 5);
    EXPECT_TRUE(isFatalMessage(run.out, 5)) << run.out;
    EXPECT_NE(run.err.find("npcmake: npc.dat: "), std::string::npos) << run.err;
    // In the other case npc.dat is a directory and has no content to compare.
    if (!directory) {
      EXPECT_EQ(readFile(dir / "npc.dat"), "old data");
    }
  }
}

TEST(NpcmakeRun, AFullDiskLeavesTheOldDataFile) {
  TempDir dir;
  writeFile(dir / "npc.txt", blockOf(bob) + blockOf(ann) + blockOf(smith) + "EOF\r\n");
  writeFile(dir / "npc.dat", "old data");
  RunOptions options;
  // The limit of 5372 bytes has room for two records and part of the third, as three need 6558.
  // Writing then fails midway, as on a full disk. Going over this limit also raises SIGXFSZ, which
  // kills a process by default, so the exit status shows that the run outlives it.
  options.limits = {{RLIMIT_FSIZE, 2 * 2186 + 1000}};
  ToolRun run = runNpcmake(dir, options);
  EXPECT_EQ(run.exitStatus, 101);
  EXPECT_TRUE(isFatalMessage(run.out, 101)) << run.out;
  EXPECT_NE(run.err.find("npcmake: npc.dat: "), std::string::npos) << run.err;
  // The summary line of the NPC whose record did not fit is shown before the write.
  EXPECT_EQ(run.terminal,
            std::string(heading) + tableLineOf(bob) + tableLineOf(ann) + tableLineOf(smith));
  // The two records that did fit must not show up here: the old content may be replaced only after
  // all of the new one is written.
  EXPECT_EQ(readFile(dir / "npc.dat"), "old data");
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"npc.dat", "npc.txt"}));
}

TEST(NpcmakeRun, NoFileHandleLeftIsTooManyOpenFiles) {
  TempDir dir;
  writeFile(dir / "npc.txt", blockOf(bob) + "EOF\r\n");
  RunOptions options;
  // With a limit of 4 only the descriptors 0 to 3 exist, so the next open fails.
  options.limits = {{RLIMIT_NOFILE, 4}};  // standard handles and the console
  // The leak checker of a sanitizer build needs handles of its own at the end of the run.
  options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
  ToolRun run = runNpcmake(dir, options);
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_TRUE(isFatalMessage(run.out, 4)) << run.out;
}

// 20000 blocks of one NPC: a run long enough to be broken off half way.
std::string longSource(const Npc& npc) {
  std::string source;
  // Bob's lines in the table are 37 bytes long, so 2000 bytes on the terminal are reached after
  // some fifty of the 20000 blocks. A much smaller number could let the run finish before the
  // signal arrives.
  for (int i = 0; i < 20000; ++i) source += blockOf(npc);
  return source + "EOF\r\n";
}

TEST(NpcmakeRun, ABreakEndsTheRunWith255AndLeavesTheOldDataFile) {
  // The data file as it lies, under the name the line gives it.
  for (const char* dataName : {"npc.dat", "NPC.DAT"}) {
    SCOPED_TRACE(dataName);
    TempDir dir;
    writeFile(dir / "npc.txt", longSource(bob));
    // A whole valid record that differs from what the source would give, so a partly or fully
    // replaced file is noticed.
    writeFile(dir / dataName, recordOf(ann));
    RunOptions options;
    options.breakAfterTerminalBytes = 2000;
    ToolRun run = runNpcmake(dir, options);
    EXPECT_EQ(run.exitStatus, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.terminal.ends_with("^C\r\n")) << run.terminal.substr(run.terminal.size() - 60);
    // One line says what stopped the run and what is left of npc.dat.
    EXPECT_EQ(run.err, std::string("npcmake: the run was broken off (Ctrl-C); ") + dataName +
                           " was left as it was\n");
    EXPECT_EQ(readFile(dir / dataName), recordOf(ann));
    // The upper-case name must not gain a lower-case twin, and no temporary file may stay after
    // the break.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{dataName, "npc.txt"}));
  }
}

TEST(NpcmakeRun, ADivideFaultEndsTheRunWith200) {
  TempDir dir;
  writeFile(dir / "npc.txt", longSource(ann));
  RunOptions options;
  options.breakAfterTerminalBytes = 2000;
  // The signal is sent from outside in place of the usual break. The run must turn it into its own
  // status 200 and message instead of dying from it.
  options.breakSignal = SIGFPE;
  ToolRun run = runNpcmake(dir, options);
  EXPECT_EQ(run.exitStatus, 200);
  EXPECT_TRUE(isFatalMessage(run.out, 200)) << run.out;
}

TEST(NpcmakeRun, AnLfOnlySourceGivesTheSameDataAsItsCrLfTwin) {
  TempDir crlf;
  TempDir lf;
  std::string source = "villagers\r\n" + blockOf(bob) + blockOf(smith) + "EOF\r\n";
  std::string lfSource;
  for (char c : source) {
    // Drops each CR, which leaves LF as the only line end and the same text otherwise.
    if (c != '\r') lfSource += c;
  }
  writeFile(crlf / "npc.txt", source);
  writeFile(lf / "npc.txt", lfSource);
  ToolRun first = runNpcmake(crlf);
  ToolRun second = runNpcmake(lf);
  EXPECT_EQ(first.exitStatus, 0);
  EXPECT_EQ(second.exitStatus, 0);
  // The table keeps its CR LF line ends whatever the source uses.
  EXPECT_EQ(second.terminal, first.terminal);
  // Compared with the expected records as well, since two equal but wrong files would pass the
  // comparison of the twins alone.
  EXPECT_EQ(readFile(lf / "npc.dat"), recordOf(bob) + recordOf(smith));
  EXPECT_EQ(readFile(lf / "npc.dat"), readFile(crlf / "npc.dat"));
}

TEST(NpcmakeRun, FindsUpperCaseNamesFromADosGameDirectory) {
  TempDir dir;
  writeFile(dir / "NPC.TXT", blockOf(bob) + "EOF\r\n");
  writeFile(dir / "NPC.DAT", "old");
  ToolRun run = runNpcmake(dir);
  EXPECT_EQ(run.exitStatus, 0);
  // The data goes into the file that is already there, under its upper-case name. The check for
  // npc.dat below needs a file system that tells letter case apart.
  EXPECT_EQ(readFile(dir / "NPC.DAT"), recordOf(bob));
  EXPECT_FALSE(fileExists(dir / "npc.dat"));
}

TEST(NpcmakeRun, TheTableNeverGoesToStandardOutput) {
  TempDir dir;
  writeFile(dir / "npc.txt", blockOf(bob) + "EOF\r\n");
  RunOptions options;
  options.terminal = false;  // no terminal: the table goes to standard error
  ToolRun run = runNpcmake(dir, options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string(heading) + tableLineOf(bob));
}

TEST(NpcmakeRun, ATableNobodyReadsStopsOnlyTheTable) {
  TempDir dir;
  writeFile(dir / "npc.txt", blockOf(bob) + blockOf(ann) + "EOF\r\n");
  RunOptions options;
  options.terminal = false;
  // Writing to a pipe without a reader raises SIGPIPE, which ends a process by default. The signal
  // 0 expected below shows that the run survives it and still writes both records.
  options.errorReaderGone = true;
  ToolRun run = runNpcmake(dir, options);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(readFile(dir / "npc.dat"), recordOf(bob) + recordOf(ann));
}

TEST(NpcmakeRun, ALongCountLineIsParsedAndStopsTheRun) {
  // 255 digits parse to a wrapped number far outside 0..3.
  TempDir dir;
  // At 300 digits the line is longer than the 255 that are parsed, so cutting the line and the
  // overflow of the number are tried together.
  writeFile(dir / "npc.txt", "#@Bob\r\n" + std::string(300, '1') + "\r\nEOF\r\n");
  ToolRun run = runNpcmake(dir);
  EXPECT_EQ(run.exitStatus, 201);
  EXPECT_TRUE(isFatalMessage(run.out, 201)) << run.out;
  // No npc.dat existed before, and the stopped run must not create one.
  EXPECT_EQ(entries(dir), std::vector<std::string>{"npc.txt"});
}

TEST(NpcmakeRun, ASourceWithoutEofCompletesTheLastBlockAndWarns) {
  TempDir dir;
  writeFile(dir / "npc.txt", blockOf(bob) + "#@Cut\r\n2\r\nWhat?");
  ToolRun run = runNpcmake(dir);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "npcmake: npc.txt:12: warning: the text ends without an \"EOF\" line\n");
  // The missing second Huh line is stored as an empty one and the missing keyword count as 0.
  Npc cut{"Cut", {"What?", ""}, {}};
  EXPECT_EQ(run.terminal, std::string(heading) + tableLineOf(bob) + tableLineOf(cut));
  EXPECT_EQ(readFile(dir / "npc.dat"), recordOf(bob) + recordOf(cut));
}

TEST(NpcmakeRun, HelpAndVersionTouchNoFile) {
  for (const char* argument : {"--help", "-h", "--version", "-V"}) {
    SCOPED_TRACE(argument);
    TempDir dir;
    // A source that would compile, so the absence of npc.dat at the end shows that the option kept
    // the run from starting.
    writeFile(dir / "npc.txt", blockOf(bob) + "EOF\r\n");
    RunOptions options;
    options.arguments = {argument};
    ToolRun run = runNpcmake(dir, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    // Picks out "-V" by its second character and "--version" by its third. For "-h" index 2 is the
    // terminating zero, which is still inside the string.
    if (argument[1] == 'V' || argument[2] == 'v') {
      EXPECT_EQ(run.out, "npcmake " GAMEDATA_VERSION "\n");
    } else {
      // Only the first line of the help is fixed; rfind from position 0 compares the start and
      // leaves the rest free.
      EXPECT_EQ(run.out.rfind("Usage: npcmake [-h | --help] [-V | --version] [--utf8] "
                              "[--allow-empty] [--check [FILE | -]] [--diagnostics FORMAT]\n",
                              0),
                0u)
          << run.out;
    }
    EXPECT_FALSE(fileExists(dir / "npc.dat"));
  }
}

}  // namespace
