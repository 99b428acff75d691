#pragma once

#include <string>

// The one copy of program in the temporary file system, made on the first call for program and
// kept until the test ends. Tests link it into the program directories of their runs: a copy
// written while other threads start tools could be inherited open for writing by one of them,
// and its exec would fail (text file busy). Call it once before the runs start from many threads.
const std::string& stagedTool(const std::string& program);

// Puts a hard link to the staged copy of program at path; throws when it cannot.
void linkStagedTool(const std::string& program, const std::string& path);
