// Ordinary ways to lose a file, each as a small fixture run through the real tools: closed
// standard handles, a stray line end of the other kind, a data file that is the source text,
// sources and data files that are not regular files, a table that cannot be shown, and two runs
// of one tool at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/npc_texts.h"
#include "tests/support/npcmake_run.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

std::string withoutCr(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

std::string bladeShopText(const std::string& tag, const std::string& end = "\r\n") {
  std::string text;
  for (int i = 0; i < 7; ++i) text += "heading " + std::to_string(i) + end;
  for (int i = 1; i <= 15; ++i) {
    text += tag + " blade " + std::to_string(i) + end + std::to_string(i * 100) + end +
            std::to_string(i) + end + std::to_string(i % 3) + end + "-----" + end;
  }
  return text;
}

struct NpcRun {
  ToolRun run;
  std::string data;
};

// npcmake in dir, the data file it left read back.
// The npc.dat of a clean run on text.
std::string npcDataOf(const std::string& text) {
  TempDir dir;
  writeFile(dir / "npc.txt", text);
  ToolRun run = runNpcmake(dir);
  if (run.exitStatus != 0) throw std::runtime_error("the clean run failed: " + run.err);
  return readFile(dir / "npc.dat");
}

// wepmake placed in a program directory with its data file, started from a work directory.
struct CopiedWepmake {
  TempDir program;
  TempDir work;
  std::string tool;
  std::string data;
  explicit CopiedWepmake(const std::string& oldData) {
    tool = program / "wepmake";
    copyFile(WEPMAKE_PATH, tool);
    data = program / "wepshop.dat";
    writeFile(data, oldData);
  }
  ToolRun run(RunOptions options = {}) const {
    options.directory = work.path();
    return runTool(tool, options);
  }
};

std::string shopDataOf(const std::string& text, const std::string& oldData) {
  CopiedWepmake layout(oldData);
  writeFile(layout.work / "wep.txt", text);
  ToolRun run = layout.run();
  if (run.exitStatus != 0) throw std::runtime_error("the clean run failed: " + run.err);
  return readFile(layout.data);
}

// A closed standard handle is opened on the null device before any file: no message can land
// in a data file that would otherwise have taken its number.
TEST(EverydayUse, ClosedStandardHandlesNeverTakeAMessageIntoAFile) {
  {
    SCOPED_TRACE("wepmake without standard output, wep.txt missing");
    const std::string old = oldRecords(3);
    CopiedWepmake layout(old);
    RunOptions options;
    options.closedHandles = {1};
    ToolRun run = layout.run(options);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(readFile(layout.data) == old) << "the data file changed";
  }
  {
    SCOPED_TRACE("npcmake without standard input and error, no EOF line");
    const std::string text = npcText(3);
    const std::string cut = text.substr(0, text.size() - 5);  // "EOF\r\n" gone
    TempDir dir;
    writeFile(dir / "npc.txt", cut);
    RunOptions options;
    options.terminal = false;  // a terminal whose last handle is closed would hang up
    options.closedHandles = {0, 2};
    ToolRun run = runNpcmake(dir, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dir / "npc.dat"), npcDataOf(text));
  }
}

// The first line end decides; one stray line end of the other kind neither flips the text nor
// goes unmentioned.
TEST(EverydayUse, OneStrayLineEndDoesNotFlipTheText) {
  {
    SCOPED_TRACE("wepmake: an LF text with a CR LF line behind its items");
    const std::string crlf = bladeShopText("Fine");
    const std::string old = oldRecords(3);
    CopiedWepmake layout(old);
    writeFile(layout.work / "wep.txt", withoutCr(crlf) + "changelog\r\n");
    ToolRun run = layout.run();
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(readFile(layout.data) == shopDataOf(crlf, old)) << "the items differ";
  }
  {
    SCOPED_TRACE("npcmake: an LF text with a CR LF line behind EOF");
    const std::string crlf = npcText(4);
    TempDir dir;
    writeFile(dir / "npc.txt", withoutCr(crlf) + "changelog\r\n");
    ToolRun run = runNpcmake(dir);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(dir / "npc.dat"), npcDataOf(crlf));
  }
  {
    SCOPED_TRACE("npcmake: lone CRs in an LF text end lines, with one warning");
    const std::string crlf = npcText(4);
    std::string mixed = withoutCr(crlf);
    // Lines 2 and 9 (the first NPC's name and the second's) end with CR alone.
    std::size_t first = mixed.find('\n', mixed.find("#@Folk 0"));
    mixed[first] = '\r';
    std::size_t second = mixed.find('\n', mixed.find("#@Folk 1"));
    mixed[second] = '\r';
    TempDir dir;
    writeFile(dir / "npc.txt", mixed);
    ToolRun run = runNpcmake(dir);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err,
              "npcmake: npc.txt:2: warning: the line ends with CR alone: the text mixes line "
              "ends; its first line end is LF, so the CR ends the line as well\n");
    EXPECT_EQ(readFile(dir / "npc.dat"), npcDataOf(crlf));
  }
  {
    SCOPED_TRACE("wepmake: an LF alone in a CR LF text is a character, with one warning");
    std::string text = bladeShopText("Fine");
    std::string odd = text;
    odd.replace(odd.find("Fine blade 2\r\n"), 14, "Fine\nblade 2\r\n");
    odd.replace(odd.find("Fine blade 3\r\n"), 14, "Fine\nblade 3\r\n");
    CopiedWepmake layout(oldRecords(1));
    writeFile(layout.work / "wep.txt", odd);
    ToolRun run = layout.run();
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err,
              "wepmake: wep.txt:13: warning: a line holds an LF alone: the text mixes line ends; "
              "its first line end is CR, so the LF is read as a character of the line\n");
    std::string data = readFile(layout.data);
    ASSERT_EQ(data.size(), 3 * wepshopDatRecordSize);
    const std::size_t slot2 = 261 + 265;  // the name of item 2
    EXPECT_EQ(data.substr(slot2, 13), std::string("\x0C") + "Fine\nblade 2");
  }
}

// A data file that is the source text, through a symbolic or a hard link, is refused before
// anything is written.
TEST(EverydayUse, ADataFileThatIsTheSourceTextIsRefused) {
  for (bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    {
      const std::string text = npcText(2);
      TempDir dir;
      writeFile(dir / "npc.txt", text);
      int made = symbolic ? symlink("npc.txt", (dir / "npc.dat").c_str())
                          : link((dir / "npc.txt").c_str(), (dir / "npc.dat").c_str());
      ASSERT_EQ(made, 0);
      ToolRun run = runNpcmake(dir);
      EXPECT_EQ(run.exitStatus, 5);
      EXPECT_TRUE(isFatalMessage(run.out, 5)) << run.out;
      EXPECT_NE(run.err.find("npc.dat is npc.txt itself"), std::string::npos) << run.err;
      EXPECT_EQ(readFile(dir / "npc.txt"), text);
      EXPECT_EQ(run.terminal, "");
    }
    {
      const std::string text = bladeShopText("Mine");
      CopiedWepmake layout(oldRecords(1));
      writeFile(layout.work / "wep.txt", text);
      std::remove(layout.data.c_str());
      const std::string source = layout.work / "wep.txt";
      int made = symbolic ? symlink(source.c_str(), layout.data.c_str())
                          : link(source.c_str(), layout.data.c_str());
      ASSERT_EQ(made, 0);
      ToolRun run = layout.run();
      EXPECT_EQ(run.exitStatus, 103);
      EXPECT_TRUE(isFatalMessage(run.out, 103)) << run.out;
      EXPECT_NE(run.err.find("is the source text wep.txt itself"), std::string::npos) << run.err;
      EXPECT_EQ(readFile(source), text);
    }
  }
}

// Sources that are not regular files are refused at once (no waiting for a FIFO's writer, no
// endless reading of a device, a socket no open can take); so is an npc.dat that is not a
// regular file.
TEST(EverydayUse, OnlyRegularFilesAreReadOrWritten) {
  enum class Kind { fifo, device, socket };
  struct Case {
    const char* name;
    const char* file;  // npc.txt or npc.dat
    Kind kind;         // a device is a link to /dev/zero
    const char* reason;
  };
  const Case cases[] = {
      {"npc.txt a FIFO", "npc.txt", Kind::fifo, "it is a FIFO, not a regular file"},
      {"npc.txt a link to /dev/zero", "npc.txt", Kind::device,
       "it is a device, not a regular file"},
      {"npc.txt a socket", "npc.txt", Kind::socket, "it is a socket, not a regular file"},
      {"npc.dat a FIFO", "npc.dat", Kind::fifo, "it is a FIFO, not a regular file"},
      {"npc.dat a link to /dev/zero", "npc.dat", Kind::device,
       "it is a device, not a regular file"},
      {"npc.dat a socket", "npc.dat", Kind::socket, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (std::string(c.file) == "npc.dat") writeFile(dir / "npc.txt", npcText(1));
    const std::string path = dir / c.file;
    if (c.kind == Kind::socket) {
      makeSocket(path);
    } else {
      ASSERT_EQ(
          c.kind == Kind::fifo ? mkfifo(path.c_str(), 0644) : symlink("/dev/zero", path.c_str()),
          0);
    }
    RunOptions options;
    options.timeLimitSeconds = 20;
    ToolRun run = runNpcmake(dir, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 5);
    EXPECT_TRUE(isFatalMessage(run.out, 5)) << run.out;
    EXPECT_NE(run.err.find(std::string("npcmake: ") + c.file + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  for (const Kind kind : {Kind::fifo, Kind::socket}) {
    const bool fifo = kind == Kind::fifo;
    SCOPED_TRACE(fifo ? "wep.txt a FIFO" : "wep.txt a socket");
    const std::string old = oldRecords(3);
    CopiedWepmake layout(old);
    const std::string source = layout.work / "wep.txt";
    if (fifo) {
      ASSERT_EQ(mkfifo(source.c_str(), 0644), 0);
    } else {
      makeSocket(source);
    }
    RunOptions options;
    options.timeLimitSeconds = 20;
    ToolRun run = layout.run(options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 5);
    EXPECT_NE(run.err.find(fifo ? "it is a FIFO, not a regular file"
                                : "it is a socket, not a regular file"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(readFile(layout.data) == old);
  }
}

// npc.dat is replaced whole: its permission bits stay, and a link stays a link to the file
// that is rebuilt.
TEST(EverydayUse, TheRebuiltDataFileKeepsItsBitsAndItsLink) {
  const std::string text = npcText(2);
  const std::string expected = npcDataOf(text);
  {
    TempDir dir;
    writeFile(dir / "npc.txt", text);
    writeFile(dir / "npc.dat", "old");
    ASSERT_EQ(chmod((dir / "npc.dat").c_str(), 0640), 0);
    ToolRun run = runNpcmake(dir);
    EXPECT_EQ(run.exitStatus, 0);
    struct stat info {};
    ASSERT_EQ(stat((dir / "npc.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(dir / "npc.dat"), expected);
    EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"npc.dat", "npc.txt"}));
  }
  {
    TempDir dir;
    writeFile(dir / "npc.txt", text);
    makeDirectory(dir / "store");
    writeFile(dir / "store/real.dat", "old");
    ASSERT_EQ(symlink("store/real.dat", (dir / "npc.dat").c_str()), 0);
    ToolRun run = runNpcmake(dir);
    EXPECT_EQ(run.exitStatus, 0);
    struct stat info {};
    ASSERT_EQ(lstat((dir / "npc.dat").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFile(dir / "store/real.dat"), expected);
    EXPECT_EQ(directoryEntries(dir / "store"), std::vector<std::string>{"real.dat"});
  }
}

// With no terminal the table goes to standard error; when that cannot take it, the table stops
// and the compile does not.
TEST(EverydayUse, ATableThatCannotBeShownDoesNotStopTheCompile) {
  const std::string text = npcText(3);
  const std::string expected = npcDataOf(text);
  struct Case {
    const char* name;
    std::string errorFile;
    std::vector<int> closed;
  };
  const Case cases[] = {{"standard error a full device", "/dev/full", {}},
                        {"standard error closed", "", {2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "npc.txt", text);
    RunOptions options;
    options.terminal = false;
    options.errorFile = c.errorFile;
    options.closedHandles = c.closed;
    ToolRun run = runNpcmake(dir, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(dir / "npc.dat"), expected);
  }
}

// Two npcmake runs at once in one directory: each renames a whole file, so npc.dat is the one
// complete result.
TEST(EverydayUse, TwoNpcmakeRunsAtOnceLeaveOneWholeResult) {
  const std::string text = npcText(20000);
  const std::string expected = npcDataOf(text);
  TempDir dir;
  writeFile(dir / "npc.txt", text);
  ToolRun runs[2];
  std::thread other([&] { runs[1] = runNpcmake(dir); });
  runs[0] = runNpcmake(dir);
  other.join();
  EXPECT_EQ(runs[0].exitStatus, 0);
  EXPECT_EQ(runs[1].exitStatus, 0);
  std::string data = readFile(dir / "npc.dat");
  EXPECT_EQ(data.size(), 20000 * npcDatRecordSize);
  EXPECT_TRUE(data == expected) << "npc.dat is not the complete result";
  EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"npc.dat", "npc.txt"}));
}

// Two wepmake runs on one data file take turns: the file is what one run after the other
// leaves, in either order, never records of both.
TEST(EverydayUse, TwoWepmakeRunsOnOneDataFileTakeTurns) {
  const std::string old = oldRecords(5);
  const std::string first = shopDataOf(bladeShopText("First"), old);
  const std::string firstThenSecond = shopDataOf(bladeShopText("Second"), first);
  const std::string secondThenFirst =
      shopDataOf(bladeShopText("First"), shopDataOf(bladeShopText("Second"), old));
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CopiedWepmake layout(old);
    TempDir otherWork;
    writeFile(layout.work / "wep.txt", bladeShopText("First"));
    writeFile(otherWork / "wep.txt", bladeShopText("Second"));
    ToolRun runs[2];
    std::thread other([&] {
      RunOptions options;
      options.directory = otherWork.path();
      runs[1] = runTool(layout.tool, options);
    });
    runs[0] = layout.run();
    other.join();
    EXPECT_EQ(runs[0].exitStatus, 0);
    EXPECT_EQ(runs[1].exitStatus, 0);
    std::string data = readFile(layout.data);
    ASSERT_TRUE(data == firstThenSecond || data == secondThenFirst)
        << "the data file is not that of one run after the other";
  }
  // While another process holds the lock, the run waits and writes nothing.
  CopiedWepmake layout(old);
  writeFile(layout.work / "wep.txt", bladeShopText("First"));
  int held = open(layout.data.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ToolRun waiting;
  std::thread run([&] { waiting = layout.run(); });
  usleep(300000);
  EXPECT_TRUE(readFile(layout.data) == old) << "written while another held the lock";
  flock(held, LOCK_UN);
  close(held);
  run.join();
  EXPECT_EQ(waiting.exitStatus, 0);
  EXPECT_TRUE(readFile(layout.data) == first);
}

// The harness itself: a tool that does not end is killed when its time is up.
TEST(EverydayUse, TheHarnessKillsAToolWhoseTimeIsUp) {
  TempDir dir;
  RunOptions options;
  options.directory = dir.path();
  options.arguments = {"60"};
  options.timeLimitSeconds = 1;
  ToolRun run = runTool("/bin/sleep", options);
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.signal, SIGKILL);
}

}  // namespace
