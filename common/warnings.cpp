#include "common/warnings.h"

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
  writeLine(shown + "warning: " + text + "\n");
}

std::string printableText(const unsigned char* chars, std::size_t count) {
  static const char hex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char c = chars[i];
    if ((c < 32 && c != '\t') || c == 127) {
      text += "\\x";
      text += hex[c >> 4];
      text += hex[c & 15];
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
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
