// What the tools write to a terminal: standard output and standard error on a pseudo-terminal,
// as in an interactive shell. Code page 437 bytes are shown as their characters in UTF-8, so
// that no byte 80h-9Fh (the C1 controls, 9Bh an 8-bit CSI) reaches the terminal raw: in the
// table, in warnings and messages, in a usage text. A dumper's text is shown with its control
// bytes escaped as \xHH and told once on standard error; a pipe still gets the exact bytes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

struct TerminalRun {
  int status = -1;
  std::string shown;  // everything the terminal got, standard output and error alike
};

// Runs program in directory with standard input, output and error on a new pseudo-terminal in
// raw mode (no line end is changed), and collects what the terminal gets.
TerminalRun runOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& directory) {
  TerminalRun result;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) return result;
  if (child == 0) {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) == 0) {
      cfmakeraw(&mode);
      tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  for (;;) {
    char chunk[4096];
    const ssize_t n = read(master, chunk, sizeof chunk);
    if (n > 0) {
      result.shown.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EIO once the child and its terminal are gone
  }
  close(master);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// Empty when bytes are well-formed UTF-8 without a C1 control, a control of the text direction,
// ESC, BEL, DEL or NUL; else what is wrong at which byte.
std::string terminalFault(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B || c == 0x07 || c == 0x7F || c == 0) {
      return "control byte " + std::to_string(c) + " at " + std::to_string(i);
    }
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > bytes.size()) return "raw byte at " + std::to_string(i);
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
        return "raw byte at " + std::to_string(i);
      }
    }
    if (c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F) {
      return "a C1 control at " + std::to_string(i);
    }
    const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
    const unsigned char third = length == 3 ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    if (c == 0xE2 && ((second == 0x80 && third >= 0xAA && third <= 0xAE) ||
                      (second == 0x81 && third >= 0xA6 && third <= 0xA9))) {
      return "a control of the text direction at " + std::to_string(i);
    }
    i += length;
  }
  return std::string();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

// An npc.dat of records with these names, nothing else in them.
std::string npcRecords(const std::vector<std::string>& names) {
  std::string data;
  for (const std::string& name : names) {
    std::string record(npcDatRecordSize, '\0');
    record.replace(0, 16, field(name, 15));
    data += record;
  }
  return data;
}

std::string repeated(const std::string& part, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += part;
  return all;
}

// Three weapon shop records whose first item is named name.
std::string shopRecords(const std::string& name) {
  std::string record(wepshopDatRecordSize, '\0');
  record.replace(261, 16, field(name, 15));
  return record + record + record;
}

// é ¢ in UTF-8: bytes 82h and 9Bh of code page 437.
const std::string eAcute = "\xC3\xA9";
const std::string cent = "\xC2\xA2";

struct RenderRow {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  std::string npcText;  // npc.txt, when not empty
  std::string data;     // the data file, when not empty
  int status;
  std::vector<std::string> shown;  // parts the terminal must show
  std::size_t escapeNotes;         // lines telling that the terminal copy is escaped
  const char* dataName = "npc.dat";
};

void PrintTo(const RenderRow& row, std::ostream* out) {
  *out << row.name;
}

const std::string escapeNote =
    ": warning: the text has control characters, which the terminal is shown as \\xHH; a file "
    "or a pipe gets the exact text";

const RenderRow renderRows[] = {
    {"the table of npcmake and its warning",
     NPCMAKE_PATH,
     {},
     "#@\x82t\x9B"
     "2J\x9B"
     "31m\r\n0\r\n0\r\n",
     "",
     0,
     {eAcute + "t" + cent + "2J" + cent + "31m", "warning: the text ends without an \"EOF\" line"},
     0},
    {"a warning that quotes code page bytes",
     NPCMAKE_PATH,
     {},
     "#@" + std::string(17, '\x9B') + "\r\n0\r\n0\r\nEOF\r\n",
     "",
     0,
     {"the name of NPC '" + repeated(cent, 15) + "' is cut to 15 of its 17 characters"},
     0},
    {"the dump of npcdump",
     NPCDUMP_PATH,
     {"npc.dat"},
     "",
     npcRecords({"a\x1B]52;c;eA==\x07z", std::string("b\0\x7F\x82", 4), "ok"}),
     0,
     {"#@a\\x1B]52;c;eA==\\x07z", "#@b\\x00\\x7F" + eAcute, "#@ok"},
     1},
    {"the dump of npcdump --utf8",
     NPCDUMP_PATH,
     {"--utf8", "npc.dat"},
     "",
     npcRecords({"a\x1B[2J\x9B", "c\x1B"}),
     0,
     {"#@a\\x1B[2J" + cent, "#@c\\x1B"},
     1},
    {"the bytes of a direction control in a dump are code page characters",
     NPCDUMP_PATH,
     {"npc.dat"},
     "",
     npcRecords({"r\xE2\x80\xAEl\xE2\x81\xA6"}),
     0,
     {"#@r\xCE\x93\xC3\x87\xC2\xABl\xCE\x93\xC3\xBC\xC2\xAA"},
     0},
    {"a dump without controls says nothing of them",
     NPCDUMP_PATH,
     {"npc.dat"},
     "",
     npcRecords({"Marta\x82"}),
     0,
     {"#@Marta" + eAcute},
     0},
    {"the dump of wepdump",
     WEPDUMP_PATH,
     {"shop.dat"},
     "",
     shopRecords("Axe\x1B[5m\x82"),
     0,
     {"Axe\\x1B[5m" + eAcute},
     1,
     "shop.dat"},
};

class TerminalRendering : public testing::TestWithParam<RenderRow> {};

TEST_P(TerminalRendering, ShowsCharactersAndNoControl) {
  const RenderRow& row = GetParam();
  TempDir dir;
  if (!row.npcText.empty()) writeFile(dir / "npc.txt", row.npcText);
  if (!row.data.empty()) writeFile(dir / row.dataName, row.data);
  const TerminalRun run = runOnTerminal(row.program, row.arguments, dir.path());
  EXPECT_EQ(run.status, row.status) << run.shown;
  EXPECT_EQ(terminalFault(run.shown), "") << testing::PrintToString(run.shown);
  for (const std::string& part : row.shown) {
    EXPECT_NE(run.shown.find(part), std::string::npos)
        << testing::PrintToString(part) << " in " << testing::PrintToString(run.shown);
  }
  EXPECT_EQ(occurrences(run.shown, escapeNote), row.escapeNotes) << run.shown;
}

INSTANTIATE_TEST_SUITE_P(Rows, TerminalRendering, testing::ValuesIn(renderRows));

// The usage text names the program's directory, and a message a file given with --data: their
// code page bytes show as characters on a terminal.
TEST(TerminalRendering, NamesInTheUsageTextAndInMessages) {
  TempDir dir;
  const std::string programs = dir /
                               "games\x9B"
                               "31m";
  makeDirectory(programs);
  copyFile(WEPMAKE_PATH, programs + "/wepmake");
  const TerminalRun help = runOnTerminal(programs + "/wepmake", {"--help"}, dir.path());
  EXPECT_EQ(help.status, 0) << help.shown;
  EXPECT_EQ(terminalFault(help.shown), "") << testing::PrintToString(help.shown);
  EXPECT_NE(help.shown.find("games" + cent + "31m"), std::string::npos) << help.shown;
  const TerminalRun named = runOnTerminal(WEPMAKE_PATH,
                                          {"--data",
                                           "x\x9B"
                                           "31m\x82.dat"},
                                          dir.path());
  EXPECT_EQ(named.status, 103) << named.shown;
  EXPECT_EQ(terminalFault(named.shown), "") << testing::PrintToString(named.shown);
  EXPECT_NE(named.shown.find("x" + cent + "31m" + eAcute + ".dat"), std::string::npos)
      << named.shown;
}

// Through a pipe the text and the messages keep their bytes.
TEST(TerminalRendering, APipeGetsTheExactBytes) {
  TempDir dir;
  writeFile(dir / "npc.dat", npcRecords({"a\x1B[2J\x82"}));
  RunOptions options;
  options.directory = dir.path();
  options.arguments = {"npc.dat"};
  const ToolRun dump = runTool(NPCDUMP_PATH, options);
  EXPECT_EQ(dump.exitStatus, 0) << dump.err;
  EXPECT_NE(dump.out.find("#@a\x1B[2J\x82\r\n"), std::string::npos) << dump.out;
  EXPECT_EQ(dump.err, "");
  options.arguments = {"--data", "x\x9B.dat"};
  const ToolRun update = runTool(WEPMAKE_PATH, options);
  EXPECT_EQ(update.exitStatus, 103);
  EXPECT_NE(update.err.find("x\x9B.dat"), std::string::npos) << update.err;
}

}  // namespace
