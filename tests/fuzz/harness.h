#pragma once

// The host a fuzz target's runs go to, in front of the system host, so that one process can make
// many runs: what a run writes to the console, standard output and standard error is kept for
// the target to check, and the program lives where the target says. Each run is a fresh run
// object on it; nothing else needs resetting between runs. The files of a run are laid and read
// back with writeFile and readFile (a file that is not there stops the fuzzer, as a lost file
// must).

#include <string>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/temp_dir.h"

class Host;

// What the current run wrote.
struct RunOutput {
  std::string console;
  std::string out;
  std::string err;
};
extern RunOutput runOutput;

// The full path the harness host gives as the program's.
extern std::string harnessProgramPath;

// The host of the runs.
Host& harnessHost();

// Makes a fresh directory for this process's files (once) and gives its path.
const std::string& workDirectory();
// Makes workDirectory() the current directory, at the first call of the process only.
void enterWorkDirectory();

// Forgets what earlier runs wrote.
void clearRunOutput();

// The lines of standard error, each ended by LF.
std::vector<std::string> errorLines(const std::string& err);
// True for the one warning a text that mixes its line ends gets.
bool isMixedLineEndWarning(const std::string& line, const std::string& tool);
// How many lines of err are that warning.
std::size_t mixedLineEndWarnings(const std::string& err, const std::string& tool);

// Stops the fuzzer with a message when a property does not hold.
void require(bool holds, const char* what);

// Standard error without the warning lines of tool ("tool: file:line: warning: ...") and the
// line about warnings not shown.
std::string withoutWarnings(const std::string& err, const std::string& tool);
