/*
 * Hands the run to runTool without a terminal, which puts standard input on /dev/null, and copies
 * the status, signal and two captured streams into the smaller result.
 */
#include "tests/support/process_run.h"

#include "tests/support/tool_run.h"

ProcessRun startProgram(const std::string& program, const std::string& directory,
                        const std::vector<std::string>& arguments, bool outputReaderGone) {
  RunOptions options;
  options.directory = directory;
  options.arguments = arguments;
  options.terminal = false;
  options.outputReaderGone = outputReaderGone;
  ToolRun run = runTool(program, options);
  ProcessRun result;
  result.exitStatus = run.exitStatus;
  result.signal = run.signal;
  result.out = run.out;
  result.err = run.err;
  return result;
}
