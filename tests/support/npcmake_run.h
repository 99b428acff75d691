#pragma once

// Running the npcmake of the test program (NPCMAKE_PATH) in a temporary directory.

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

inline ToolRun runNpcmake(const TempDir& dir, RunOptions options = {}) {
  options.directory = dir.path();
  return runTool(NPCMAKE_PATH, options);
}
