// End-to-end runs of the real wepmake and armmake with --data FILE: the file named is updated in
// place of the one beside the program, under every rule of the data file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/fatal_message.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// Seven heading lines, item 1, and fourteen items of empty names and zeros.
std::string shopText() {
  std::string text =
      "Shop\r\n\r\n\r\n\r\n\r\n\r\n=====\r\nShort sword\r\n150\r\n3\r\n1\r\n-----\r\n";
  for (int i = 2; i <= 15; ++i) text += "\r\n0\r\n0\r\n0\r\n-----\r\n";
  return text;
}
const std::string source = shopText();

// Record 0 of old with item 1 from source and the other items emptied, three times.
std::string updated(const std::string& old) {
  // Works on a copy of old, which must be one whole record: slot 15 alone reaches to byte 4235,
  // and the result is that record three times.
  std::string record = old.substr(0, old.size());
  for (int i = 0; i < 15; ++i) {
    // Slots are 265 bytes apart from offset 261, so slot 15 starts at 261 + 265 * 14 = 3971.
    // Within a slot the name's length byte is at 0, its characters at 1 to 255, the second number
    // at 256, the first number in four bytes at 257 and the third at 261. Only the length of the
    // name is cleared here: the old characters stay behind it, as the updater leaves them.
    const std::size_t slot = 261 + 265 * static_cast<std::size_t>(i);
    record[slot] = 0;
    record[slot + 256] = 0;
    record.replace(slot + 257, 4, std::string(4, '\0'));
    record[slot + 261] = 0;
  }
  // 0x0b is the length 11 of the name, so 12 bytes are replaced and the rest of the name field
  // keeps its old bytes.
  record.replace(261, 12, "\x0bShort sword");
  record[261 + 256] = 3;
  // 150 is 0x96, low byte first. The length 4 is given because the literal holds zero bytes, at
  // which a plain C string would end.
  record.replace(261 + 257, 4, std::string("\x96\0\0\0", 4));
  record[261 + 261] = 1;
  return record + record + record;
}

// One run of an updater with --data. The test lays or looks for files at made, also and
// updatedFile, while argument is what the tool is told. They differ on purpose in a letter-case
// row, where game/wepshop.dat has to reach game/WEPSHOP.DAT.
struct Case {
  const char* label;
  const char* tool;
  std::size_t recordSize;
  const char* dataName;    // beside the program, never to be touched
  const char* sourceName;  // in the current directory
  const char* made;        // the file the test lays, under the current directory ("" for none)
  enum { file, directory, fifo, readOnly, sourceLink } kind;
  const char* also;      // a second file beside made, or ""
  const char* argument;  // given with --data
  int status;
  const char* updatedFile;  // under the current directory, for status 0
  const char* why;          // in the diagnostic, for status 103
};

// The bare-name row uses the data file's own name in the current directory, so the updated file
// must be that one and not its namesake beside the program. GAME/ fails because only the last part
// of a path is matched without regard to case, and shop.dat fails because it equals neither
// Shop.dat nor SHOP.DAT and could mean either.
const Case cases[] = {
    {"a file in another directory", "wepmake", 6916, "wepshop.dat", "wep.txt", "game/weapons.dat",
     Case::file, "", "game/weapons.dat", 0, "game/weapons.dat", ""},
    {"armmake, a file in another directory", "armmake", 6889, "armshop.dat", "arm.txt",
     "game/armour.dat", Case::file, "", "game/armour.dat", 0, "game/armour.dat", ""},
    {"a bare name in the current directory", "wepmake", 6916, "wepshop.dat", "wep.txt",
     "wepshop.dat", Case::file, "", "wepshop.dat", 0, "wepshop.dat", ""},
    {"the last part in other letter case", "wepmake", 6916, "wepshop.dat", "wep.txt",
     "game/WEPSHOP.DAT", Case::file, "", "game/wepshop.dat", 0, "game/WEPSHOP.DAT", ""},
    {"the letter-case rule is not for directories", "wepmake", 6916, "wepshop.dat", "wep.txt",
     "game/wepshop.dat", Case::file, "", "GAME/wepshop.dat", 103, "", "no such file"},
    {"missing", "wepmake", 6916, "wepshop.dat", "wep.txt", "", Case::file, "", "game.dat", 103, "",
     "there is no such file"},
    {"a directory", "wepmake", 6916, "wepshop.dat", "wep.txt", "game.dat", Case::directory, "",
     "game.dat", 103, "", "it is a directory"},
    {"a FIFO", "wepmake", 6916, "wepshop.dat", "wep.txt", "game.dat", Case::fifo, "", "game.dat",
     103, "", "not a regular file"},
    {"read-only", "wepmake", 6916, "wepshop.dat", "wep.txt", "game.dat", Case::readOnly, "",
     "game.dat", 103, "", "read-only"},
    {"the source text itself", "wepmake", 6916, "wepshop.dat", "wep.txt", "", Case::file, "",
     "wep.txt", 103, "", "is the source text"},
    {"a link to the source text", "wepmake", 6916, "wepshop.dat", "wep.txt", "game.dat",
     Case::sourceLink, "", "game.dat", 103, "", "is the source text"},
    {"two names differing only in letter case", "wepmake", 6916, "wepshop.dat", "wep.txt",
     "game/Shop.dat", Case::file, "game/SHOP.DAT", "game/shop.dat", 103, "",
     "differ only in letter case"},
};

TEST(DataOption, TheNamedFileIsUpdatedUnderEveryRuleOfTheDataFile) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir program;
    TempDir work;
    const std::string tool = program / c.tool;
    copyFile(std::string(c.tool) == "wepmake" ? WEPMAKE_PATH : ARMMAKE_PATH, tool);
    const std::string beside = oldRecords(1, c.recordSize);
    writeFile(program / c.dataName, beside);
    writeFile(work / c.sourceName, source);
    // Made for each case, so rows under game/ can be laid and the GAME/ row has a directory that
    // differs only in case.
    makeDirectory(work / "game");

    const std::string old = oldRecords(1, c.recordSize);
    const std::string made = std::string(c.made).empty() ? "" : work / c.made;
    if (!made.empty()) {
      switch (c.kind) {
        case Case::file:
          writeFile(made, old);
          break;
        case Case::directory:
          makeDirectory(made);
          break;
        case Case::fifo:
          // A plain read-only open of a FIFO blocks until a writer comes, so a tool that opened it
          // that way would hang here instead of ending with 103.
          ASSERT_EQ(mkfifo(made.c_str(), 0644), 0);
          break;
        case Case::readOnly:
          writeFile(made, old);
          // A process with root's rights can write to a file of mode 0444, so under root this case
          // passes only when the tool looks at the mode bits itself.
          ASSERT_EQ(chmod(made.c_str(), 0444), 0);
          break;
        case Case::sourceLink:
          // A relative link target is resolved from the directory of the link. game.dat lies
          // directly in work, so wep.txt leads to the source text there.
          ASSERT_EQ(symlink(c.sourceName, made.c_str()), 0);
          break;
      }
    }
    if (!std::string(c.also).empty()) writeFile(work / c.also, old);

    RunOptions options;
    options.directory = work.path();
    options.arguments = {"--data", c.argument};
    ToolRun result = runTool(tool, options);

    EXPECT_EQ(result.exitStatus, c.status) << result.err;
    EXPECT_EQ(readFile(program / c.dataName), beside) << "the file beside the program is kept";
    if (c.status == 0) {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(readFile(work / c.updatedFile), updated(old));
      if (std::string(c.updatedFile) != c.argument) {
        EXPECT_FALSE(fileExists(work / c.argument)) << "no second file is made";
      }
    } else {
      EXPECT_TRUE(isFatalMessage(result.out, c.status)) << result.out;
      EXPECT_NE(result.err.find(c.argument), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
      // A directory or FIFO has no bytes to compare, and the link leads to the source text, which
      // is compared below.
      if (!made.empty() && (c.kind == Case::file || c.kind == Case::readOnly)) {
        EXPECT_EQ(readFile(made), old);
      }
      if (made.empty() && std::string(c.argument) != c.sourceName) {
        EXPECT_FALSE(fileExists(work / c.argument)) << "nothing is created";
      }
      EXPECT_EQ(readFile(work / c.sourceName), source) << "the source text is kept";
    }
  }
}

// wepdump and armdump with --data: the file named is read in place of the one beside the
// program, under the same rules; a read-only file is read (the dumpers write nothing).
TEST(DataOption, TheDumpersReadTheNamedFileUnderTheSameRules) {
  struct DumpCase {
    const char* label;
    const char* tool;
    std::size_t recordSize;
    const char* made;  // under the current directory
    enum { file, directory, fifo, readOnly, none } kind;
    const char* argument;
    int status;
    const char* why;  // in the diagnostic, for status 103
  };
  const DumpCase dumpCases[] = {
      {"a file in another directory", "wepdump", 6916, "game/weapons.dat", DumpCase::file,
       "game/weapons.dat", 0, ""},
      {"armdump, a file in another directory", "armdump", 6889, "game/armour.dat", DumpCase::file,
       "game/armour.dat", 0, ""},
      {"the last part in other letter case", "wepdump", 6916, "game/WEPSHOP.DAT", DumpCase::file,
       "game/wepshop.dat", 0, ""},
      {"read-only", "wepdump", 6916, "game.dat", DumpCase::readOnly, "game.dat", 0, ""},
      {"missing", "wepdump", 6916, "", DumpCase::none, "game.dat", 103, "there is no such file"},
      {"a directory", "wepdump", 6916, "game.dat", DumpCase::directory, "game.dat", 103,
       "it is a directory"},
      {"a FIFO", "wepdump", 6916, "game.dat", DumpCase::fifo, "game.dat", 103,
       "not a regular file"},
  };
  for (const DumpCase& c : dumpCases) {
    SCOPED_TRACE(c.label);
    TempDir program;
    TempDir work;
    const bool wep = std::string(c.tool) == "wepdump";
    const std::string tool = program / c.tool;
    copyFile(wep ? WEPDUMP_PATH : ARMDUMP_PATH, tool);
    // Beside the program stands another shop, which must not be the one dumped.
    std::string beside = updated(oldRecords(1, c.recordSize)).substr(0, c.recordSize);
    // Offset 262 is the first character of item 1's name. Beside prog has 11 characters like Short
    // sword, so the length byte stays right.
    beside.replace(262, 11, "Beside prog");
    writeFile(program / (wep ? "wepshop.dat" : "armshop.dat"), beside);
    makeDirectory(work / "game");
    const std::string data = updated(oldRecords(1, c.recordSize));
    const std::string made = work / c.made;
    switch (c.kind) {
      case DumpCase::file:
      case DumpCase::readOnly:
        writeFile(made, data);
        if (c.kind == DumpCase::readOnly) {
          ASSERT_EQ(chmod(made.c_str(), 0444), 0);
        }
        break;
      case DumpCase::directory:
        makeDirectory(made);
        break;
      case DumpCase::fifo:
        ASSERT_EQ(mkfifo(made.c_str(), 0644), 0);
        break;
      case DumpCase::none:
        break;
    }
    RunOptions options;
    options.directory = work.path();
    options.arguments = {"--data", c.argument};
    ToolRun result = runTool(tool, options);
    EXPECT_EQ(result.exitStatus, c.status) << result.err;
    if (c.status == 0) {
      EXPECT_EQ(result.err, "");
      EXPECT_NE(result.out.find("\r\nShort sword\r\n150\r\n3\r\n1\r\n"), std::string::npos)
          << result.out;
      EXPECT_EQ(result.out.find("Beside prog"), std::string::npos);
      EXPECT_EQ(readFile(made), data) << "a dump changes no file";
    } else {
      // The numbered message goes to standard error, never into the text.
      EXPECT_EQ(result.out, "");
      EXPECT_TRUE(isFatalMessage(result.err.substr(0, result.err.find('\n') + 1), c.status))
          << result.err;
      EXPECT_NE(result.err.find(c.argument), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
      EXPECT_FALSE(c.kind == DumpCase::none && fileExists(work / c.argument))
          << "nothing is created";
    }
  }
}

// The lock holds for the named file: while another process holds it, the updater and the dumper
// wait (the updater writing nothing); then they run.
TEST(DataOption, TheRunTakesTurnsWithAnotherHolderOfTheNamedFile) {
  for (const char* name : {"wepmake", "wepdump"}) {
    SCOPED_TRACE(name);
    const bool updater = std::string(name) == "wepmake";
    TempDir program;
    TempDir work;
    const std::string tool = program / name;
    copyFile(updater ? WEPMAKE_PATH : WEPDUMP_PATH, tool);
    writeFile(work / "wep.txt", source);
    // Already holds Short sword, so the dumper has a name to find; for the updater a write shows
    // as growth from one record to three.
    const std::string old = updated(oldRecords(1, 6916)).substr(0, 6916);
    const std::string data = work / "shop.dat";
    writeFile(data, old);
    // The lock belongs to the open file description, which a child process would share through an
    // inherited descriptor. O_CLOEXEC closes that descriptor when the tool starts, so this process
    // alone holds the lock.
    const int held = open(data.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    ToolRun waiting;
    std::atomic<bool> ended{false};
    // runTool returns only when the tool has ended, so it needs a thread of its own while the lock
    // is held; waiting is read only after the join.
    std::thread run([&] {
      RunOptions options;
      options.directory = work.path();
      options.arguments = {"--data", "shop.dat"};
      waiting = runTool(tool, options);
      ended = true;
    });
    // A waiting run cannot end however slow the machine is, so the pause cannot fail a right run;
    // it gives a run that ignores the lock time to show itself.
    usleep(300000);
    // EXPECT and not ASSERT: leaving the test here would destroy a joinable thread, which calls
    // std::terminate.
    EXPECT_FALSE(ended) << "the run did not wait for the lock";
    EXPECT_TRUE(readFile(data) == old) << "written while another held the lock";
    // Must come before the join, which would otherwise wait for a tool that waits for this lock.
    flock(held, LOCK_UN);
    close(held);
    run.join();
    EXPECT_EQ(waiting.exitStatus, 0) << waiting.err;
    if (updater) {
      EXPECT_TRUE(readFile(data) == updated(old));
    } else {
      EXPECT_NE(waiting.out.find("\r\nShort sword\r\n"), std::string::npos) << waiting.out;
    }
  }
}

}  // namespace
