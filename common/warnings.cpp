#include "common/warnings.h"

#include "common/printable_text.h"
#include "common/tool_name.h"
#include "host/host.h"

namespace {

std::uint32_t found = 0;
std::uint32_t onceGiven = 0;  // a bit per OnceWarning

void writeLine(const std::string& text) {
  hostStandardError(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace

void warnUser(const std::string& file, std::uint32_t line, const std::string& text) {
  ++found;
  if (found > warningLimit) return;
  std::string shown = toolName;
  shown += ": ";
  if (!file.empty()) {
    shown += file;
    if (line != 0) {
      shown += ':';
      shown += std::to_string(line);
    }
    shown += ": ";
  }
  // File names and quoted texts come from the user: nothing of them may drive the terminal.
  writeLine(printableText(shown + "warning: " + text) + "\n");
}

std::uint32_t warningsFound() {
  return found;
}

void reportHiddenWarnings() {
  if (found <= warningLimit) return;
  const std::uint32_t hidden = found - warningLimit;
  writeLine(std::string(toolName) + ": " + std::to_string(hidden) + " more warning" +
            (hidden == 1 ? "" : "s") + " not shown (only the first " +
            std::to_string(warningLimit) + " are)\n");
}

bool firstTimeFor(OnceWarning kind) {
  const std::uint32_t bit = 1u << static_cast<unsigned>(kind);
  const bool first = (onceGiven & bit) == 0;
  onceGiven |= bit;
  return first;
}

void resetWarnings() {
  found = 0;
  onceGiven = 0;
}
