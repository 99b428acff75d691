/*
 * Starts programs through startProgram and tells whether a run stopped with a given fatal message.
 */
#include "tests/support/process_run.h"

#include "tests/support/fatal_message.h"

bool stoppedWithMessage(const ProcessRun& run, int number, bool dumper) {
  if (!dumper) return isFatalMessage(run.out, number);
  // For a dumper the message must be the first line of err; its CR LF is kept because
  // isFatalMessage requires it, and what follows is ignored.
  const std::size_t end = run.err.find("\r\n");
  return run.out.empty() && end != std::string::npos &&
         isFatalMessage(run.err.substr(0, end + 2), number);
}

ProcessRun runProgram(const std::string& program, const std::string& directory,
                      const std::vector<std::string>& arguments) {
  return startProgram(program, directory, arguments, false);
}

ProcessRun runProgramWithoutReader(const std::string& program, const std::string& directory,
                                   const std::vector<std::string>& arguments) {
  return startProgram(program, directory, arguments, true);
}
