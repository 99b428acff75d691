#include "common/findings.h"

#include <nlohmann/json.hpp>

#include "common/error_number.h"
#include "common/printable_text.h"
#include "common/tool_name.h"
#include "host/host.h"

namespace {

FindingFormat format = FindingFormat::text;

void writeError(const std::string& text) {
  hostStandardError(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace

void setFindingFormat(FindingFormat wanted) {
  format = wanted;
}

FindingFormat findingFormat() {
  return format;
}

bool findingFormatNamed(const char* name, FindingFormat& named) {
  const std::string text = name != nullptr ? name : "";
  if (text == "text") {
    named = FindingFormat::text;
    return true;
  }
  if (text == "json") {
    named = FindingFormat::json;
    return true;
  }
  return false;
}

std::string findingJson(const char*, Severity severity, const char* code, const std::string& file,
                        std::uint32_t line, const std::string& message) {
  nlohmann::ordered_json object;
  object["file"] = printableText(file);
  object["line"] = line;
  object["column"] = line == 0 ? 0 : 1;
  object["endLine"] = line == 0 ? 0 : line + 1;
  object["endColumn"] = line == 0 ? 0 : 1;
  object["severity"] = severity == Severity::error ? "error" : "warning";
  object["code"] = code;
  object["message"] = printableText(message);
  // A byte that is no part of UTF-8 (a text in code page 437) becomes U+FFFD.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void writeFinding(Severity severity, const char* code, const std::string& file, std::uint32_t line,
                  const std::string& message) {
  if (format == FindingFormat::json) {
    writeError(findingJson(toolName, severity, code, file, line, message));
    return;
  }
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
  writeError(printableText(shown + message) + "\n");
}

std::string errorCode(std::uint16_t number) {
  const std::string meaning = errorMeaning(number);
  std::string code;
  for (char c : meaning) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (letter || (lower >= 'a' && lower <= 'z')) {
      code += lower;
    } else if (!code.empty() && code.back() != '-') {
      code += '-';
    }
  }
  while (!code.empty() && code.back() == '-') code.pop_back();
  return code;
}
