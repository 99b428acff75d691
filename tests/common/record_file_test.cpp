/*
 * Runs the record file calls against real files in a temporary directory and checks the record
 * counts, the bytes left on disk and the error number left pending. The steps of a test share one
 * run and one record file, and their own results are dropped: success or failure is read from
 * run.pendingError. A test that goes on after a failure sets that number back to 0 first.
 */
#include "common/record_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <string>

#include "common/failure_path.h"
#include "common/run.h"
#include "tests/support/temp_dir.h"

namespace {

class RecordFileTest : public ::testing::Test {
 protected:
  // Closes only what a test left open, since closing a closed file is itself a failure (103).
  void TearDown() override {
    if (file.open) (void)closeRecords(run, file);
  }
  ::Run run{systemHost(), "test"};
  RecordFile file{};
  TempDir dir;
};

TEST_F(RecordFileTest, CountsWholeRecordsOnly) {
  writeFile(dir / "data", std::string(25, 'r'));
  (void)openRecords(run, file, dir / "data", 10);
  ASSERT_EQ(run.pendingError, 0);
  // 25 bytes at 10 a record make 2 records; the 5 bytes left over are not counted.
  EXPECT_EQ(recordCount(run, file), 2);
}

TEST_F(RecordFileTest, ReadsAndWritesWholeRecordsAtTheirPositions) {
  (void)createRecords(run, file, dir / "data", 4);
  ASSERT_EQ(run.pendingError, 0);
  (void)seekTo(run, file, 2);  // behind the end: allowed, and the write extends the file
  (void)writeNext(run, file, "cccc");
  (void)writeNext(run, file, "dddd");
  (void)seekTo(run, file, 0);
  (void)writeNext(run, file, "aaaa");
  EXPECT_EQ(run.pendingError, 0);
  EXPECT_EQ(recordCount(run, file), 4);
  // Record 2 starts at byte 2 * 4 = 8, so bytes 4 to 7 were never written and read as zeros. The
  // length 16 keeps the literal from ending at its first NUL. The file is still open, so the
  // writes must arrive without a close.
  EXPECT_EQ(readFile(dir / "data"), std::string("aaaa\0\0\0\0ccccdddd", 16));

  char record[4];
  (void)seekTo(run, file, 3);
  (void)readNext(run, file, record);
  EXPECT_EQ(std::string(record, 4), "dddd");
  EXPECT_EQ(run.pendingError, 0);
  (void)readNext(run, file, record);  // at the end of the file
  EXPECT_EQ(run.pendingError, 100);
}

TEST_F(RecordFileTest, AReadThatEndsInsideARecordFails) {
  writeFile(dir / "data", "abcdef");
  (void)openRecords(run, file, dir / "data", 4);
  char record[4];
  (void)readNext(run, file, record);
  (void)readNext(run, file, record);
  // The first read takes "abcd"; the second finds only "ef" and fails with the same number as a
  // read at the end.
  EXPECT_EQ(run.pendingError, 100);
}

TEST_F(RecordFileTest, CreateEmptiesAnExistingFile) {
  writeFile(dir / "data", "old contents");
  (void)createRecords(run, file, dir / "data", 4);
  EXPECT_EQ(run.pendingError, 0);
  EXPECT_EQ(recordCount(run, file), 0);
  EXPECT_EQ(readFile(dir / "data"), "");
}

TEST_F(RecordFileTest, StepsOnAClosedFileFailWith103) {
  char record[4] = {};
  RecordFile never{};
  struct Step {
    const char* name;
    void (*take)(::Run&, RecordFile&, char*);
  };
  const Step steps[] = {
      {"recordCount", [](::Run& r, RecordFile& f, char*) { EXPECT_EQ(recordCount(r, f), 0); }},
      {"seekTo", [](::Run& r, RecordFile& f, char*) { (void)seekTo(r, f, 0); }},
      {"readNext", [](::Run& r, RecordFile& f, char* b) { (void)readNext(r, f, b); }},
      {"writeNext", [](::Run& r, RecordFile& f, char* b) { (void)writeNext(r, f, b); }},
      {"closeRecords", [](::Run& r, RecordFile& f, char*) { (void)closeRecords(r, f); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Without this, the 103 of the step before would satisfy the check.
    run.pendingError = 0;
    step.take(run, never, record);
    EXPECT_EQ(run.pendingError, 103);
  }

  // A second close fails too.
  run.pendingError = 0;
  (void)createRecords(run, file, dir / "data", 4);
  (void)closeRecords(run, file);
  EXPECT_EQ(run.pendingError, 0);
  (void)closeRecords(run, file);
  EXPECT_EQ(run.pendingError, 103);
}

#ifndef _WIN32
// A file size limit is a POSIX resource limit.
TEST_F(RecordFileTest, AWriteCutShortAtTheEndLeavesOnlyWholeRecords) {
  // A file size limit one and a half records long cuts the second record short.
  (void)createRecords(run, file, dir / "data", 4);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered, so the old one can be set again without privileges.
  struct rlimit limit = old;
  limit.rlim_cur = 6;
  // By default this signal would end the process before the write could report its failure.
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  (void)writeNext(run, file, "aaaa");
  EXPECT_EQ(run.pendingError, 0);
  (void)writeNext(run, file, "bbbb");
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(run.pendingError, 101);
  // Two bytes of "bbbb" fit below the limit of 6, yet none may stay behind.
  EXPECT_EQ(readFile(dir / "data"), "aaaa");
}
#endif

}  // namespace
