#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process_run.h"

// How a tool is started by an end-to-end test.
struct RunOptions {
  std::string directory;                       // the current directory of the run
  std::vector<std::string> arguments;          // behind the program name
  bool terminal = true;                        // a pseudo-terminal as controlling terminal
  std::vector<std::pair<int, rlim_t>> limits;  // setrlimit(resource, soft = hard = value)
  std::vector<std::string> environment;        // "NAME=value", in place of the test's NAME
  std::size_t breakAfterTerminalBytes = 0;     // send breakSignal once the terminal got this much
  int breakSignal = 2;                         // SIGINT
  bool errorReaderGone = false;                // standard error a pipe nobody reads any more
  bool outputReaderGone = false;               // standard output the same
  int timeLimitSeconds = 120;                  // then the tool is killed (SIGKILL)
  std::vector<int> closedHandles;              // standard handles the tool starts without
  std::vector<int> ignoredSignals;  // started with these ignored, as nohup or a shell's & does
  std::string errorFile;            // standard error opened on this file instead
};

// What a run left: standard output, standard error and the terminal are captured apart.
struct ToolRun {
  int exitStatus = -1;    // -1 when a signal ended it
  int signal = 0;         // the signal that ended it, or 0
  bool timedOut = false;  // killed when its time was up
  std::string out;
  std::string err;
  std::string terminal;
};

ToolRun runTool(const std::string& program, const RunOptions& options);

// The options of a run in directory that leaves no core file behind.
RunOptions optionsIn(const std::string& directory);

// Binds a Unix domain socket at path (shorter than 108 bytes), which stays when the call
// returns: a file of the kind that no open can take.
void makeSocket(const std::string& path);
