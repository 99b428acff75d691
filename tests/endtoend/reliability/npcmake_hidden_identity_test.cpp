// What a rename would drop and the run cannot copy stays with npc.dat: an attribute of the
// trusted namespace that root gave the file (the owner who rebuilds it cannot even list it), the
// inode flags chattr sets, and a file mounted on its own (bind mount), which no rename may
// replace. Each row is rebuilt by a real npcmake run, and the file keeps what it had, with the
// new records in it. Rows that need root, or a file system that keeps inode flags, say so and
// are skipped elsewhere.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/endtoend/reliability/other_user.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

const std::string annSource = "#@Ann\r\n0\r\n0\r\nEOF\r\n";

std::string attributeOf(const std::string& path, const char* name) {
  char value[64];
  const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
  return length < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(length));
}

// The inode flags of path, or -1 where its file system keeps none.
long flagsOf(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int flags = 0;
  const int result = ioctl(fd, FS_IOC_GETFLAGS, &flags);
  close(fd);
  return result == 0 ? static_cast<long>(static_cast<unsigned int>(flags)) : -1;
}

bool setFlags(const std::string& path, long flags) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int value = static_cast<int>(flags);
  const int result = ioctl(fd, FS_IOC_SETFLAGS, &value);
  close(fd);
  return result == 0;
}

ino_t inodeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class NpcmakeHiddenIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    chmod(programs_.path().c_str(), 0755);
    copyFile(NPCMAKE_PATH, programs_ / "npcmake");
    chmod((programs_ / "npcmake").c_str(), 0755);
  }
  // A run in game, as the ordinary user when asked and the tests run as root.
  ToolRun run(const std::string& game, bool asOther) const {
    RunOptions options;
    options.directory = game;
    if (asOther && isRoot()) {
      options.arguments = {"--reuid=" + std::to_string(otherUser),
                           "--regid=" + std::to_string(otherGroup), "--clear-groups",
                           programs_ / "npcmake"};
      return runTool("/usr/bin/setpriv", options);
    }
    return runTool(programs_ / "npcmake", options);
  }

 private:
  TempDir programs_;
};

// The records of one NPC "Ann", as the run writes them.
std::string annRecords() {
  std::string record(npcDatRecordSize, '\0');
  record.replace(0, 16, field("Ann", 15));
  return record;
}

TEST_F(NpcmakeHiddenIdentity, ATrustedAttributeOfRootStaysWhenItsOwnerRebuilds) {
  if (!isRoot() || access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "needs root (to set a trusted.* attribute) and setpriv (to run as user "
                 << otherUser << ")";
  }
  TempDir game;
  chmod(game.path().c_str(), 0755);
  ASSERT_EQ(chown(game.path().c_str(), otherUser, otherGroup), 0);
  writeFile(game / "npc.txt", annSource);
  writeFile(game / "npc.dat", "old records");
  ASSERT_EQ(chown((game / "npc.dat").c_str(), otherUser, otherGroup), 0);
  if (setxattr((game / "npc.dat").c_str(), "trusted.note", "root's", 6, 0) != 0) {
    GTEST_SKIP() << "the file system of " << game.path() << " keeps no trusted.* attribute";
  }
  const ino_t before = inodeOf(game / "npc.dat");
  const ToolRun made = run(game.path(), true);
  EXPECT_EQ(made.exitStatus, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_TRUE(readFile(game / "npc.dat") == annRecords());
  EXPECT_EQ(attributeOf(game / "npc.dat", "trusted.note"), "root's");
  EXPECT_EQ(inodeOf(game / "npc.dat"), before) << "the records were copied in place";
  EXPECT_EQ(directoryEntries(game.path()), (std::vector<std::string>{"npc.dat", "npc.txt"}));
}

TEST_F(NpcmakeHiddenIdentity, InodeFlagsStayWithTheFile) {
  TempDir game;
  chmod(game.path().c_str(), 0755);
  writeFile(game / "npc.txt", annSource);
  writeFile(game / "npc.dat", "old records");
  const long plain = flagsOf(game / "npc.dat");
  const long wanted = FS_NODUMP_FL | FS_NOATIME_FL;
  if (plain < 0 || !setFlags(game / "npc.dat", plain | wanted) ||
      (flagsOf(game / "npc.dat") & wanted) != wanted) {
    GTEST_SKIP() << "the file system of " << game.path()
                 << " takes no inode flags d and A (tmpfs takes none)";
  }
  struct Row {
    const char* name;
    bool asOther;
  };
  const Row rows[] = {{"rebuilt by the file's owner, this user", false},
                      {"rebuilt by the ordinary user, its owner", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.asOther && (!isRoot() || access("/usr/bin/setpriv", X_OK) != 0)) {
      std::printf("skipped (needs root and setpriv to run as user %u): %s\n", otherUser, row.name);
      continue;
    }
    if (row.asOther) {
      ASSERT_EQ(chown(game.path().c_str(), otherUser, otherGroup), 0);
      ASSERT_EQ(chown((game / "npc.dat").c_str(), otherUser, otherGroup), 0);
    }
    const ToolRun made = run(game.path(), row.asOther);
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_TRUE(readFile(game / "npc.dat") == annRecords());
    EXPECT_EQ(flagsOf(game / "npc.dat") & wanted, wanted);
    EXPECT_EQ(directoryEntries(game.path()), (std::vector<std::string>{"npc.dat", "npc.txt"}));
  }
}

TEST_F(NpcmakeHiddenIdentity, AFileMountedOnItsOwnIsRebuiltInPlace) {
  if (!isRoot()) GTEST_SKIP() << "needs root to mount";
  TempDir game;
  TempDir elsewhere;
  chmod(game.path().c_str(), 0755);
  writeFile(game / "npc.txt", annSource);
  writeFile(game / "npc.dat", "the file mounted over");
  writeFile(elsewhere / "real.dat", "old records");
  if (mount((elsewhere / "real.dat").c_str(), (game / "npc.dat").c_str(), nullptr, MS_BIND,
            nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount here";
  }
  const ToolRun made = run(game.path(), false);
  const std::string seen = readFile(game / "npc.dat");
  const std::vector<std::string> entries = directoryEntries(game.path());
  ASSERT_EQ(umount((game / "npc.dat").c_str()), 0);
  EXPECT_EQ(made.exitStatus, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_TRUE(seen == annRecords());
  EXPECT_TRUE(readFile(elsewhere / "real.dat") == annRecords()) << "the mounted file took them";
  EXPECT_EQ(readFile(game / "npc.dat"), "the file mounted over");
  EXPECT_EQ(entries, (std::vector<std::string>{"npc.dat", "npc.txt"}));
  EXPECT_EQ(directoryEntries(elsewhere.path()), std::vector<std::string>{"real.dat"});
}

}  // namespace
