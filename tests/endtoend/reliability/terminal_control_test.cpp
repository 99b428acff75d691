// Names and texts that hold control characters, under a pseudo-terminal: nothing a user wrote
// reaches the terminal or standard error in a form that acts on the terminal, and every message
// stays on its one line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// Feeds names, texts and file arguments that hold control characters to four tools and compares
// what they print with escaped forms. A row of the table becomes one test: it runs in a fresh
// directory, its exit status, standard error and terminal text are compared with the row, and then
// the raw output is searched for the control bytes themselves. The two strings ahead of the table
// go into its rows, so they must stay defined before it: static objects of one file are built in
// the order they stand.
const std::string heading =
    "NPC Name        #Huh?          #Words\r\n"
    "-------------------------------------\r\n";

// ESC, BEL, DEL, U+009B (CSI of the C1 set) and U+202E (right-to-left override).
const std::string controls = "\x1B[2J\x07\x7F\xC2\x9B\xE2\x80\xAE";

struct TerminalControlRow {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  std::string source;  // npc.txt, or nothing
  // Serves as the expected exit status and as the number that marks a leading fatal message.
  int status;
  std::string err;
  // The table shows a ? for each byte of a control. The 11 bytes of controls keep their [2J and
  // come out as ?[2J and seven more ?, for BEL, DEL, the two bytes of U+009B and the three of
  // U+202E.
  std::string terminal;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is reported by its name and
// not as raw struct bytes.
void PrintTo(const TerminalControlRow& row, std::ostream* out) {
  *out << row.name;
}

// Each row runs one tool in a fresh directory, under a pseudo-terminal.
const TerminalControlRow rows[] = {
    {"the table and the warnings of npcmake",
     NPCMAKE_PATH,
     {},
     "#@" + controls + "z\r\n0\r\n0\r\nEOF\r\n",
     0,
     "npcmake: npc.txt:1: warning: the name of NPC '\\x1B[2J\\x07\\x7FU+009BU+202Ez' holds UTF-8 "
     "text (\"U+009B\"); the game shows its texts in code page 437, where each such character "
     "shows as other characters; give --utf8 to store it in code page 437\n",
     heading + "?[2J???????z     0                0\r\n"},
    {"a tab stays in the table",
     NPCMAKE_PATH,
     {},
     "#@a\tb\r\n0\r\n0\r\nEOF\r\n",
     0,
     "",
     heading + "a\tb              0                0\r\n"},
    {"a C1 control without a byte in code page 437",
     NPCMAKE_PATH,
     {"--utf8"},
     "#@ab\xC2\x9B\r\n0\r\n0\r\nEOF\r\n",
     106,
     "npcmake: npc.txt:1: character 5 of the line, U+009B, has no byte in code page 437 (invalid "
     "numeric format)\n",
     heading},
    {"a control of the text direction without a byte in code page 437",
     NPCMAKE_PATH,
     {"--utf8"},
     "#@\xE2\x80\xAE\r\n0\r\n0\r\nEOF\r\n",
     106,
     "npcmake: npc.txt:1: character 3 of the line, U+202E, has no byte in code page 437 (invalid "
     "numeric format)\n",
     heading},
    {"an option that holds controls",
     NPCMAKE_PATH,
     {"--\x1B[2J\r"},
     "",
     64,
     "npcmake: unknown option \"--\\x1B[2J\\x0D\"\n"
     "Usage: npcmake [-h | --help] [-V | --version] [--utf8] [--allow-empty] [--check [FILE | "
     "-]] [--diagnostics FORMAT]\n",
     ""},
    {"the data file of npcdump",
     NPCDUMP_PATH,
     {"a\x1B[2Jb\r\nc" + controls + ".dat"},
     "",
     2,
     "npcdump: a\\x1B[2Jb\\x0D\\x0Ac\\x1B[2J\\x07\\x7FU+009BU+202E.dat: cannot open the file: No "
     "such file or directory (file not found)\n",
     ""},
    {"the data file of wepdump",
     WEPDUMP_PATH,
     {"x\x1B]0;T\x07.dat"},
     "",
     2,
     "wepdump: x\\x1B]0;T\\x07.dat: cannot open the file: No such file or directory (file not "
     "found)\n",
     ""},
    {"the data file of wepmake --data",
     WEPMAKE_PATH,
     {"--data", "x\x1B]0;T\x07\n" + controls + ".dat"},
     "",
     103,
     "wepmake: the data file \"x\\x1B]0;T\\x07\\x0A\\x1B[2J\\x07\\x7FU+009BU+202E.dat\" could not "
     "be opened: there is no such file (file not open)\n",
     ""},
};

class TerminalControls : public testing::TestWithParam<TerminalControlRow> {};

TEST_P(TerminalControls, NeverReachTheTerminal) {
  const TerminalControlRow& row = GetParam();
  TempDir dir;
  if (!row.source.empty()) writeFile(dir / "npc.txt", row.source);
  RunOptions options;
  options.directory = dir.path();
  options.arguments = row.arguments;
  ToolRun run = runTool(row.program, options);
  EXPECT_EQ(run.exitStatus, row.status) << run.err;
  // A dumper's numbered message stands on standard error, in front of the line saying why.
  std::string err = run.err;
  const std::size_t firstEnd = err.find('\n');
  // firstEnd + 1 takes in the line end, so the message goes as a whole line; a first line that is
  // no fatal message stays and is compared.
  if (firstEnd != std::string::npos && isFatalMessage(err.substr(0, firstEnd + 1), row.status)) {
    err.erase(0, firstEnd + 1);
  }
  EXPECT_EQ(err, row.err);
  EXPECT_EQ(run.terminal, row.terminal);
  // The unedited run.err is searched, so the line erased above is covered too.
  for (const std::string& shown : {run.err, run.terminal, run.out}) {
    for (const char* control : {"\x1B", "\x07", "\x7F", "\xC2\x9B", "\xE2\x80\xAE"}) {
      EXPECT_EQ(shown.find(control), std::string::npos) << testing::PrintToString(shown);
    }
  }
}

// Without a name function the tests are numbered by row, so a row put in the middle renumbers
// those behind it.
INSTANTIATE_TEST_SUITE_P(Rows, TerminalControls, testing::ValuesIn(rows));

}  // namespace
