// The POSIX host layer: its error numbers, the letter-case rule, the read-only rule and the
// rebuilding of a file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/failure_path.h"
#include "common/record_file.h"
#include "common/replacement_file.h"
#include "common/run.h"
#include "host/host.h"
#include "host/posix/host_posix.h"
#include "tests/support/temp_dir.h"

// Each test in a fresh temporary directory.
class HostFilesTest : public ::testing::Test {
 protected:
  TempDir dir;
};

namespace {

// The failed step matters as much as errno: EIO gives 161 on read, 160 on write and 162 on close,
// and EINVAL gives 156 on seek but 162 on read.
TEST(HostErrors, MapErrnoToTheToolsNumbers) {
  struct Case {
    int error;
    HostStep step;
    std::uint16_t number;
  };
  const Case cases[] = {
      {ENOENT, HostStep::open, 2},       {ENOTDIR, HostStep::open, 3},
      {ENAMETOOLONG, HostStep::open, 3}, {ELOOP, HostStep::open, 3},
      {EMFILE, HostStep::open, 4},       {ENFILE, HostStep::create, 4},
      {EACCES, HostStep::open, 5},       {EPERM, HostStep::create, 5},
      {EISDIR, HostStep::create, 5},     {ETXTBSY, HostStep::open, 5},
      {EBADF, HostStep::read, 6},        {ENOSPC, HostStep::write, 101},
      {EDQUOT, HostStep::write, 101},    {EFBIG, HostStep::write, 101},
      {EROFS, HostStep::create, 150},    {ENXIO, HostStep::open, 152},
      {ENODEV, HostStep::open, 152},     {ESPIPE, HostStep::seek, 156},
      {EINVAL, HostStep::seek, 156},     {EIO, HostStep::read, 161},
      {EIO, HostStep::write, 160},       {EIO, HostStep::close, 162},
      {EINVAL, HostStep::read, 162},     {ENOMEM, HostStep::open, 162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dosErrorOf(c.error, c.step), c.number) << "errno " << c.error;
  }
}

// Only "/" separates: a backslash or a "C:" in front stays part of the name, and a path that ends
// in a slash has an empty last part.
TEST(HostPaths, TheLastPartIsBehindTheLastSlash) {
  struct Case {
    const char* path;
    const char* last;
  };
  const Case cases[] = {
      {"wepshop.dat", "wepshop.dat"},
      {"game/wepshop.dat", "wepshop.dat"},
      {"/a/b/WEPSHOP.DAT", "WEPSHOP.DAT"},
      {"/wepshop.dat", "wepshop.dat"},
      {"game/", ""},
      {"", ""},
      {"back\\slash.dat", "back\\slash.dat"},
      {"C:wepshop.dat", "C:wepshop.dat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(systemHost().lastPathPart(c.path), c.last) << "path " << c.path;
  }
}

TEST_F(HostFilesTest, FindsAFixedNameWrittenInOtherLetterCase) {
  writeFile(dir / "NPC.TXT", "upper");
  HostHandle handle = noHostHandle;
  ASSERT_EQ(systemHost().openText(dir / "npc.txt", handle), 0);
  systemHost().close(handle);

  // Creating over the name rebuilds the existing entry in place of making a second file.
  ASSERT_EQ(systemHost().createFile(dir / "npc.txt", handle), 0);
  systemHost().close(handle);
  // Both checks are needed: the empty content shows that the existing entry was rebuilt, and the
  // missing npc.txt shows that no second entry was made beside it.
  EXPECT_EQ(readFile(dir / "NPC.TXT"), "");
  EXPECT_FALSE(fileExists(dir / "npc.txt"));
}

TEST_F(HostFilesTest, TheExactNameWinsAndSeveralOthersAreRefused) {
  writeFile(dir / "NPC.TXT", "upper");
  writeFile(dir / "Npc.txt", "mixed");
  HostHandle handle = noHostHandle;
  // Two spellings match and neither is exact, so the host must not pick one: it reports 2, as for
  // a missing file, and its failure text names both candidates.
  EXPECT_EQ(systemHost().openText(dir / "npc.txt", handle), 2);
  EXPECT_NE(systemHost().failureText().find("NPC.TXT"), std::string::npos);
  EXPECT_NE(systemHost().failureText().find("Npc.txt"), std::string::npos);

  // With the exact name present the other two no longer make the choice unclear; the content tells
  // which of the three was opened.
  writeFile(dir / "npc.txt", "exact");
  ASSERT_EQ(systemHost().openText(dir / "npc.txt", handle), 0);
  char bytes[8];
  std::uint32_t got = 0;
  systemHost().read(handle, bytes, sizeof bytes, got);
  systemHost().close(handle);
  EXPECT_EQ(std::string(bytes, got), "exact");
}

// The other spellings of a name beside its exact one, in the order of their bytes and with the
// directory part as given; none when the exact name is not there, or nothing else matches.
TEST_F(HostFilesTest, OtherSpellingsBesideTheExactName) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;  // laid in the directory
    std::string asked;
    std::vector<std::string> others;  // behind the directory part
  };
  // In byte order "NPC.TXT" comes before "Npc.txt", as 'P' is 0x50 and 'p' is 0x70. The accented
  // letters of the last case differ in their second byte, 0xA9 against 0x89, and are not matched
  // as two cases of one letter.
  const Case cases[] = {
      {"one other", {"npc.txt", "NPC.TXT"}, "npc.txt", {"NPC.TXT"}},
      {"two others, sorted", {"npc.txt", "Npc.txt", "NPC.TXT"}, "npc.txt", {"NPC.TXT", "Npc.txt"}},
      {"asked in capitals", {"npc.txt", "NPC.TXT"}, "NPC.TXT", {"npc.txt"}},
      {"no exact name", {"NPC.TXT", "Npc.txt"}, "npc.txt", {}},
      {"the exact name alone", {"npc.txt", "npc.dat", "npc.txt~"}, "npc.txt", {}},
      {"nothing of the name", {"wep.txt"}, "npc.txt", {}},
      {"letters beyond ASCII keep their case",
       {"n\xC3\xA9.txt", "N\xC3\x89.TXT"},
       "n\xC3\xA9.txt",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory for each case, as entries left from an earlier one would count as further
    // spellings.
    TempDir here;
    for (const std::string& entry : c.entries) writeFile(here / entry, entry);
    // The stale entry must be gone afterwards: the call replaces the list and does not add to it,
    // even when it finds nothing.
    std::vector<std::string> others{"stale"};
    ASSERT_EQ(systemHost().otherSpellings(here / c.asked, others), 0);
    std::vector<std::string> expected;
    for (const std::string& other : c.others) expected.push_back(here / other);
    EXPECT_EQ(others, expected);
  }
  // A directory on the path that is missing holds no spelling.
  std::vector<std::string> others;
  EXPECT_EQ(systemHost().otherSpellings(dir / "gone/npc.txt", others), 0);
  EXPECT_TRUE(others.empty());
  // A directory that cannot be listed gives its number.
  makeDirectory(dir / "closed");
  writeFile(dir / "closed/npc.txt", "x");
  // Mode 0300 keeps the owner's write and search rights but takes the read right, so the file
  // inside can be reached while the directory cannot be listed.
  chmod((dir / "closed").c_str(), 0300);
  // Root can list the directory whatever its mode, so the number is expected only where reading is
  // really refused.
  if (access((dir / "closed/.").c_str(), R_OK) != 0) {
    EXPECT_EQ(systemHost().otherSpellings(dir / "closed/npc.txt", others), 5);
  }
  // Gives the read right back, without which a removal of the tree could not list this directory.
  chmod((dir / "closed").c_str(), 0700);
}

TEST_F(HostFilesTest, ABackupIsAWholeCopyWithTheModeOfTheFile) {
  Host& host = systemHost();
  writeFile(dir / "npc.txt", "the text\r\n");
  ASSERT_EQ(chmod((dir / "npc.txt").c_str(), 0640), 0);
  writeFile(dir / "npc.txt~", "an older backup, longer than the text\r\n");
  EXPECT_EQ(host.keepBackup(dir / "npc.txt", dir / "npc.txt~"), 0);
  EXPECT_EQ(readFile(dir / "npc.txt~"), "the text\r\n");
  struct stat kept {};
  ASSERT_EQ(stat((dir / "npc.txt~").c_str(), &kept), 0);
  EXPECT_EQ(kept.st_mode & 07777, 0640u);
  // Found by the letter-case rule, as every fixed name is.
  writeFile(dir / "WEP.TXT", "shop\r\n");
  EXPECT_EQ(host.keepBackup(dir / "wep.txt", dir / "WEP.TXT~"), 0);
  EXPECT_EQ(readFile(dir / "WEP.TXT~"), "shop\r\n");
  // What cannot be copied leaves no file: a missing file, a directory, a backup name that is a
  // directory.
  struct Case {
    std::string from;
    std::string to;
    std::uint16_t number;
  };
  makeDirectory(dir / "folder");
  makeDirectory(dir / "kept~");
  const Case cases[] = {{dir / "missing.txt", dir / "missing.txt~", 2},
                        {dir / "folder", dir / "folder~", 5},
                        {dir / "npc.txt", dir / "kept~", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const std::vector<std::string> before = directoryEntries(dir.path());
    EXPECT_EQ(host.keepBackup(c.from, c.to), c.number);
    EXPECT_EQ(directoryEntries(dir.path()), before);
  }
}

TEST_F(HostFilesTest, AClearOwnerWriteBitMakesAFileReadOnly) {
  writeFile(dir / "npc.dat", "keep me");
  chmod((dir / "npc.dat").c_str(), 0444);
  HostHandle handle = noHostHandle;
  // Root could write a file of mode 0444, so for these refusals to hold under any user they must
  // come from the mode bits and not from a failed system call.
  EXPECT_EQ(systemHost().createFile(dir / "npc.dat", handle), 5);
  EXPECT_EQ(systemHost().openFile(dir / "npc.dat", 2, handle), 5);
  // 66 is 2 with bit 6 set as well; the refusal must not depend on that bit.
  EXPECT_EQ(systemHost().openFile(dir / "npc.dat", 66, handle), 5);
  EXPECT_TRUE(systemHost().pathReadOnly(dir / "npc.dat"));
  // Creating empties an existing file, so the kept content shows that the refusal came first.
  EXPECT_EQ(readFile(dir / "npc.dat"), "keep me");
  ASSERT_EQ(systemHost().openFile(dir / "npc.dat", 0, handle), 0);  // reading is allowed
  systemHost().close(handle);
}

// The size of the file a replacement would take the place of: -1 for none (a dangling link
// too), the bytes of a regular file found by the letter-case rule or behind a link, and the
// refusal of what is no regular file.
TEST_F(HostFilesTest, TheSizeOfTheFileAReplacementWouldReplace) {
  writeFile(dir / "NPC.DAT", std::string(2186 * 3, 'o'));
  ASSERT_EQ(symlink("NPC.DAT", (dir / "link.dat").c_str()), 0);
  ASSERT_EQ(symlink("gone.dat", (dir / "dangling.dat").c_str()), 0);
  makeDirectory(dir / "folder.dat");
  struct Case {
    const char* name;
    std::uint16_t number;
    std::int64_t size;
  };
  const Case cases[] = {
      {"npc.dat", 0, 2186 * 3}, {"link.dat", 0, 2186 * 3}, {"missing.dat", 0, -1},
      {"dangling.dat", 0, -1},  {"folder.dat", 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t size = 0;
    EXPECT_EQ(systemHost().replacedFileSize(dir / c.name, size), c.number);
    if (c.number == 0) {
      EXPECT_EQ(size, c.size);
    }
  }
  EXPECT_EQ(systemHost().failureText(), "it is a directory");
  std::int64_t size = 0;
  EXPECT_EQ(systemHost().replacedFileSize("/dev/null", size), 5);
}

TEST_F(HostFilesTest, DirectoriesAreNotFiles) {
  makeDirectory(dir / "npc.dat");
  HostHandle handle = noHostHandle;
  EXPECT_EQ(systemHost().createFile(dir / "npc.dat", handle), 5);
  EXPECT_EQ(systemHost().openFile(dir / "npc.dat", 2, handle), 5);
  // POSIX lets a directory be opened for reading, so the host has to notice the directory itself
  // to give 5 here.
  EXPECT_EQ(systemHost().openText(dir / "npc.dat", handle), 5);
  // Starts with a wrong answer, so a call that sets nothing fails the check.
  PathKind kind = PathKind::missing;
  EXPECT_EQ(systemHost().pathKind(dir / "npc.dat", kind), 0);
  EXPECT_EQ(kind, PathKind::directory);
}

TEST_F(HostFilesTest, AMissingDirectoryOnThePathIsPathNotFound) {
  HostHandle handle = noHostHandle;
  EXPECT_EQ(systemHost().openText(dir / "missing", handle), 2);
  // POSIX reports ENOENT for a missing file and for a missing directory before it; the host has to
  // tell them apart, 2 for the first and 3 for the second.
  EXPECT_EQ(systemHost().openText(dir / "gone/missing", handle), 3);
  EXPECT_EQ(systemHost().createFile(dir / "gone/npc.dat", handle), 3);
  PathKind kind = PathKind::regular;
  // Asking for the kind is no failure when the directory is missing: the result is 0 and the kind
  // is missing.
  EXPECT_EQ(systemHost().pathKind(dir / "gone/x", kind), 0);
  EXPECT_EQ(kind, PathKind::missing);
}

TEST_F(HostFilesTest, LongNamesAreUsedWhole) {
  // Two names that agree in their first 79 characters stay two files.
  std::string stem(90, 'n');
  // The names have 91 characters and differ only in the last one, so a name cut short would match
  // neither file.
  writeFile(dir / (stem + "1"), "one");
  writeFile(dir / (stem + "2"), "two");
  HostHandle handle = noHostHandle;
  ASSERT_EQ(systemHost().openText(dir / (stem + "2"), handle), 0);
  char bytes[4];
  std::uint32_t got = 0;
  systemHost().read(handle, bytes, sizeof bytes, got);
  systemHost().close(handle);
  EXPECT_EQ(std::string(bytes, got), "two");
}

}  // namespace

// Counts through Linux's /proc. Listing the directory may itself hold a descriptor, but it does so
// in both counts, so their difference still holds.
std::size_t openDescriptors() {
  return directoryEntries("/proc/self/fd").size();
}

// A file rebuilt many times in one process: each replacement's hold on its new file goes with
// the next one, so no descriptor piles up; a file with a second link is rebuilt in place.
TEST_F(HostFilesTest, ReplacementsInOneProcessHoldOneFileAtMost) {
  writeFile(dir / "npc.dat", "old");
  const std::size_t before = openDescriptors();
  for (bool secondLink : {false, true}) {
    SCOPED_TRACE(secondLink ? "with a second link" : "a plain file");
    if (secondLink) {
      ASSERT_EQ(link((dir / "npc.dat").c_str(), (dir / "npc.lnk").c_str()), 0);
    }
    for (int round = 0; round < 40; ++round) {
      ::Run run{systemHost(), "test"};
      RecordFile file{};
      (void)createReplacement(run, file, dir / "npc.dat", 4);
      ASSERT_EQ(run.pendingError, 0) << run.failureReport.detail;
      const std::string record = "r" + std::to_string(round % 10) + "..";
      (void)writeNext(run, file, record.data());
      (void)commitReplacement(run, file);
      ASSERT_EQ(run.pendingError, 0) << run.failureReport.detail;
      EXPECT_EQ(readFile(dir / "npc.dat"), record);
      if (secondLink) {
        EXPECT_EQ(readFile(dir / "npc.lnk"), record);
      }
    }
    EXPECT_LE(openDescriptors(), before + 2);
  }
  EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"npc.dat", "npc.lnk"}));
}
