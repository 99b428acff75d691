// A rebuilt npc.dat stays the file its users know: the same owner and group, permission bits,
// access control list and extended attributes, and the same file for every link to it. Each
// case is run on a plain npc.dat, which the new file replaces by a rename, and on one with a
// second link, which is rewritten in place; a case that can only be done in place (another
// user's file, a directory the user may not write) says so. A failure while the records are
// copied in place puts the old bytes back, or keeps them in a named file where even that fails,
// and no stop cuts the copy short.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_number.h"
#include "tests/endtoend/reliability/other_user.h"
#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/fatal_message.h"
#include "tests/support/npc_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

const char* const aclName = "system.posix_acl_access";

// An access control list in the form the kernel keeps it: the owner rw, user 65534 rw, the
// owning group nothing, the mask rw, others nothing (as "chmod 600; setfacl -m u:65534:rw"
// leaves it, a mode of 0660).
std::string aclOwnerAndOneUser() {
  struct Entry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id;
  };
  const Entry entries[] = {{0x01, 6, 0xFFFFFFFFu},
                           {0x02, 6, otherUser},
                           {0x04, 0, 0xFFFFFFFFu},
                           {0x10, 6, 0xFFFFFFFFu},
                           {0x20, 0, 0xFFFFFFFFu}};
  std::string bytes;
  auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const Entry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return bytes;
}

std::string attribute(const std::string& path, const char* name) {
  char value[256];
  ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
  return length < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(length));
}

// What a user of npc.dat knows it by.
struct Identity {
  ino_t inode = 0;
  nlink_t links = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  std::string acl;
  std::string note;  // the user.note attribute
};

Identity identityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Identity{};
  return Identity{info.st_ino,
                  info.st_nlink,
                  info.st_uid,
                  info.st_gid,
                  info.st_mode & 07777,
                  attribute(path, aclName),
                  attribute(path, "user.note")};
}

// Whether the file system of the temporary directory keeps an access control list and user.*
// attributes (tmpfs, for one, may keep neither).
bool attributesKept(const TempDir& dir) {
  const std::string probe = dir / "probe";
  writeFile(probe, "");
  const std::string acl = aclOwnerAndOneUser();
  bool kept = setxattr(probe.c_str(), "user.note", "x", 1, 0) == 0 &&
              setxattr(probe.c_str(), aclName, acl.data(), acl.size(), 0) == 0;
  unlink(probe.c_str());
  return kept;
}

// Who makes the run: root (this user, when the tests do not run as root), or the ordinary user.
enum class Runner { root, otherUser };

// One run of npcmake in directory, as root or as the ordinary user (as this user when the
// tests do not run as root), its temporary directory temporary.
ToolRun runNpcmakeAs(const std::string& tool, const std::string& directory, Runner runner,
                     const std::string& temporary, std::vector<std::string> environment = {}) {
  RunOptions options;
  options.directory = directory;
  options.environment = std::move(environment);
  options.environment.push_back("TMPDIR=" + temporary);
  if (runner == Runner::otherUser && isRoot()) {
    options.arguments = {"--reuid=" + std::to_string(otherUser),
                         "--regid=" + std::to_string(otherGroup), "--clear-groups", tool};
    return runTool("/usr/bin/setpriv", options);
  }
  return runTool(tool, options);
}

// The tool, placed where every user may run it.
class NpcmakeIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    umask(022);
    chmod(programDir.path().c_str(), 0755);
    copyFile(NPCMAKE_PATH, tool);
    TempDir plain;
    writeFile(plain / "npc.txt", text);
    RunOptions options;
    options.directory = plain.path();
    ToolRun run = runTool(tool, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    expected = readFile(plain / "npc.dat");
    ASSERT_EQ(expected.size(), 3 * 2186u);
  }

  // The game of the copy-in-place cases: the text, and old as npc.dat with a second link
  // npc.lnk, so that npc.dat is rebuilt in place.
  void layLinkedGame(const TempDir& dir, const std::string& old) {
    writeFile(dir / "npc.txt", text);
    writeFile(dir / "npc.dat", old);
    ASSERT_EQ(link((dir / "npc.dat").c_str(), (dir / "npc.lnk").c_str()), 0);
  }

  // The host calls of a clean run on that game, counted.
  std::vector<HostCall> linkedGameCalls(const std::string& old);

  TempDir programDir;
  const std::string tool = programDir / "npcmake";
  const std::string text = npcText(3);
  std::string expected;
};

enum class Way { rename, inPlace };

const char* wayName(Way way) {
  return way == Way::rename ? "renamed over npc.dat" : "copied over npc.dat in place";
}

struct IdentityRow {
  const char* name;
  bool needsRoot;  // to lay the files (another user's file) or to run as root
  Runner runner;
  mode_t directoryMode;
  bool directoryOthers;  // the directory belongs to the ordinary user
  bool fileOthers;       // npc.dat belongs to the ordinary user (else to root)
  mode_t fileMode;
  bool attributes;  // npc.dat has an access control list and a user.note attribute
  bool renameKept;  // without a second link, the new file can take npc.dat's place
  int fchmodErrno;  // the new file's fchmod fails with this errno (0: it does not)
};

TEST_F(NpcmakeIdentity, TheRebuiltFileKeepsWhatItsUsersKnowItBy) {
  const IdentityRow rows[] = {
      {"another user's file, run by root", true, Runner::root, 0755, false, true, 0664, false, true,
       0},
      {"an access control list and a user attribute, run by the owner", false, Runner::root, 0755,
       false, false, 0600, true, true, 0},
      {"the user's own file in the user's directory", false, Runner::otherUser, 0755, true, true,
       0640, false, true, 0},
      {"another user's file in a directory all may write", true, Runner::otherUser, 0777, false,
       false, 0666, false, false, 0},
      {"another user's file in a sticky directory all may write", true, Runner::otherUser, 01777,
       false, false, 0666, false, false, 0},
      {"the user's file in a directory the user may not write", false, Runner::otherUser, 0555,
       true, true, 0644, false, false, 0},
      // A file system that has no permission calls (FAT through FUSE): the new file keeps its
      // name's mode where that is npc.dat's, else the records are copied in place.
      {"fchmod not supported (ENOSYS), the new file's mode npc.dat's", false, Runner::root, 0755,
       false, false, 0644, false, true, ENOSYS},
      {"fchmod not supported (ENOSYS), another mode", false, Runner::root, 0755, false, false, 0640,
       false, false, ENOSYS},
      {"fchmod refused (EPERM), the new file's mode npc.dat's", false, Runner::root, 0755, false,
       false, 0644, false, true, EPERM},
      {"fchmod refused (EPERM), another mode", false, Runner::root, 0755, false, false, 0604, false,
       false, EPERM},
  };
  for (const IdentityRow& row : rows) {
    for (bool secondLink : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (secondLink ? ", with a second link" : ""));
      if (row.needsRoot && !isRoot()) {
        std::printf("skipped (needs root to lay another user's file): %s\n", row.name);
        continue;
      }
      if (row.fchmodErrno != 0 && secondLink) continue;  // no fchmod: npc.dat stays itself
      if (row.runner == Runner::otherUser && isRoot() && access("/usr/bin/setpriv", X_OK) != 0) {
        std::printf("skipped (no /usr/bin/setpriv to run as user %u): %s\n", otherUser, row.name);
        continue;
      }
      TempDir dir;
      TempDir temporary;
      chmod(temporary.path().c_str(), 01777);
      const bool asOther = row.runner == Runner::otherUser && isRoot();
      if (row.attributes && !attributesKept(dir)) {
        std::printf(
            "skipped: the file system of %s keeps no access control list or user.* "
            "attribute (tmpfs?): %s\n",
            dir.path().c_str(), row.name);
        continue;
      }
      writeFile(dir / "npc.txt", text);
      writeFile(dir / "npc.dat", "old records");
      if (secondLink) {
        ASSERT_EQ(link((dir / "npc.dat").c_str(), (dir / "npc.lnk").c_str()), 0);
      }
      if (isRoot() && row.fileOthers && (asOther || row.runner == Runner::root)) {
        ASSERT_EQ(chown((dir / "npc.dat").c_str(), otherUser, otherGroup), 0);
      }
      ASSERT_EQ(chmod((dir / "npc.dat").c_str(), row.fileMode), 0);
      if (row.attributes) {
        const std::string acl = aclOwnerAndOneUser();
        ASSERT_EQ(setxattr((dir / "npc.dat").c_str(), aclName, acl.data(), acl.size(), 0), 0);
        ASSERT_EQ(setxattr((dir / "npc.dat").c_str(), "user.note", "kept", 4, 0), 0);
      }
      if (asOther && row.directoryOthers) {
        ASSERT_EQ(chown(dir.path().c_str(), otherUser, otherGroup), 0);
      }
      const Identity before = identityOf(dir / "npc.dat");
      const std::vector<std::string> entries = directoryEntries(dir.path());
      ASSERT_EQ(chmod(dir.path().c_str(), row.directoryMode), 0);

      std::vector<std::string> environment;
      if (row.fchmodErrno != 0) {
        environment = countEnvironment(temporary.path() + "-calls");
        environment.push_back("FAULT_KIND=fchmod");
        environment.push_back("FAULT_NTH=1");
        environment.push_back("FAULT_ERRNO=" + std::to_string(row.fchmodErrno));
      }
      ToolRun run = runNpcmakeAs(tool, dir.path(), row.runner, temporary.path(), environment);
      chmod(dir.path().c_str(), 0755);
      if (row.fchmodErrno != 0) unlink((temporary.path() + "-calls").c_str());

      EXPECT_EQ(run.exitStatus, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(readFile(dir / "npc.dat") == expected) << shown(readFile(dir / "npc.dat"));
      const Identity after = identityOf(dir / "npc.dat");
      // A user who is not root cannot see the trusted.* attributes root may have given the
      // file, which only the copy in place keeps.
      const bool hiddenAttributes = row.runner == Runner::otherUser || !isRoot();
      const Way expectedWay =
          row.renameKept && !secondLink && !hiddenAttributes ? Way::rename : Way::inPlace;
      const Way way = after.inode == before.inode ? Way::inPlace : Way::rename;
      EXPECT_EQ(wayName(way), wayName(expectedWay));
      EXPECT_EQ(after.links, before.links);
      EXPECT_EQ(after.owner, before.owner);
      EXPECT_EQ(after.group, before.group);
      EXPECT_EQ(after.mode, before.mode) << std::oct << after.mode << " " << before.mode;
      EXPECT_EQ(after.acl, before.acl);
      EXPECT_EQ(after.note, before.note);
      if (secondLink) {
        EXPECT_TRUE(readFile(dir / "npc.lnk") == expected) << shown(readFile(dir / "npc.lnk"));
      }
      EXPECT_EQ(directoryEntries(dir.path()), entries);
      EXPECT_EQ(directoryEntries(temporary.path()), std::vector<std::string>{});
    }
  }
}

// The first call of kind whose file ends with tail, in a run that counted its calls.
unsigned long firstCall(const std::vector<HostCall>& calls, const std::string& kind,
                        const std::string& tail) {
  for (const HostCall& call : calls) {
    if (call.kind == kind && call.target.size() >= tail.size() &&
        call.target.compare(call.target.size() - tail.size(), tail.size(), tail) == 0) {
      return call.nth;
    }
  }
  return 0;
}

std::vector<HostCall> NpcmakeIdentity::linkedGameCalls(const std::string& old) {
  TempDir dir;
  TempDir counts;
  layLinkedGame(dir, old);
  ToolRun run = runNpcmakeAs(tool, dir.path(), Runner::root, counts.path(),
                             countEnvironment(counts / "calls"));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return run.exitStatus == 0 ? readHostCalls(counts / "calls") : std::vector<HostCall>{};
}

// A failure while the records are copied over npc.dat in place: the copy of the old bytes made
// first is put back and removed; where putting it back fails too, it is kept and named.
TEST_F(NpcmakeIdentity, AFailedCopyInPlacePutsTheOldRecordsBack) {
  const std::string old = std::string(5000, 'o');
  struct Case {
    const char* name;
    const char* kind;     // the call on npc.dat that fails (ENOSPC), its first in the copy
    bool restoreFails;    // the same kind of call fails again while the old bytes go back
    const char* outcome;  // what the diagnostic says of npc.dat
  };
  const Case cases[] = {
      {"a record write", "write", false, "; the file holds its old records"},
      {"the cut to the new size", "ftruncate", false, "; the file holds its old records"},
      {"the cut to the new size, and again to the old size", "ftruncate", true,
       "; the file holds part of the new records, and its old records are kept in "},
  };
  const std::vector<HostCall> calls = linkedGameCalls(old);
  ASSERT_FALSE(calls.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TempDir temporary;
    layLinkedGame(dir, old);
    const unsigned long nth = firstCall(calls, c.kind, "/npc.dat");
    ASSERT_NE(nth, 0u);
    std::vector<std::string> environment = countEnvironment(temporary / "calls");
    environment.push_back(std::string("FAULT_KIND=") + c.kind);
    environment.push_back("FAULT_NTH=" + std::to_string(nth));
    environment.push_back("FAULT_ERRNO=" + std::to_string(ENOSPC));
    if (c.restoreFails) {
      environment.push_back(std::string("FAULT_KIND2=") + c.kind);
      environment.push_back("FAULT_NTH2=" + std::to_string(nth + 1));
    }
    ToolRun run = runNpcmakeAs(tool, dir.path(), Runner::root, temporary.path(), environment);
    EXPECT_EQ(run.exitStatus, 101);
    EXPECT_TRUE(isFatalMessage(run.out, 101)) << run.out;
    const std::string head =
        "npcmake: npc.dat: cannot copy the new records over the file: No space left on device";
    const std::string tail = std::string(" (") + errorMeaning(101) + ")\n";
    std::vector<std::string> left = directoryEntries(dir.path());
    if (!c.restoreFails) {
      EXPECT_EQ(run.err, head + c.outcome + tail);
      EXPECT_TRUE(readFile(dir / "npc.dat") == old) << shown(readFile(dir / "npc.dat"));
      EXPECT_EQ(left, (std::vector<std::string>{"npc.dat", "npc.lnk", "npc.txt"}));
      continue;
    }
    // The kept copy is the one file left beside them, named in the diagnostic.
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[0].rfind(".npc.dat.", 0), 0u) << left[0];
    EXPECT_EQ(run.err, head + c.outcome + left[0] + tail);
    EXPECT_TRUE(readFile(dir / left[0]) == old);
    EXPECT_TRUE(readFile(dir / "npc.dat") != old);
  }
}

// Every stop is held off while the records are copied in place: a signal that comes during the
// copy ends the run once it is done, and the stop line says that npc.dat holds the new records.
TEST_F(NpcmakeIdentity, ACopyInPlaceIsNeverCutShortByASignal) {
  const std::string old = std::string(5000, 'o');
  struct Point {
    const char* name;
    const char* kind;
    const char* tail;  // of the file the call is on
  };
  const Point points[] = {{"the copy of the old bytes", "write", ".old"},
                          {"the first record write over npc.dat", "write", "/npc.dat"},
                          {"the cut of npc.dat to its new size", "ftruncate", "/npc.dat"}};
  const std::vector<HostCall> calls = linkedGameCalls(old);
  ASSERT_FALSE(calls.empty());
  for (const Point& point : points) {
    SCOPED_TRACE(point.name);
    TempDir dir;
    TempDir temporary;
    layLinkedGame(dir, old);
    HostCall call;
    call.kind = point.kind;
    call.nth = firstCall(calls, point.kind, point.tail);
    ASSERT_NE(call.nth, 0u);
    ToolRun run = runNpcmakeAs(tool, dir.path(), Runner::root, temporary.path(),
                               signalEnvironment(call, SIGTERM));
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.err, "npcmake: the run was stopped by SIGTERM; npc.dat holds the new records\n");
    EXPECT_TRUE(readFile(dir / "npc.dat") == expected) << shown(readFile(dir / "npc.dat"));
    EXPECT_EQ(directoryEntries(dir.path()),
              (std::vector<std::string>{"npc.dat", "npc.lnk", "npc.txt"}));
  }
}

// A new file is locked for as long as its run lives; the next run removes the new files no
// run holds (a killed run's) and leaves every other one alone.
TEST_F(NpcmakeIdentity, NewFilesOfEndedRunsAreRemoved) {
  TempDir dir;
  TempDir counts;
  writeFile(dir / "npc.txt", text);
  writeFile(dir / "npc.dat", "old");
  // Names beside the one a run leaves: the tag of six lower-case letters and digits only, the
  // ".new" ending only, npc.dat's name only.
  const std::vector<std::string> strangers{".npc.dat.abc12.new",  ".npc.dat.abc1234.new",
                                           ".npc.dat.ABC123.new", ".npc.dat.abc123.old",
                                           ".npc.dat.abc12_.new", ".wep.dat.abc123.new",
                                           "npc.dat.abc123.new",  ".npc.dat.abc123.newer"};
  for (const std::string& name : strangers) writeFile(dir / name, "x");
  writeFile(dir / ".npc.dat.zz9zz9.new", "left by a power cut");

  auto newFiles = [&] {
    std::vector<std::string> found;
    for (const std::string& name : directoryEntries(dir.path())) {
      bool stranger = false;
      for (const std::string& s : strangers) stranger = stranger || s == name;
      if (!stranger && name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0) {
        found.push_back(name);
      }
    }
    return found;
  };

  // A live run, stopped right after it flushed its new file, holds it. It removed the file of
  // the power cut.
  const std::vector<std::string> preload = countEnvironment(counts / "live");
  pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (const std::string& entry : preload) putenv(const_cast<char*>(entry.c_str()));
    putenv(const_cast<char*>("FAULT_KIND=fsync"));
    putenv(const_cast<char*>("FAULT_NTH=1"));
    putenv(const_cast<char*>("FAULT_SIGNAL=19"));  // SIGSTOP
    execl(tool.c_str(), tool.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(live, &status, WUNTRACED), live);
  ASSERT_TRUE(WIFSTOPPED(status));
  const std::vector<std::string> liveFiles = newFiles();
  ASSERT_EQ(liveFiles.size(), 1u) << "the live run's new file, and no other";
  const std::string liveFile = liveFiles[0];
  EXPECT_TRUE(readFile(dir / liveFile) == expected) << liveFile;

  // A run killed at the same point leaves its new file behind.
  std::vector<std::string> killed = countEnvironment(counts / "calls");
  killed.insert(killed.end(), {"FAULT_KIND=fsync", "FAULT_NTH=1", "FAULT_SIGNAL=9"});
  ToolRun run = runNpcmakeAs(tool, dir.path(), Runner::root, counts.path(), killed);
  ASSERT_EQ(run.signal, SIGKILL);
  EXPECT_EQ(newFiles().size(), 2u) << "the live run's and the killed run's";

  run = runNpcmakeAs(tool, dir.path(), Runner::root, counts.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(newFiles(), std::vector<std::string>{liveFile});
  EXPECT_TRUE(readFile(dir / liveFile) == expected) << liveFile;
  for (const std::string& name : strangers) EXPECT_TRUE(fileExists(dir / name)) << name;

  kill(live, SIGCONT);
  ASSERT_EQ(waitpid(live, &status, 0), live);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(readFile(dir / "npc.dat") == expected) << shown(readFile(dir / "npc.dat"));
  EXPECT_FALSE(fileExists(dir / liveFile));
}

}  // namespace
