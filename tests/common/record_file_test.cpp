#include "common/record_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <string>

#include "common/failure_path.h"
#include "tests/support/temp_dir.h"

namespace {

RecordFile file;

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override { pendingError = 0; }
  void TearDown() override {
    if (file.open) closeRecords(file);
    pendingError = 0;
  }
  TempDir dir;
};

TEST_F(RecordFileTest, CountsWholeRecordsOnly) {
  writeFile(dir / "data", std::string(25, 'r'));
  openRecords(file, dir / "data", 10);
  ASSERT_EQ(pendingError, 0);
  EXPECT_EQ(recordCount(file), 2);
}

TEST_F(RecordFileTest, ReadsAndWritesWholeRecordsAtTheirPositions) {
  createRecords(file, dir / "data", 4);
  ASSERT_EQ(pendingError, 0);
  seekTo(file, 2);  // behind the end: allowed, and the write extends the file
  writeNext(file, "cccc");
  writeNext(file, "dddd");
  seekTo(file, 0);
  writeNext(file, "aaaa");
  EXPECT_EQ(pendingError, 0);
  EXPECT_EQ(recordCount(file), 4);
  EXPECT_EQ(readFile(dir / "data"), std::string("aaaa\0\0\0\0ccccdddd", 16));

  char record[4];
  seekTo(file, 3);
  readNext(file, record);
  EXPECT_EQ(std::string(record, 4), "dddd");
  EXPECT_EQ(pendingError, 0);
  readNext(file, record);  // at the end of the file
  EXPECT_EQ(pendingError, 100);
}

TEST_F(RecordFileTest, AReadThatEndsInsideARecordFails) {
  writeFile(dir / "data", "abcdef");
  openRecords(file, dir / "data", 4);
  char record[4];
  readNext(file, record);
  readNext(file, record);
  EXPECT_EQ(pendingError, 100);
}

TEST_F(RecordFileTest, CreateEmptiesAnExistingFile) {
  writeFile(dir / "data", "old contents");
  createRecords(file, dir / "data", 4);
  EXPECT_EQ(pendingError, 0);
  EXPECT_EQ(recordCount(file), 0);
  EXPECT_EQ(readFile(dir / "data"), "");
}

TEST_F(RecordFileTest, StepsOnAClosedFileFailWith103) {
  char record[4] = {};
  RecordFile never{};
  struct Step {
    const char* name;
    void (*run)(RecordFile&, char*);
  };
  const Step steps[] = {
      {"recordCount", [](RecordFile& f, char*) { EXPECT_EQ(recordCount(f), 0); }},
      {"seekTo", [](RecordFile& f, char*) { seekTo(f, 0); }},
      {"readNext", [](RecordFile& f, char* r) { readNext(f, r); }},
      {"writeNext", [](RecordFile& f, char* r) { writeNext(f, r); }},
      {"closeRecords", [](RecordFile& f, char*) { closeRecords(f); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    pendingError = 0;
    step.run(never, record);
    EXPECT_EQ(pendingError, 103);
  }

  // A second close fails too.
  pendingError = 0;
  createRecords(file, dir / "data", 4);
  closeRecords(file);
  EXPECT_EQ(pendingError, 0);
  closeRecords(file);
  EXPECT_EQ(pendingError, 103);
}

#ifndef _WIN32
// A file size limit is a POSIX resource limit.
TEST_F(RecordFileTest, AWriteCutShortAtTheEndLeavesOnlyWholeRecords) {
  // A file size limit one and a half records long cuts the second record short.
  createRecords(file, dir / "data", 4);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit limit = old;
  limit.rlim_cur = 6;
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  writeNext(file, "aaaa");
  EXPECT_EQ(pendingError, 0);
  writeNext(file, "bbbb");
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(pendingError, 101);
  EXPECT_EQ(readFile(dir / "data"), "aaaa");
}
#endif

}  // namespace
