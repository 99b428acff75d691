// npcmake --check ends as the real run does in every check of the host: a text that is a FIFO, a
// directory, a device or a file the user may not read; an npc.dat that is read-only or a
// directory; a read-only file system; a directory the user may not write, with the temporary
// directory missing, a file, or not the user's to write. Each case is laid twice, and the check
// gives the real run's status, standard output and standard error, and changes nothing.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/endtoend/reliability/other_user.h"
#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/fatal_message.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

const std::string annText = "#@Ann\r\n0\r\n0\r\nEOF\r\n";

struct CheckRow {
  const char* name;
  // Lays the case in the game directory; temporary is a directory of the test's own.
  std::function<void(const std::string& game, const std::string& temporary)> lay;
  int status;
  const char* told;         // what standard error holds, behind "npcmake: "; empty for nothing
  bool asOther = false;     // made as the ordinary user (as this user when not root)
  bool readOnly = false;    // on a read-only file system
  const char* tmpdir = "";  // TMPDIR, under the test's temporary directory; "" for its own
};

void layText(const std::string& game) {
  writeFile(game + "/npc.txt", annText);
}

// The game directory the ordinary user may not write, with an npc.dat of the user's own: the
// records would wait in the temporary directory.
void layClosedDirectory(const std::string& game) {
  layText(game);
  writeFile(game + "/npc.dat", std::string(2186, 'o'));
  if (isRoot()) {
    EXPECT_EQ(chown((game + "/npc.dat").c_str(), otherUser, otherGroup), 0);
  }
}

ToolRun runIn(const std::string& tool, const std::string& game, const CheckRow& row,
              const std::string& temporary, bool check) {
  RunOptions options;
  options.directory = game;
  if (row.readOnly) options.environment = readOnlyEnvironment();
  options.environment.push_back("TMPDIR=" + temporary + row.tmpdir);
  std::vector<std::string> arguments;
  if (check) arguments.push_back("--check");
  if (row.asOther && isRoot()) {
    options.arguments = {"--reuid=" + std::to_string(otherUser),
                         "--regid=" + std::to_string(otherGroup), "--clear-groups", tool};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    return runTool("/usr/bin/setpriv", options);
  }
  options.arguments = arguments;
  return runTool(tool, options);
}

// Every file of directory with its bytes (a FIFO or a directory by its name alone).
std::string contentsOf(const std::string& directory) {
  std::string all;
  for (const std::string& name : directoryEntries(directory)) {
    struct stat info {};
    lstat((directory + "/" + name).c_str(), &info);
    all += name + (S_ISREG(info.st_mode) ? "=" + readFile(directory + "/" + name) : "") + "\n";
  }
  return all;
}

class NpcmakeCheckHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool where every user may run it.
    chmod(programs_.path().c_str(), 0755);
    copyFile(NPCMAKE_PATH, programs_ / "npcmake");
    chmod((programs_ / "npcmake").c_str(), 0755);
  }
  std::string tool() const { return programs_ / "npcmake"; }

 private:
  TempDir programs_;
};

TEST_F(NpcmakeCheckHost, EndsAsTheRealRunInEveryHostCheck) {
  const CheckRow rows[] = {
      {"npc.txt missing", [](const std::string&, const std::string&) {}, 2,
       "npc.txt: cannot open the text: No such file or directory (file not found)"},
      {"npc.txt a FIFO",
       [](const std::string& game, const std::string&) {
         ASSERT_EQ(mkfifo((game + "/npc.txt").c_str(), 0644), 0);
       },
       5, "npc.txt: cannot open the text: it is a FIFO, not a regular file (access denied)"},
      {"npc.txt a directory",
       [](const std::string& game, const std::string&) { makeDirectory(game + "/npc.txt"); }, 5,
       "npc.txt: cannot open the text: it is a directory, not a regular file (access denied)"},
      {"npc.txt a device",
       [](const std::string& game, const std::string&) {
         ASSERT_EQ(symlink("/dev/null", (game + "/npc.txt").c_str()), 0);
       },
       5, "npc.txt: cannot open the text: it is a device, not a regular file (access denied)"},
      {"npc.txt not readable by the user",
       [](const std::string& game, const std::string&) {
         layText(game);
         chmod((game + "/npc.txt").c_str(), 0200);
       },
       5, "npc.txt: cannot open the text: Permission denied (access denied)", true},
      {"npc.dat read-only",
       [](const std::string& game, const std::string&) {
         layText(game);
         writeFile(game + "/npc.dat", "old");
         chmod((game + "/npc.dat").c_str(), 0444);
       },
       5, "npc.dat: cannot replace the file: the file is read-only (access denied)"},
      {"npc.dat a directory",
       [](const std::string& game, const std::string&) {
         layText(game);
         makeDirectory(game + "/npc.dat");
       },
       5, "npc.dat: cannot create the file: it is a directory, not a regular file (access denied)"},
      {"a read-only file system, npc.dat there",
       [](const std::string& game, const std::string&) {
         layText(game);
         writeFile(game + "/npc.dat", "old");
       },
       150, "npc.dat: cannot replace the file: Read-only file system (disk write-protected)", false,
       true},
      {"a read-only file system, no npc.dat",
       [](const std::string& game, const std::string&) { layText(game); }, 150,
       "npc.dat: cannot create the file: Read-only file system (disk write-protected)", false,
       true},
      {"a directory the user may not write, TMPDIR missing",
       [](const std::string& game, const std::string&) { layClosedDirectory(game); }, 3,
       "npc.dat: cannot replace the file: the temporary directory named by TMPDIR (TEMP/missing): "
       "No such file or directory (path not found)",
       true, false, "/missing"},
      {"a directory the user may not write, TMPDIR a file",
       [](const std::string& game, const std::string& temporary) {
         layClosedDirectory(game);
         writeFile(temporary + "/file", "");
       },
       3,
       "npc.dat: cannot replace the file: the temporary directory named by TMPDIR (TEMP/file): "
       "Not a directory (path not found)",
       true, false, "/file"},
      {"a directory the user may not write, TMPDIR not the user's to write",
       [](const std::string& game, const std::string& temporary) {
         layClosedDirectory(game);
         makeDirectory(temporary + "/closed");
         chmod((temporary + "/closed").c_str(), 0755);
       },
       5,
       "npc.dat: cannot replace the file: the temporary directory named by TMPDIR (TEMP/closed): "
       "Permission denied (access denied)",
       true, false, "/closed"},
      {"a directory the user may not write, TMPDIR open to all",
       [](const std::string& game, const std::string& temporary) {
         layClosedDirectory(game);
         makeDirectory(temporary + "/open");
         chmod((temporary + "/open").c_str(), 01777);
       },
       0, "", true, false, "/open"},
  };
  for (const CheckRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.asOther && isRoot() && access("/usr/bin/setpriv", X_OK) != 0) {
      std::printf("skipped (no /usr/bin/setpriv to run as user %u): %s\n", otherUser, row.name);
      continue;
    }
    ToolRun runs[2];
    std::string before[2];
    std::string after[2];
    for (int check = 0; check < 2; ++check) {
      TempDir game;
      TempDir temporary;
      chmod(temporary.path().c_str(), 0755);
      chmod(game.path().c_str(), 0755);
      row.lay(game.path(), temporary.path());
      if (row.asOther) chmod(game.path().c_str(), 0555);
      before[check] = contentsOf(game.path());
      runs[check] = runIn(tool(), game.path(), row, temporary.path(), check == 1);
      chmod(game.path().c_str(), 0755);
      chmod((game / "npc.txt").c_str(), 0644);
      after[check] = contentsOf(game.path());
      std::string told = row.told;
      const std::size_t at = told.find("TEMP");
      if (at != std::string::npos) told.replace(at, 4, temporary.path());
      SCOPED_TRACE(check == 1 ? "--check" : "the run");
      EXPECT_EQ(runs[check].exitStatus, row.status) << runs[check].err;
      if (row.status != 0) {
        EXPECT_TRUE(isFatalMessage(runs[check].out, row.status)) << runs[check].out;
        EXPECT_EQ(runs[check].err, "npcmake: " + told + "\n");
      } else {
        EXPECT_EQ(runs[check].err, "");
      }
    }
    EXPECT_EQ(runs[1].out, runs[0].out);
    EXPECT_EQ(after[1], before[1]) << "the check changed nothing";
    if (row.status != 0) {
      EXPECT_EQ(after[0], before[0]) << "the failed run changed nothing";
    }
  }
}

// A check of a huge npc.dat reads its size alone: under an address-space limit far below the
// file's size, a text without an NPC block over a sparse npc.dat of 3 GB ends with the refusal
// of an empty rebuild, as the real run would, and names the file's records.
TEST_F(NpcmakeCheckHost, AHugeNpcDatIsCheckedInBoundedMemory) {
  // The programs under test are another build's when this test program serves a sanitizer build
  // (GAMEDATA_ENDTOEND_FROM), so the environment tells which they are.
  const char* sanitized = std::getenv("GAMEDATA_TESTED_SANITIZED");
  if (sanitized != nullptr && std::string(sanitized) == "1") {
    GTEST_SKIP() << "the sanitizer runtime reserves more address space than the limit";
  }
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer runtime reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer runtime reserves more address space than the limit";
#endif
#endif
  TempDir game;
  writeFile(game / "npc.txt", "no block here\r\nEOF\r\n");
  const long long records = 3LL * 1000 * 1000 * 1000 / 2186;
  {
    std::ofstream data(game / "npc.dat", std::ios::binary);
    ASSERT_TRUE(data);
  }
  ASSERT_EQ(truncate((game / "npc.dat").c_str(), records * 2186), 0);
  RunOptions options;
  options.directory = game.path();
  options.terminal = false;
  options.arguments = {"--check"};
  options.limits.push_back({RLIMIT_AS, 256ull * 1024 * 1024});
  const ToolRun check = runTool(tool(), options);
  EXPECT_EQ(check.exitStatus, 65) << check.err;
  EXPECT_EQ(check.err,
            "npcmake: npc.txt holds no NPC block (a line starting with \"#@\"); npc.dat (" +
                std::to_string(records) +
                " NPCs) was left as it was; give --allow-empty to write an empty "
                "npc.dat\n");
  struct stat info {};
  ASSERT_EQ(stat((game / "npc.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, records * 2186);
  EXPECT_LT(info.st_blocks, 64) << "npc.dat is still sparse: nothing was written";
}

// The records wait in the temporary directory when the game directory may not be written: a
// failure of their new file there names that directory, with its own reason.
TEST_F(NpcmakeCheckHost, AFailureInTheTemporaryDirectoryNamesIt) {
  if (isRoot() && access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "no /usr/bin/setpriv to run as user " << otherUser;
  }
  struct Row {
    const char* kind;
    Fault fault;
    int status;
    const char* told;  // behind "npcmake: npc.dat: "
  };
  const Row rows[] = {
      {"write", Fault::noSpace, 101,
       "cannot write a record: TEMP: No space left on device (disk write error)"},
      {"write", Fault::shortCount, 101,
       "cannot write a record: TEMP: the disk is full (short write) (disk write error)"},
      {"fsync", Fault::inputOutput, 160,
       "cannot flush the file to the disk: TEMP: Input/output error (write fault)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.kind) + " " + faultName(row.fault));
    TempDir counts;
    // The ordinary user's run appends its calls to the count file.
    writeFile(counts / "calls", "");
    chmod((counts / "calls").c_str(), 0666);
    std::vector<HostCall> calls;
    std::string temporaryPath;
    for (int pass = 0; pass < 2; ++pass) {
      TempDir game;
      TempDir temporary;
      chmod(temporary.path().c_str(), 0755);
      chmod(game.path().c_str(), 0755);
      layClosedDirectory(game.path());
      makeDirectory(temporary / "open");
      chmod((temporary / "open").c_str(), 01777);
      chmod(game.path().c_str(), 0555);
      RunOptions options;
      options.directory = game.path();
      if (pass == 0) {
        options.environment = countEnvironment(counts / "calls");
      } else {
        // The first call of the kind on the new file in the temporary directory fails.
        const HostCall* chosen = nullptr;
        for (const HostCall& call : calls) {
          if (chosen == nullptr && call.kind == row.kind &&
              call.target.find("/open/.npc.dat.") != std::string::npos) {
            chosen = &call;
          }
        }
        ASSERT_NE(chosen, nullptr);
        options.environment = faultEnvironment(*chosen, row.fault);
      }
      options.environment.push_back("TMPDIR=" + temporary.path() + "/open");
      if (isRoot()) {
        options.arguments = {"--reuid=" + std::to_string(otherUser),
                             "--regid=" + std::to_string(otherGroup), "--clear-groups", tool()};
      }
      const ToolRun made = runTool(isRoot() ? "/usr/bin/setpriv" : tool(), options);
      chmod(game.path().c_str(), 0755);
      if (pass == 0) {
        ASSERT_EQ(made.exitStatus, 0) << made.err;
        calls = readHostCalls(counts / "calls");
        continue;
      }
      std::string told = std::string("npcmake: npc.dat: ") + row.told + "\n";
      told.replace(told.find("TEMP"), 4,
                   "the temporary directory named by TMPDIR (" + temporary.path() + "/open)");
      EXPECT_EQ(made.exitStatus, row.status) << made.err;
      EXPECT_EQ(made.err, told);
      EXPECT_EQ(readFile(game / "npc.dat"), std::string(2186, 'o'));
      EXPECT_EQ(directoryEntries(temporary / "open"), std::vector<std::string>{});
    }
  }
}

}  // namespace
