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

// True when run stopped with the numbered message of number where its tool writes it: on
// standard output for the makers, as the first line of standard error (stdout empty) for the
// dumpers, whose standard output carries only their text.
bool stoppedWithMessage(const ProcessRun& run, int number, bool dumper);
