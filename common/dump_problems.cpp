#include "common/dump_problems.h"

#include "common/printable_text.h"
#include "common/tool_name.h"
#include "host/host.h"

namespace {

std::uint32_t found = 0;

void writeLine(const std::string& text) {
  hostStandardError(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace

void tellProblem(const std::string& line) {
  ++found;
  // File names come from the user: nothing of them may drive the terminal.
  if (found <= problemLimit) writeLine(printableText(line) + "\n");
}

std::uint32_t problemsFound() {
  return found;
}

void reportHiddenProblems() {
  if (found <= problemLimit) return;
  const std::uint32_t hidden = found - problemLimit;
  writeLine(std::string(toolName) + ": " + std::to_string(hidden) + " more problem" +
            (hidden == 1 ? "" : "s") + " not shown (only the first " +
            std::to_string(problemLimit) + " are)\n");
}

void resetProblems() {
  found = 0;
}
