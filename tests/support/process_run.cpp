/*
 * Picks the stream the message belongs on and hands isFatalMessage the text to match.
 */
#include "tests/support/process_run.h"

#include "tests/support/fatal_message.h"

bool stoppedWithMessage(const ProcessRun& run, int number, bool dumper) {
  if (!dumper) return isFatalMessage(run.out, number);
  const std::size_t end = run.err.find("\r\n");
  // end + 2 keeps the CR LF, which isFatalMessage requires; later lines are ignored.
  return run.out.empty() && end != std::string::npos &&
         isFatalMessage(run.err.substr(0, end + 2), number);
}
