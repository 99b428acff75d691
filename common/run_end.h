#pragma once

#include <cstdint>

// The name the diagnostics give the running tool ("npcmake").
extern const char* toolName;

// A place in the tools' source: the file and line of a call, filled in where the call stands
// (as a default argument, here() takes the caller's place).
struct SourcePlace {
  const char* file;
  unsigned line;
  static constexpr SourcePlace here(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return SourcePlace{file, line};
  }
};

// Location of the fatal message: a number for the source file and the line of the testing call,
// each written as four upper-case hexadecimal digits. Stable from build to build.
struct CallSite {
  std::uint16_t file;
  std::uint16_t line;
};
CallSite callSiteOf(SourcePlace where);

// Formats "Runtime error NNN at FFFF:LLLL." with CR LF into out (at least 32 bytes); gives the
// length.
int formatFatalMessage(std::uint16_t number, CallSite where, char* out);

// Ends the run after a failure: what is held back for standard output written out, then the
// fatal message on standard output, one diagnostic line on standard error, the number as exit
// status.
[[noreturn]] void fatalStop(std::uint16_t number, CallSite where);

// Ends a complete run: what is held back for standard output written out, no message, exit
// status 0 (1 for a dumper that reported what its text could not hold).
[[noreturn]] void programEnd(std::uint8_t status = 0);
