// What a run that could not finish leaves beside the file it rebuilds, and what the next run
// makes of it: a run killed in the middle of a copy in place (the file has a second link) leaves
// the file half rewritten and a whole copy of its old bytes under a hidden name; the next run
// puts those bytes back before it goes on, and names the copy. A new file that no running tool
// holds is removed and named, one warning line each; files of other names stay.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/new_file_names.h"
#include "tests/endtoend/reliability/sweep.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

std::string townText(int count, const std::string& tag) {
  std::string text = "A town\r\n";
  for (int n = 0; n < count; ++n) {
    const std::string id = std::to_string(n);
    text += "#@" + tag + " " + id + "\r\n1\r\nEh?\r\n1\r\njob\r\n1\r\nI am " + id + ".\r\n";
  }
  return text + "EOF\r\n";
}

std::vector<std::string> entries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return names;
  while (struct dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// The one entry of directory that is a hidden file of base ending in ending ("new" or "old").
std::string hiddenFile(const std::string& directory, const std::string& base, bool old) {
  std::string found;
  for (const std::string& name : entries(directory)) {
    if (old ? isOldFileOf(name, base) : isNewFileOf(name, base)) {
      if (!found.empty()) return "several: " + found + ", " + name;
      found = name;
    }
  }
  return found;
}

// A run that rebuilds a file by a copy in place.
struct Rebuild {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  const char* target;  // the file rebuilt
};

std::string programOf(const Rebuild& rebuild) {
  return std::string(rebuild.program) == "npcmake" ? NPCMAKE_PATH : NPCDUMP_PATH;
}

// npc.txt, npc.dat beside it for a dump, and the file rebuilt holding oldBytes, with a second
// link.
void stage(const TempDir& dir, const Rebuild& rebuild, const std::string& oldBytes) {
  writeFile(dir / "npc.txt", townText(35, "New"));
  if (std::string(rebuild.program) == "npcdump") {
    RunOptions make = optionsIn(dir.path());
    ASSERT_EQ(runTool(NPCMAKE_PATH, make).exitStatus, 0);
  }
  writeFile(dir / rebuild.target, oldBytes);
  ASSERT_EQ(link((dir / rebuild.target).c_str(), (dir / "second-link").c_str()), 0);
}

}  // namespace

// Killed right behind the first write of the new bytes over the file (of two or more), then run
// again: the file holds its old bytes again before the second run starts its own work, which
// ends as a run with no earlier one would, the second link keeping its sharing of the file.
TEST(LeftOverFiles, ARunKilledInTheMiddleOfACopyInPlaceIsPutRightByTheNextRun) {
  const Rebuild rebuilds[] = {
      {"npcmake", "npcmake", {}, "npc.dat"},
      {"npcdump -o", "npcdump", {"-o", "npc.txt", "npc.dat"}, "npc.txt"},
  };
  for (const Rebuild& rebuild : rebuilds) {
    SCOPED_TRACE(rebuild.name);
    const bool make = std::string(rebuild.program) == "npcmake";
    const std::string oldBytes =
        make ? std::string(40 * npcDatRecordSize, 'o') : std::string(100 * 1024 - 2, 'o') + "\r\n";
    // A run to the end, counted: the first write into the file itself, and what it leaves.
    HostCall firstWrite;
    std::string cleanBytes;
    {
      TempDir dir;
      TempDir counts;
      stage(dir, rebuild, oldBytes);
      RunOptions options = optionsIn(dir.path());
      options.arguments = rebuild.arguments;
      options.environment = countEnvironment(counts / "calls");
      ToolRun run = runTool(programOf(rebuild), options);
      ASSERT_EQ(run.exitStatus, 0) << run.err;
      cleanBytes = readFile(dir / rebuild.target);
      for (const HostCall& call : readHostCalls(counts / "calls")) {
        if (call.kind == "write" && call.target == dir / rebuild.target) {
          firstWrite = call;
          break;
        }
      }
      ASSERT_FALSE(firstWrite.kind.empty()) << "no write into " << rebuild.target;
    }
    ASSERT_NE(cleanBytes, oldBytes);
    // The killed run: the file half rewritten, its old bytes whole in a hidden copy.
    TempDir dir;
    stage(dir, rebuild, oldBytes);
    RunOptions options = optionsIn(dir.path());
    options.arguments = rebuild.arguments;
    options.environment = signalEnvironment(firstWrite, SIGKILL);
    ToolRun killed = runTool(programOf(rebuild), options);
    ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
    const std::string half = readFile(dir / rebuild.target);
    EXPECT_NE(half, oldBytes);
    EXPECT_NE(half, cleanBytes);
    const std::string keptOld = hiddenFile(dir.path(), rebuild.target, true);
    const std::string leftNew = hiddenFile(dir.path(), rebuild.target, false);
    ASSERT_FALSE(keptOld.empty());
    ASSERT_FALSE(leftNew.empty());
    EXPECT_EQ(keptOld.find("several"), std::string::npos) << keptOld;
    EXPECT_EQ(readFile(dir / keptOld), oldBytes);
    // The next run.
    RunOptions again = optionsIn(dir.path());
    again.arguments = rebuild.arguments;
    ToolRun next = runTool(programOf(rebuild), again);
    EXPECT_EQ(next.exitStatus, 0) << next.err;
    const std::string tool = rebuild.program;
    EXPECT_NE(next.err.find(tool + ": warning: " + rebuild.target +
                            " was being rewritten by a run that could not finish: its old "
                            "records were put back from " +
                            keptOld + ", which that run left\n"),
              std::string::npos)
        << next.err;
    EXPECT_NE(next.err.find(tool + ": warning: removed " + leftNew +
                            ", the new file of a run that could not finish, left beside " +
                            rebuild.target + "\n"),
              std::string::npos)
        << next.err;
    EXPECT_EQ(readFile(dir / rebuild.target), cleanBytes);
    EXPECT_EQ(readFile(dir / "second-link"), cleanBytes);
    std::vector<std::string> expected = {"npc.dat", "npc.txt", "second-link"};
    if (make) {
      EXPECT_EQ(entries(dir.path()), expected);
    } else {
      // The dump keeps the old text, put back, as its backup.
      expected.insert(expected.begin() + 2, "npc.txt~");
      EXPECT_EQ(entries(dir.path()), expected);
      EXPECT_EQ(readFile(dir / "npc.txt~"), oldBytes);
    }
  }
}

// What stands beside npc.dat when npcmake starts, and what the run makes of it.
TEST(LeftOverFiles, TheNextNpcmakeNamesWhatItPutsBackOrRemoves) {
  struct Case {
    const char* name;
    std::vector<std::string> left;  // hidden files beside npc.dat, oldest first
    bool dataThere;                 // npc.dat is there, with a second link
    int npcs;                       // in npc.txt
    int status;
    std::vector<std::string> warnings;
    bool oldRecordsAfter;  // npc.dat holds the records of the newest file left
    std::vector<std::string> entriesAfter;
    mode_t oldMode = 0600;  // of the copies of old records: whole; 0400 while being made
  };
  const Case cases[] = {
      {"one new file",
       {".npc.dat.abc123.new"},
       true,
       1,
       0,
       {"npcmake: warning: removed .npc.dat.abc123.new, the new file of a run that could not "
        "finish, left beside npc.dat\n"},
       false,
       {"npc.dat", "npc.txt", "second-link"}},
      {"two new files, each named",
       {".npc.dat.abc123.new", ".npc.dat.zz9999.new"},
       true,
       1,
       0,
       {"npcmake: warning: removed .npc.dat.abc123.new, the new file of a run that could not "
        "finish, left beside npc.dat\n",
        "npcmake: warning: removed .npc.dat.zz9999.new, the new file of a run that could not "
        "finish, left beside npc.dat\n"},
       false,
       {"npc.dat", "npc.txt", "second-link"}},
      {"names the host does not make stay",
       {".npc.dat.abc12.new", ".npc.dat.ABC123.new", ".npc.dat.abc123.tmp", ".other.abc123.old"},
       true,
       1,
       0,
       {},
       false,
       {".npc.dat.ABC123.new", ".npc.dat.abc12.new", ".npc.dat.abc123.tmp", ".other.abc123.old",
        "npc.dat", "npc.txt", "second-link"}},
      {"an old copy beside a half rewritten npc.dat, a text without an NPC block",
       {".npc.dat.abc123.old"},
       true,
       0,
       65,
       {"npcmake: warning: npc.dat was being rewritten by a run that could not finish: its old "
        "records were put back from .npc.dat.abc123.old, which that run left\n"},
       true,
       {"npc.dat", "npc.txt", "second-link"}},
      {"two old copies: the newer goes back, the older is removed",
       {".npc.dat.aaaaaa.old", ".npc.dat.bbbbbb.old"},
       true,
       0,
       65,
       {"npcmake: warning: npc.dat was being rewritten by a run that could not finish: its old "
        "records were put back from .npc.dat.bbbbbb.old, which that run left\n",
        "npcmake: warning: removed .npc.dat.aaaaaa.old, a copy of old records that a run which "
        "could not finish left beside npc.dat\n"},
       true,
       {"npc.dat", "npc.txt", "second-link"}},
      {"a copy still being made beside npc.dat, which its run had not touched yet",
       {".npc.dat.abc123.old"},
       true,
       1,
       0,
       {"npcmake: warning: removed .npc.dat.abc123.old, a copy of old records that a run which "
        "could not finish left beside npc.dat\n"},
       false,
       {"npc.dat", "npc.txt", "second-link"},
       0400},
      {"a copy of a mode the host does not give stays",
       {".npc.dat.abc123.old"},
       true,
       0,
       65,
       {},
       false,
       {".npc.dat.abc123.old", "npc.dat", "npc.txt", "second-link"},
       0644},
      {"an old copy, npc.dat missing, a text without an NPC block",
       {".npc.dat.abc123.old"},
       false,
       0,
       65,
       {"npcmake: warning: npc.dat was missing: its old records were put back from "
        ".npc.dat.abc123.old, which a run that could not finish left\n"},
       true,
       {"npc.dat", "npc.txt"}},
      {"an old copy, npc.dat missing, an NPC",
       {".npc.dat.abc123.old"},
       false,
       1,
       0,
       {"npcmake: warning: npc.dat was missing: its old records were put back from "
        ".npc.dat.abc123.old, which a run that could not finish left\n"},
       false,
       {"npc.dat", "npc.txt"}},
  };
  const std::string newest(4 * npcDatRecordSize, 'o');
  const std::string older(3 * npcDatRecordSize, 'p');
  const std::string half(6 * npcDatRecordSize, 'h');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "npc.txt", townText(c.npcs, "Folk"));
    if (c.dataThere) {
      writeFile(dir / "npc.dat", half);
      ASSERT_EQ(link((dir / "npc.dat").c_str(), (dir / "second-link").c_str()), 0);
    }
    for (std::size_t i = 0; i < c.left.size(); ++i) {
      writeFile(dir / c.left[i], i + 1 == c.left.size() ? newest : older);
      if (isOldFileOf(c.left[i], "npc.dat")) {
        ASSERT_EQ(chmod((dir / c.left[i]).c_str(), c.oldMode), 0);
      }
      // Written a minute earlier for each one behind it.
      struct timespec times[2] = {};
      clock_gettime(CLOCK_REALTIME, &times[0]);
      times[0].tv_sec -= 60 * static_cast<time_t>(c.left.size() - i);
      times[1] = times[0];
      ASSERT_EQ(utimensat(AT_FDCWD, (dir / c.left[i]).c_str(), times, 0), 0);
    }
    RunOptions options = optionsIn(dir.path());
    ToolRun run = runTool(NPCMAKE_PATH, options);
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    std::size_t warnings = 0;
    for (std::size_t at = run.err.find(": warning: "); at != std::string::npos;
         at = run.err.find(": warning: ", at + 1)) {
      if (run.err.compare(at, 30, ": warning: npc.dat holds no NPC") != 0) ++warnings;
    }
    for (const std::string& warning : c.warnings) {
      EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
    }
    EXPECT_EQ(warnings, c.warnings.size()) << run.err;
    if (c.oldRecordsAfter) {
      EXPECT_EQ(readFile(dir / "npc.dat"), newest);
    } else if (c.status == 65) {
      EXPECT_EQ(readFile(dir / "npc.dat"), half);
    } else {
      EXPECT_EQ(readFile(dir / "npc.dat").substr(0, 6),
                "\x06"
                "Folk ");
    }
    if (c.dataThere) {
      EXPECT_EQ(readFile(dir / "second-link"), readFile(dir / "npc.dat"));
    }
    EXPECT_EQ(entries(dir.path()), c.entriesAfter);
  }
}
