/*
 * Gives a problem its outward form: a line of text, a JSON object on one line, or an entry in a
 * collection. writeFinding is the centre: it takes the causes gathered by noteRelated, works out
 * the range of columns and chooses the form from the run's settings. A collection wins over the
 * chosen format, and what goes into it is not yet made printable; findingJson does that when it
 * writes.
 */
#include "common/findings.h"

#include <nlohmann/json.hpp>

#include "common/error_number.h"
#include "common/printable_text.h"
#include "common/run.h"
#include "common/source_text.h"
#include "host/host.h"

bool findingFormatNamed(const char* name, FindingFormat& named) {
  // A null name becomes an empty text, which matches neither format, so it gives false and leaves
  // named unchanged.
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

std::string noteRelated(Run& run, std::uint32_t line, const std::string& message) {
  run.related.push_back(RelatedPlace{line, message});
  // Handed back so that a caller can note the cause and use the same words in its own message.
  return message;
}

std::string findingJson(const Finding& finding) {
  // The ordered type writes the keys in the order they are set here; the plain json type would
  // sort them.
  nlohmann::ordered_json object;
  object["file"] = printableText(finding.file);
  object["line"] = finding.line;
  object["column"] = finding.column;
  object["endLine"] = finding.endLine;
  object["endColumn"] = finding.endColumn;
  object["severity"] = finding.severity == Severity::error ? "error" : "warning";
  object["code"] = finding.code;
  object["message"] = printableText(finding.message);
  if (!finding.related.empty()) {
    nlohmann::ordered_json related = nlohmann::ordered_json::array();
    for (const RelatedPlace& place : finding.related) {
      nlohmann::ordered_json one;
      one["line"] = place.line;
      one["message"] = printableText(place.message);
      related.push_back(one);
    }
    object["related"] = related;
  }
  // A byte that is no part of UTF-8 (a text in code page 437) becomes U+FFFD.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string findingPrefix(const char* toolName, const std::string& file, std::uint32_t line) {
  std::string prefix = toolName;
  prefix += ": ";
  // The line number appears only with a file: "tool: a.txt:12: ", but "tool: " when the file is
  // empty, whatever the line.
  if (!file.empty()) {
    prefix += file;
    if (line != 0) {
      prefix += ':';
      prefix += std::to_string(line);
    }
    prefix += ": ";
  }
  return prefix;
}

void writeFinding(Run& run, Severity severity, const char* code, const std::string& file,
                  std::uint32_t line, const std::string& message, FindingSpan span) {
  std::vector<RelatedPlace> related;
  // Emptied for every form of output, so causes noted for this finding cannot turn up in the next
  // one. The text form does not show them.
  related.swap(run.related);
  if (run.findingFormat == FindingFormat::text && run.collected == nullptr) {
    // File names and quoted texts come from the user: nothing of them may drive the terminal.
    const std::string text =
        printableText(findingPrefix(run.toolName, file, line) + message) + "\n";
    run.host.standardError(text.data(), static_cast<std::uint32_t>(text.size()));
    return;
  }
  Finding finding{severity, code, file, line, 0, 0, 0, message, std::move(related)};
  if (line != 0) {
    const SourceText* text = run.text;
    finding.column = 1;
    finding.endLine = line;
    if (span.column != 0) {
      finding.column = span.column;
      finding.endColumn = span.endColumn;
    } else if (text != nullptr && text->lineRead == line && text->lineLength > 0) {
      // The end column lies one behind the last character: a line of 12 characters runs from
      // column 1 to 13. The length is used only while the source text still stands at this very
      // line.
      finding.endColumn = text->lineLength + 1;
    } else {
      // To the start of the line behind: the whole line with its end (an empty one too).
      finding.endLine = line + 1;
      finding.endColumn = 1;
    }
  }
  if (run.collected != nullptr) {
    run.collected->push_back(std::move(finding));
    return;
  }
  const std::string json = findingJson(finding);
  run.host.standardError(json.data(), static_cast<std::uint32_t>(json.size()));
}

// Builds the code from the words of errorMeaning: letters and digits are kept in lower case, and
// each run of other characters becomes one hyphen. In "data error (bad CRC)" the space and bracket
// before "bad" give a single hyphen, and the one left by the closing bracket is removed at the
// end.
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
