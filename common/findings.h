#pragma once

// The findings of a run (its warnings and the error that stops it) as they reach standard error:
// as text lines ("tool: file:line: message"), or with --diagnostics=json as one JSON object a
// line, with the place, the severity, a stable code for the kind of finding, the message (the
// text line without its "tool: file:line: " prefix) and the places of the causes it names. A run
// in process keeps them in a list instead (Run::collected).

#include <cstdint>
#include <string>
#include <vector>

struct Run;

enum class FindingFormat : std::uint8_t { text, json };

// The format named ("text" or "json"); false for any other name.
bool findingFormatNamed(const char* name, FindingFormat& format);

enum class Severity : std::uint8_t { error, warning };

// A line a finding names as a cause ("the Huh count 3 of 'Anna' on line 3 is probably too
// high"), with what it says of that line.
struct RelatedPlace {
  std::uint32_t line;
  std::string message;
};

// The characters of its line a finding is about, by 1-based columns (in characters of the line
// as read); endColumn is the column behind the last. 0 for both: the whole line.
struct FindingSpan {
  std::uint64_t column;
  std::uint64_t endColumn;
};

struct Finding {
  Severity severity;
  std::string code;
  std::string file;
  // The place: 1-based, from line:column up to endLine:endColumn (behind the last character).
  // All 0 for a finding of no line.
  std::uint32_t line;
  std::uint64_t column;
  std::uint32_t endLine;
  std::uint64_t endColumn;
  std::string message;
  std::vector<RelatedPlace> related;
};

// Notes a cause that the next finding of the run names: line, and what it says of it. Gives
// message, to be put into the finding's text.
std::string noteRelated(Run& run, std::uint32_t line, const std::string& message);

// The prefix of a finding's text line: "tool: file:line: ", "tool: file: " or "tool: ".
std::string findingPrefix(const char* toolName, const std::string& file, std::uint32_t line);

// Writes one finding to standard error (or keeps it). file is empty for a finding of no file,
// line 0 for one of no line; message is what follows the prefix of its text line. The place
// covers span of line; without one, the whole line: up to its end when it is the line the run's
// text read last (its length known) and holds a character, else to column 1 of the line behind. The
// causes noted since the last finding go with it.
void writeFinding(Run& run, Severity severity, const char* code, const std::string& file,
                  std::uint32_t line, const std::string& message, FindingSpan span = {0, 0});

// The JSON object of a finding, as one line with its line end.
std::string findingJson(const Finding& finding);

// The code of an error that stops a run, by its number ("range-check-error" for 201).
std::string errorCode(std::uint16_t number);
