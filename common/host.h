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
// Opens the standard handles that are closed (0, 1 or 2) on the null device, so that no file the
// tool opens later takes one of their numbers and receives messages meant for the user. Called
// first of all.
void hostMakeStandardHandlesSafe();

// Opens a source text for reading. Only a regular file is taken: a directory, FIFO, device or
// socket is refused with 5 before anything is read, and the open never waits (a FIFO without a
// writer does not hold the tool).
std::uint16_t hostOpenText(const std::string& name, HostHandle& handle);

// The file that a rebuilt file will replace, and its new file beside it. name is resolved by
// the letter-case rule and its symbolic links are followed, so target is the file itself (a
// link stays a link; its target is replaced). A target that exists must be a regular file the
// tool may write (5, with the reason in hostFailureText(), otherwise). The new file is created
// exclusively under a name of its own in target's directory, never a name the tools look for,
// open for reading and writing, with target's permission bits when target exists.
std::uint16_t hostCreateReplacement(const std::string& name, std::string& target,
                                    std::string& created, HostHandle& handle);
// Flushes what was written through handle to stable storage.
std::uint16_t hostFlush(HostHandle handle);
// Puts from in the place of to in one step: to names the whole old file or the whole new one,
// never anything between.
std::uint16_t hostReplace(const std::string& from, const std::string& to);
// Removes the directory entry path. Safe to call from a stop handler (no allocation).
std::uint16_t hostRemove(const char* path);
// True in same when path (its links followed) is the file open through handle. A missing path
// is no error and not the same file.
std::uint16_t hostSameFile(HostHandle handle, const std::string& path, bool& same);
// Takes the advisory exclusive lock of the open file, waiting while another process holds it.
// The lock goes with the close of the handle or the end of the process.
std::uint16_t hostLockExclusive(HostHandle handle);

// What kind of file path names, with the letter-case rule above; a missing path is no error.
std::uint16_t hostPathKind(const std::string& path, PathKind& kind);
// The name the letter-case rule above finds for path ("NPC.DAT" for "npc.dat"), with its
// directory part as given; path itself when an entry of that name exists or none matches. A
// failed look at the directory, or several matching names, gives its number (name is then path).
std::uint16_t hostNameInUse(const std::string& path, std::string& name);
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
// True when the console is standard error, taken for want of a terminal.
bool hostConsoleIsStandardError();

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
//
// Every other signal that ends a process by default (hangup, quit, terminate, the two user
// signals and the alarm) is a clean stop: the host call in progress completes, the stop cleanup
// runs, a line on standard error tells what stopped the run and what stopNote says of the
// files, and the process ends by that same signal (its default action restored), so its parent
// sees it killed by the signal. A user break runs the stop cleanup too.
void hostInstallEventHandlers(bool echoBreak);

// The cleanup of a run that ends early (fatal stop, user break or signal), and what the stop
// line says of the files ("npc.dat was left as it was"). Either may be null. The cleanup runs
// at most once and must be safe inside a signal handler.
void hostSetStopCleanup(void (*cleanup)(), const char* stopNote);
// Runs the stop cleanup, if one is set and has not run yet.
void hostRunStopCleanup();

// Holds back every signal that can be caught until hostReleaseSignals, so that the steps in
// between all happen or, when a stop came before them, none does. A signal that came meanwhile
// takes effect at the release.
void hostHoldSignals();
void hostReleaseSignals();

// Ends the process with status.
[[noreturn]] void hostExit(int status);
