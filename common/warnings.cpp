#include "common/warnings.h"

#include "common/findings.h"
#include "common/printable_text.h"
#include "common/tool_name.h"
#include "host/host.h"

namespace {

std::uint32_t found = 0;
std::uint32_t onceGiven = 0;  // a bit per OnceWarning

}  // namespace

void warnUser(const char* code, const std::string& file, std::uint32_t line,
              const std::string& text) {
  ++found;
  if (found > warningLimit) return;
  writeFinding(Severity::warning, code, file, line, "warning: " + text);
}

std::uint32_t warningsFound() {
  return found;
}

void reportHiddenWarnings() {
  if (found <= warningLimit) return;
  const std::uint32_t hidden = found - warningLimit;
  writeFinding(Severity::warning, "warnings-not-shown", std::string(), 0,
               std::to_string(hidden) + " more warning" + (hidden == 1 ? "" : "s") +
                   " not shown (only the first " + std::to_string(warningLimit) + " are)");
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
