// Rebuilds of one npc.dat take turns. Several npcmake runs at once, each in a game directory of
// its own whose npc.dat is a symbolic link to the one file, leave that file holding one run's
// records whole, never a mix of two runs or zeros between: with the file hard-linked (each run
// copies its records in place) and without (each renames its new file over it).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/endtoend/reliability/other_user.h"
#include "tests/support/built_path.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

constexpr int npcCount = 20000;
constexpr int rounds = 3;

// The name of NPC number of run: the run's letter and the number, "C00042".
std::string npcName(char run, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%05d", run, number);
  return name;
}

std::string raceText(char run) {
  std::string text;
  text.reserve(static_cast<std::size_t>(npcCount) * 16);
  for (int i = 0; i < npcCount; ++i) text += "#@" + npcName(run, i) + "\r\n0\r\n0\r\n";
  return text + "EOF\r\n";
}

pid_t startNpcmake(const std::string& directory, const std::string& log, bool asOther = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string tool = NPCMAKE_PATH;
  std::string program = asOther ? std::string("/usr/bin/setpriv") : tool;
  std::vector<std::string> arguments{program};
  if (asOther) {
    arguments.push_back("--reuid=" + std::to_string(otherUser));
    arguments.push_back("--regid=" + std::to_string(otherGroup));
    arguments.push_back("--clear-groups");
    arguments.push_back(tool);
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// Which run's records the file holds, or a description of the mix.
std::string whoseRecords(const std::string& bytes) {
  if (bytes.size() != static_cast<std::size_t>(npcCount) * npcDatRecordSize) {
    return "a file of " + std::to_string(bytes.size()) + " bytes";
  }
  const char run = bytes[1];
  for (int i = 0; i < npcCount; ++i) {
    const std::string name = npcName(run, i);
    const std::string stored = bytes.substr(static_cast<std::size_t>(i) * npcDatRecordSize, 16);
    if (stored != field(name, 15)) {
      return "record " + std::to_string(i) + " of run " + run + " followed by " +
             (stored[0] == 0 ? std::string("an empty record") : stored.substr(1, 6));
    }
  }
  return std::string("the records of run ") + run;
}

struct RaceCase {
  const char* label;
  int runs;
  bool linked;  // a second link makes every run copy in place
  // Every other run is the ordinary user's, the owner of npc.dat, who copies in place (trusted
  // attributes it cannot see), while root's runs rename over the file meanwhile.
  bool mixed = false;
};

void PrintTo(const RaceCase& race, std::ostream* out) {
  *out << race.label;
}

class RebuildRace : public testing::TestWithParam<RaceCase> {};

TEST_P(RebuildRace, OneRunsRecordsWhole) {
  const RaceCase& race = GetParam();
  if (race.mixed && (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)) {
    GTEST_SKIP() << "needs root and setpriv to run every other npcmake as user " << otherUser;
  }
  TempDir dir;
  makeDirectory(dir / "data");
  if (race.mixed) {
    chmod(dir.path().c_str(), 0755);
    ASSERT_EQ(chown((dir / "data").c_str(), otherUser, otherGroup), 0);
  }
  std::vector<std::string> texts;
  for (int r = 0; r < race.runs; ++r) {
    const std::string game = dir / ("game" + std::to_string(r));
    makeDirectory(game);
    texts.push_back(raceText(static_cast<char>('A' + r)));
    writeFile(game + "/npc.txt", texts.back());
    ASSERT_EQ(symlink("../data/npc.dat", (game + "/npc.dat").c_str()), 0);
  }
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    writeFile(dir / "data/npc.dat", std::string(npcDatRecordSize, 'x'));
    if (race.mixed) {
      ASSERT_EQ(chown((dir / "data/npc.dat").c_str(), otherUser, otherGroup), 0);
    }
    unlink((dir / "data/npc.link").c_str());
    if (race.linked) {
      ASSERT_EQ(link((dir / "data/npc.dat").c_str(), (dir / "data/npc.link").c_str()), 0);
    }
    std::vector<pid_t> started;
    for (int r = 0; r < race.runs; ++r) {
      const std::string game = dir / ("game" + std::to_string(r));
      started.push_back(startNpcmake(game, game + "/log", race.mixed && r % 2 == 1));
      ASSERT_GT(started.back(), 0);
    }
    for (int r = 0; r < race.runs; ++r) {
      int status = 0;
      ASSERT_EQ(waitpid(started[static_cast<std::size_t>(r)], &status, 0),
                started[static_cast<std::size_t>(r)]);
      const std::string log = readFile(dir / ("game" + std::to_string(r) + "/log"));
      ASSERT_TRUE(WIFEXITED(status)) << log;
      EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    }
    const std::string bytes = readFile(dir / "data/npc.dat");
    const std::string whose = whoseRecords(bytes);
    EXPECT_EQ(whose.rfind("the records of run ", 0), 0u) << whose;
    struct stat info {};
    ASSERT_EQ(stat((dir / "data/npc.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, race.linked ? 2u : 1u);
    // Nothing of a run is left beside the file.
    const std::vector<std::string> expected = race.linked
                                                  ? std::vector<std::string>{"npc.dat", "npc.link"}
                                                  : std::vector<std::string>{"npc.dat"};
    EXPECT_EQ(directoryEntries(dir / "data"), expected);
  }
}

const RaceCase raceCases[] = {
    {"TwoInPlace", 2, true},
    {"EightInPlace", 8, true},
    {"TwoRenamed", 2, false},
    {"EightRenamed", 8, false},
    {"EightInPlaceAndRenamed", 8, false, true},
};

INSTANTIATE_TEST_SUITE_P(Runs, RebuildRace, testing::ValuesIn(raceCases),
                         [](const testing::TestParamInfo<RaceCase>& info) {
                           return std::string(info.param.label);
                         });

// A run that finds the file locked by another says so after about a second, and goes on once
// the lock is let go; the lock is the file's, taken through a link to it.
TEST(RebuildLock, WaitsAndSaysSo) {
  TempDir dir;
  makeDirectory(dir / "data");
  makeDirectory(dir / "game");
  writeFile(dir / "data/npc.dat", std::string(npcDatRecordSize, 'x'));
  writeFile(dir / "game/npc.txt", "#@Anna\r\n0\r\n0\r\nEOF\r\n");
  ASSERT_EQ(symlink("../data/npc.dat", (dir / "game/npc.dat").c_str()), 0);
  const int held = open((dir / "data/npc.dat").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const pid_t run = startNpcmake(dir / "game", dir / "game/log");
  ASSERT_GT(run, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1800));
  // Still waiting: the file holds its old byte, and the line is there.
  EXPECT_EQ(readFile(dir / "data/npc.dat"), std::string(npcDatRecordSize, 'x'));
  EXPECT_NE(readFile(dir / "game/log")
                .find("npcmake: waiting for another run to finish with "
                      "npc.dat\n"),
            std::string::npos)
      << readFile(dir / "game/log");
  close(held);
  int status = 0;
  ASSERT_EQ(waitpid(run, &status, 0), run);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(dir / "game/log");
  EXPECT_EQ(readFile(dir / "data/npc.dat").substr(0, 16), field("Anna", 15));
}

}  // namespace
