#pragma once

#include <cstdint>
#include <source_location>

// The name the diagnostics give the running tool ("npcmake").
extern const char* toolName;

// Location of the fatal message: a number for the source file and the line of the testing call,
// each written as four upper-case hexadecimal digits. Stable from build to build.
struct CallSite {
  std::uint16_t file;
  std::uint16_t line;
};
CallSite callSiteOf(const std::source_location& where);

// Formats "Runtime error NNN at FFFF:LLLL." with CR LF into out (at least 32 bytes); gives the
// length.
int formatFatalMessage(std::uint16_t number, CallSite where, char* out);

// Ends the run after a failure: the fatal message on standard output, one diagnostic line on
// standard error, the number as exit status.
[[noreturn]] void fatalStop(std::uint16_t number, CallSite where);

// Ends a complete run: exit status 0, no message.
[[noreturn]] void programEnd();

// Writes "tool: file:line: warning: text" to standard error; the run goes on.
void warnUser(const char* file, std::uint32_t line, const char* text);
