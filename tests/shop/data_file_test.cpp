// The data-file unit of the shop updater, in process: the program directory, the search with
// directory lists, and what openDataFile and the record reads leave behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/failure_path.h"
#include "common/run.h"
#include "shop/data_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The function works on the text of the path alone, so none of these paths has to exist. Just "/"
// separates: the ";", ":" and backslashes in the rows stay part of the directory. A path without a
// "/" gives an empty directory, the value that openDataFile takes as an unknown program directory
// in a later test.
TEST(ProgramDirectory, StripsToTheLastSeparatorAndKeepsIt) {
  // 1 + 200 + 1 + 120 + 1 = 323 characters, so a directory cut at 255 would not compare equal.
  const std::string longDirectory = "/" + std::string(200, 'd') + "/" + std::string(120, 'e') + "/";
  struct Case {
    std::string path;
    std::string directory;
  };
  const Case cases[] = {
      {"/opt/game/wepmake", "/opt/game/"},
      {"/wepmake", "/"},
      {"/opt/game/", "/opt/game/"},
      {"/a;b:c/d e/wepmake", "/a;b:c/d e/"},
      {"/opt\\game/wep\\make", "/opt\\game/"},
      {longDirectory + "wepmake", longDirectory},
      {"wepmake", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(directoryOfPath(systemHost(), c.path), c.directory) << c.path;
}

TEST(ProgramDirectory, IsTheDirectoryOfTheRunningProgram) {
  // /proc/self/exe is Linux's link to the running executable, and canonical follows it to the real
  // path. parent_path drops the last separator, which programDirectory keeps, so it is put back
  // here.
  const std::string expected = fs::canonical("/proc/self/exe").parent_path().string() + "/";
  EXPECT_EQ(programDirectory(systemHost()), expected);
}

// A tree of directories "cwd", "a", "b" and "c" in a fresh temporary directory, with "cwd" as the
// current directory. Each case of a table gets a tree of its own.
class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This must come before freshTree, which goes back to previous before it makes the new tree.
    previous = fs::current_path();
    freshTree();
  }
  // Leaves the tree while it still exists: the member tree is destroyed with the fixture, after
  // TearDown.
  void TearDown() override { fs::current_path(previous); }

  void freshTree() {
    // Steps out of the old tree first, since the assignment to tree below destroys the old
    // TempDir. From here on, paths built by at or expand for the earlier tree are stale and must
    // be built again.
    fs::current_path(previous);
    tree = std::make_unique<TempDir>();
    for (const char* name : {"cwd", "a", "b", "c"}) makeDirectory(*tree / name);
    fs::current_path(*tree / "cwd");
  }
  // A trailing "/" in name is kept; DataFileTest relies on it when it appends a file name straight
  // to at("a/").
  std::string at(const std::string& name) const { return *tree / name; }

  // "{D}" stands for the tree, "{R}" for the tree without its leading "/" (a name that the
  // root directory holds).
  std::string expand(std::string text) const {
    // Each search starts again at the front of the text, so the loop ends only if the tree's own
    // path does not hold the placeholder. The loop variable hides the member function at.
    for (std::size_t at; (at = text.find("{D}")) != std::string::npos;) {
      text.replace(at, 3, tree->path());
    }
    for (std::size_t at; (at = text.find("{R}")) != std::string::npos;) {
      text.replace(at, 3, tree->path().substr(1));
    }
    return text;
  }

  std::unique_ptr<TempDir> tree;
  fs::path previous;
};

enum class Kind { file, directory, fifo };
struct Entry {
  const char* path;  // under the tree
  Kind kind;
};

// It returns void because ASSERT_EQ leaves a function by a plain return. A failed mkfifo therefore
// ends make but not the test that called it, which goes on with the failure recorded.
void make(const std::string& path, Kind kind) {
  switch (kind) {
    case Kind::file:
      writeFile(path, "data");
      break;
    case Kind::directory:
      makeDirectory(path);
      break;
    case Kind::fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
      break;
  }
}

// An empty found means that the search gives an empty string. In the letter-case row the result
// ends in shop.dat although the disk holds SHOP.DAT: the search returns the name it built, not the
// name it met in the directory.
TEST_F(SearchTest, FindFileTriesTheBareNameThenTheDirectory) {
  struct Case {
    const char* label;
    std::vector<Entry> entries;
    const char* fileName;
    const char* directory;
    const char* found;
  };
  const Case cases[] = {
      {"the bare name is the current directory, tried first",
       {{"cwd/shop.dat", Kind::file}, {"a/shop.dat", Kind::file}},
       "shop.dat",
       "{D}/a",
       "shop.dat"},
      {"then the directory", {{"a/shop.dat", Kind::file}}, "shop.dat", "{D}/a", "{D}/a/shop.dat"},
      {"a directory ending with the separator gets none added",
       {{"a/shop.dat", Kind::file}},
       "shop.dat",
       "{D}/a/",
       "{D}/a/shop.dat"},
      {"a directory ending with a colon gets none added",
       {{"a/x:shop.dat", Kind::file}},
       "shop.dat",
       "{D}/a/x:",
       "{D}/a/x:shop.dat"},
      {"no directory leaves the bare name alone", {{"a/shop.dat", Kind::file}}, "shop.dat", "", ""},
      {"directories of the name are passed over",
       {{"cwd/shop.dat", Kind::directory}, {"a/shop.dat", Kind::directory}},
       "shop.dat",
       "{D}/a",
       ""},
      {"a FIFO of the name is not a file",
       {{"cwd/shop.dat", Kind::fifo}, {"a/shop.dat", Kind::fifo}},
       "shop.dat",
       "{D}/a",
       ""},
      {"a name in other letter case is found, the candidate given as asked",
       {{"a/SHOP.DAT", Kind::file}},
       "shop.dat",
       "{D}/a",
       "{D}/a/shop.dat"},
      {"nowhere", {}, "shop.dat", "{D}/a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The entries and the expanded names below depend on the current tree, so it has to be renewed
    // before either is built.
    freshTree();
    for (const Entry& e : c.entries) make(at(e.path), e.kind);
    EXPECT_EQ(findFileInDirectory(systemHost(), expand(c.fileName), expand(c.directory)),
              expand(c.found));
  }
}

// Split at the ";", the directory would become one piece ending in "/x" and another "y:/". Neither
// exists, so shop.dat would not be found.
TEST_F(SearchTest, TheDataFileSearchNeverSplitsTheProgramDirectory) {
  makeDirectory(at("x;y:"));
  writeFile(at("x;y:/shop.dat"), "data");
  const std::string directory = at("x;y:/");
  EXPECT_EQ(findFileInDirectory(systemHost(), "shop.dat", directory), directory + "shop.dat");
  // The bare name in the current directory still comes first.
  writeFile(at("cwd/shop.dat"), "here");
  EXPECT_EQ(findFileInDirectory(systemHost(), "shop.dat", directory), "shop.dat");
}

// openDataFile and the reads on the data file of the weapons shop (6916-byte records).
class DataFileTest : public SearchTest {
 protected:
  // The base goes first, because at needs the tree. programDir ends with "/", the form that
  // programDirectory gives.
  void SetUp() override {
    SearchTest::SetUp();
    programDir = at("a/");
  }
  // A test that stopped at a failed ASSERT may leave the data file open, so it is closed here,
  // before the base leaves the tree.
  void TearDown() override {
    if (data.file.open) closeDataFile(run, data);
    SearchTest::TearDown();
  }
  std::string programDir;
  ::Run run{systemHost(), "wepmake"};
  DataFile data{RecordFile{}, weaponShop.recordSize, 0, std::string()};
};

// Each row must fail to open, with a message that quotes the file name and the program directory
// and holds the reason. A file in the current directory is never opened in its place, just offered
// in the hint, spelled as it is on the disk. The read-only rows give no hint, even with
// WEPSHOP.DAT in the current directory.
TEST_F(DataFileTest, AFailedOpenLeavesTheFileClosedTheModeAsBeforeAndSaysWhy) {
  struct Case {
    const char* label;
    const char* dataIn;  // "a" (the program directory), "cwd" or nullptr
    bool readOnly;
    // Takes precedence over dataIn: wepshop.dat is then made as a directory in "a", whatever
    // dataIn says.
    bool directory;
    const char* why;
    const char* capitalsInCurrent;  // WEPSHOP.DAT in the current directory, or nullptr
    const char* hint;               // the end of the message, or nullptr for none
  };
  const Case cases[] = {
      {"nowhere", nullptr, false, false, "neither there nor in the current directory", nullptr,
       "; give --data FILE to name the data file"},
      {"only in the current directory", "cwd", false, false, "only in the current directory",
       nullptr, "; give --data wepshop.dat to use it"},
      {"only in the current directory, in capitals", nullptr, false, false,
       "only in the current directory", "WEPSHOP.DAT", "; give --data WEPSHOP.DAT to use it"},
      {"read-only", "a", true, false, "read-only", nullptr, nullptr},
      {"read-only, another in the current directory", "a", true, false, "read-only", "WEPSHOP.DAT",
       nullptr},
      {"a directory of the name", "a", false, true, "is a directory", nullptr,
       "; give --data FILE to name the data file"},
      {"a directory of the name, the file in the current directory", "a", false, true,
       "is a directory", "WEPSHOP.DAT", "; give --data WEPSHOP.DAT to use it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    freshTree();
    // The tree is new in each row, so the path set in SetUp no longer fits.
    programDir = at("a/");
    if (c.directory) {
      makeDirectory(at("a/wepshop.dat"));
    } else if (c.dataIn != nullptr) {
      const std::string path = at(std::string(c.dataIn) + "/wepshop.dat");
      writeFile(path, std::string(6916, 'x'));
      if (c.readOnly) {
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
      }
    }
    if (c.capitalsInCurrent != nullptr) {
      writeFile(at(std::string("cwd/") + c.capitalsInCurrent), std::string(6916, 'c'));
    }
    // Set again in each row, so that the 7 expected below shows this open putting the mode back,
    // not a value left by the row before.
    run.openMode = 7;
    EXPECT_FALSE(openDataFile(run, data, programDir, "wepshop.dat", sharedReadWrite));
    EXPECT_FALSE(data.file.open);
    EXPECT_EQ(run.openMode, 7);
    EXPECT_EQ(run.pendingError, 0);  // the open's number is taken, never left pending
    EXPECT_NE(data.failure.find("\"wepshop.dat\""), std::string::npos) << data.failure;
    EXPECT_NE(data.failure.find("\"" + programDir + "\""), std::string::npos) << data.failure;
    EXPECT_NE(data.failure.find(c.why), std::string::npos) << data.failure;
    if (c.hint == nullptr) {
      EXPECT_EQ(data.failure.find("--data"), std::string::npos) << data.failure;
    } else {
      const std::string hint = c.hint;
      // Without this check a message shorter than the hint would make the unsigned subtraction
      // below wrap, and substr would throw.
      ASSERT_GE(data.failure.size(), hint.size());
      EXPECT_EQ(data.failure.substr(data.failure.size() - hint.size()), hint);
    }
  }
}

// The file lies in the current directory, yet an empty program directory does not make the open
// fall back to it; the message names it for --data instead.
TEST_F(DataFileTest, AnUnknownProgramDirectoryOpensNothing) {
  writeFile(at("cwd/wepshop.dat"), std::string(6916, 'x'));
  EXPECT_FALSE(openDataFile(run, data, "", "wepshop.dat", sharedReadWrite));
  EXPECT_FALSE(data.file.open);
  EXPECT_NE(data.failure.find("directory of the program could not be found; give --data "
                              "wepshop.dat to use it"),
            std::string::npos)
      << data.failure;
}

TEST_F(DataFileTest, TheFileOpenedIsTheOneBesideTheProgramInSharedMode) {
  writeFile(at("cwd/wepshop.dat"), std::string(6916, 'c'));
  // 6916 + 3458 = 10374 bytes, one and a half records. Record 1 would have to reach byte 13832.
  // The letters tell the files and the records apart: 'c' is the wrong file, 'q' the partial
  // record.
  writeFile(programDir + "wepshop.dat", std::string(6916, 'p') + std::string(3458, 'q'));
  ASSERT_TRUE(openDataFile(run, data, programDir, "wepshop.dat", sharedReadWrite));
  EXPECT_EQ(data.file.name, programDir + "wepshop.dat");
  EXPECT_EQ(run.openMode, sharedReadWrite);
  EXPECT_EQ(data.savedOpenMode, defaultOpenMode);

  static ShopRecord record;
  std::memset(&record, 0, sizeof record);
  EXPECT_FALSE(
      readRecordAt(run, data, record, 1));  // one and a half records: record 1 is not whole
  // Still the 0 from memset: the failed read has not put the 'q' of the partial record here.
  EXPECT_EQ(record.recordHead[0], 0);
  ASSERT_TRUE(readRecordAt(run, data, record, 0));
  // Comparing all of the struct's bytes also holds ShopRecord to exactly 6916 bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record), sizeof record),
            std::string(6916, 'p'));

  closeDataFile(run, data);
  EXPECT_FALSE(data.file.open);
  EXPECT_EQ(run.openMode, defaultOpenMode);
}

// Opening succeeds even for an empty file and for one a single byte short of a record; the read is
// what reports the missing record.
TEST_F(DataFileTest, AFileWithoutAWholeRecordLeavesTheBufferUntouched) {
  for (std::size_t size : {std::size_t{0}, std::size_t{6915}}) {
    SCOPED_TRACE(size);
    writeFile(programDir + "wepshop.dat", std::string(size, 'p'));
    ASSERT_TRUE(openDataFile(run, data, programDir, "wepshop.dat", sharedReadWrite));
    static ShopRecord record;
    // The record is static and outlives a turn of the loop, so it is filled anew for each size.
    // 0x5A differs from both zero and the file's 'p', so a cleared or partly read buffer would
    // show.
    std::memset(&record, 0x5A, sizeof record);
    EXPECT_FALSE(readRecordAt(run, data, record, 0));
    EXPECT_EQ(record.recordHead[0], 0x5A);
    EXPECT_EQ(record.recordTail[sizeof record.recordTail - 1], 0x5A);
    closeDataFile(run, data);
  }
}

}  // namespace
