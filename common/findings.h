#pragma once

// The findings of a run (its warnings and the error that stops it) as they reach standard error:
// as text lines ("tool: file:line: message"), or with --diagnostics=json as one JSON object a
// line, with the place, the severity, a stable code for the kind of finding and the message (the
// text line without its "tool: file:line: " prefix).

#include <cstdint>
#include <string>

enum class FindingFormat : std::uint8_t { text, json };

// How the findings of the run are written; text unless the tool was told otherwise.
void setFindingFormat(FindingFormat format);
FindingFormat findingFormat();
// The format named ("text" or "json"); false for any other name.
bool findingFormatNamed(const char* name, FindingFormat& format);

enum class Severity : std::uint8_t { error, warning };

// Writes one finding to standard error. file is empty for a finding of no file, line 0 for one
// of no line; message is what follows the prefix of its text line.
void writeFinding(Severity severity, const char* code, const std::string& file, std::uint32_t line,
                  const std::string& message);

// The JSON object of a finding, as one line with its line end. The place covers the whole line:
// from column 1 of line to column 1 of the line behind it (line 0 and column 0 for none).
std::string findingJson(const char* tool, Severity severity, const char* code,
                        const std::string& file, std::uint32_t line, const std::string& message);

// The code of an error that stops a run, by its number ("range-check-error" for 201).
std::string errorCode(std::uint16_t number);
