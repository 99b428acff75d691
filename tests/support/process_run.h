#pragma once

// Running a built program as a user would, on every platform: in a directory of the test's
// choosing, with no terminal or console, standard input empty, and standard output and standard
// error captured apart.

#include <string>
#include <vector>

#include "tests/support/built_path.h"

struct ProcessRun {
  int exitStatus = -1;  // -1 when the program did not end by itself
  int signal = 0;       // the POSIX signal that ended it, or 0
  std::string out;
  std::string err;
};

ProcessRun runProgram(const std::string& program, const std::string& directory,
                      const std::vector<std::string>& arguments = {});
// The same with standard output a pipe whose reader has gone before the program starts.
ProcessRun runProgramWithoutReader(const std::string& program, const std::string& directory,
                                   const std::vector<std::string>& arguments = {});

// The platform's own start of program (process_run_posix.cpp, process_run_windows.cpp), with
// standard output a pipe whose reader has gone when outputReaderGone is set.
ProcessRun startProgram(const std::string& program, const std::string& directory,
                        const std::vector<std::string>& arguments, bool outputReaderGone);

// The same with a reader of standard output that reads the first bytes of it and then goes, as
// "| head -c" does (Windows only; on POSIX the signal of a pipe ends any writer alike).
ProcessRun runProgramReadingOnly(const std::string& program, const std::string& directory,
                                 std::size_t bytes, const std::vector<std::string>& arguments = {});

// Another program holding a file open while it lives (Windows only): the holder program of the
// tests, started on path with access ("r", "w", "rw") and sharing ("r", "w", "d" together, or
// "-" for none), which has the file open once the constructor returns, and lets go of it as the
// object goes. held is false when the holder could not open the file.
class FileHolder {
 public:
  FileHolder(const std::string& path, const std::string& access, const std::string& share);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  bool held = false;

 private:
  void* process_ = nullptr;
  void* input_ = nullptr;
};

// True when run stopped with the numbered message of number where its tool writes it: on
// standard output for the makers, as the first line of standard error (stdout empty) for the
// dumpers, whose standard output carries only their text.
bool stoppedWithMessage(const ProcessRun& run, int number, bool dumper);
