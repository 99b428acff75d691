#pragma once

// The host layer: everything the tools ask of the operating system goes through these calls.
// Each host (POSIX now) implements them with the semantics of the DOS services the data files
// were designed around, so nothing above this header needs to know which host it runs on.

#include <cstdint>
#include <string>

using HostHandle = std::intptr_t;
constexpr HostHandle noHostHandle = -1;

enum class PathKind : std::uint8_t { missing, regular, directory, other };

// File services. Each gives 0 on success or the DOS error number of the failure; the host's own
// words for the most recent failure are in hostFailureText().
//
// The tools' fixed file names are found as written first; where no entry of that name exists,
// the one directory entry that matches it without regard to letter case is used. A file whose
// owner write bit is clear is read-only: opening it for writing or creating over it fails with 5.
std::uint16_t hostOpenText(const std::string& name, HostHandle& handle);
std::uint16_t hostOpenFile(const std::string& name, std::uint8_t accessAndSharing,
                           HostHandle& handle);
// Creates name, or empties it when it exists, open for reading and writing.
std::uint16_t hostCreateFile(const std::string& name, HostHandle& handle);
// Reads up to count bytes at the file position; got may be less only at the end of the file.
std::uint16_t hostRead(HostHandle handle, void* buffer, std::uint32_t count, std::uint32_t& got);
// One write at the file position; written below count is a short write (101), not retried.
std::uint16_t hostWrite(HostHandle handle, const void* buffer, std::uint32_t count,
                        std::uint32_t& written);
std::uint16_t hostSeek(HostHandle handle, std::int64_t offset);
std::uint16_t hostFileSize(HostHandle handle, std::int64_t& size);
// Cuts the file to size bytes (or lengthens it with zeros); the position does not move.
std::uint16_t hostTruncate(HostHandle handle, std::int64_t size);
std::uint16_t hostClose(HostHandle handle);
// What kind of file path names, with the letter-case rule above; a missing path is no error.
std::uint16_t hostPathKind(const std::string& path, PathKind& kind);
// True when path names an existing file whose owner write bit is clear.
bool hostPathReadOnly(const std::string& path);

// The host's words for the most recent failed file service ("No such file or directory").
const std::string& hostFailureText();

// The full path of the running program file.
std::string hostProgramPath();
// The character between the directories of a path.
char hostPathSeparator();

// The console: the controlling terminal when there is one, else standard error. Never standard
// output, so a redirection of standard output does not take the table.
void hostConsoleOpen();
std::uint16_t hostConsoleWrite(const void* bytes, std::uint32_t count);

// Standard output and standard error, written at once (nothing is held back).
void hostStandardOutput(const void* bytes, std::uint32_t count);
// Standard output for a text the tool produces: all of bytes, or the DOS error number of the
// failure (a full disk gives 101, a pipe whose reader has gone 162).
std::uint16_t hostOutputWrite(const void* bytes, std::uint32_t count);
void hostStandardError(const void* bytes, std::uint32_t count);

// Events of the host for the whole run: a user break ends the tool with 255 and no fatal
// message (after "^C" and a line end on the console when echoBreak is set); a divide fault ends
// it through the fatal stop with 200; an oversize write, and a write to a pipe whose reader has
// gone, fail as writes instead of killing it.
void hostInstallEventHandlers(bool echoBreak);

// Ends the process with status.
[[noreturn]] void hostExit(int status);
