#include "tests/support/process_run.h"

#include <cstdio>
#include <regex>

bool isFatalMessage(const std::string& text, int number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", number);
  static const std::regex shape("Runtime error [0-9]{3} at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  return std::regex_match(text, shape) && text.compare(14, 3, digits) == 0;
}

bool stoppedWithMessage(const ProcessRun& run, int number, bool dumper) {
  if (!dumper) return isFatalMessage(run.out, number);
  const std::size_t end = run.err.find("\r\n");
  return run.out.empty() && end != std::string::npos &&
         isFatalMessage(run.err.substr(0, end + 2), number);
}
