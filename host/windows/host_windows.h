#pragma once

// Pieces shared by the Windows host files; nothing outside the Windows host includes this.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>

#include "host/failure_text.h"
#include "host/host.h"

// The DOS error number of a Windows error code: 2 to 6 are the DOS numbers themselves; a full
// disk is 101, a write-protected one 150, a drive not ready 152, a seek error 156, a read fault
// 161, a write fault 160, and every other code 162.
std::uint16_t dosErrorOf(DWORD error);

// A failed system call: notes the system's words for the error as the failure text and gives
// its DOS error number.
std::uint16_t failedCall(DWORD error);

// The number of a failed step on the file path, with the host's words for it; when another
// program holds the file open (a sharing or lock violation, or access denied while the file
// cannot be opened for deletion with everything shared) the words say so and name the file.
std::uint16_t failOnFile(DWORD error, const std::string& path);

// The system's words for a Windows error code, without the line end.
std::string systemErrorText(DWORD error);

// Text of the tools (UTF-8) as Windows takes it, and back.
std::wstring wideOf(const std::string& text);
std::string utf8Of(const std::wstring& text);

// The path as the wide-character file services take it: '/' becomes '\', and a path too long
// for the plain form is made absolute behind the "\\?\" prefix.
std::wstring filePath(const std::string& path);

// path with its last part as the directory writes it ("C:\\GAME\\NPC.DAT" for
// "C:\\GAME\\npc.dat"); path itself when nothing of that name is there.
std::string storedName(const std::string& path);

// Applies the letter-case rule to the last part of path, as on POSIX: the exact name, else the
// one entry that matches it without regard to case. Gives 2 when several entries match and none
// exactly (a case-sensitive folder; the failure text names them).
std::uint16_t resolveLetterCase(const std::string& path, std::string& resolved);

// True when the directory of path holds an entry of exactly path's last part, letter case and
// all (a case-insensitive lookup may find another spelling).
bool exactNameExists(const std::string& path);

// True when path names one of the devices every directory holds (NUL, CON, COM1, LPT1, ...) or
// a path in the device namespace ("\\.\").
bool namesDevice(const std::string& path);

// The handle the console writes to; INVALID_HANDLE_VALUE before consoleOpen.
extern HANDLE volatile consoleHandle;

// What a console window shows for bytes of a tool, in UTF-16 units: with codePage437 each byte
// as its character of the code page; with utf8 each well-formed UTF-8 sequence as its character
// and every other byte as its character of code page 437. Bytes below 32 and 127 stay the
// control characters. Converts from the start of bytes as many whole characters as fit in
// capacity units (at least 2), with the units written in units; gives the bytes taken.
std::size_t consoleCharacters(const unsigned char* bytes, std::size_t count, TextEncoding encoding,
                              wchar_t* out, std::size_t capacity, std::size_t& units);

// Writes all of bytes to handle, going on after a partial write; gives 0 or the error code
// that stopped it.
DWORD writeAll(HANDLE handle, const void* bytes, std::uint32_t count);

// Ends the run silently, after the stop cleanup, when error says that the reader of standard
// output has gone and the tool asked for that end (HostEvents::endOnReaderGone).
void endIfReaderGone(DWORD error);

// The system calls that a replacement of a file makes (Host::createReplacement, replace), called
// through this table so that the tests can put a failing stand-in in place of any of them. Each
// member starts as the system's own function.
struct ReplacementCalls {
  HANDLE(WINAPI* createFile)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* replaceFile)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID);
  BOOL(WINAPI* moveFile)(LPCWSTR, LPCWSTR, DWORD);
  BOOL(WINAPI* deleteFile)(LPCWSTR);
  BOOL(WINAPI* readFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* writeFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* setEndOfFile)(HANDLE);
  BOOL(WINAPI* flushFile)(HANDLE);
};
extern ReplacementCalls replacementCalls;

// Lets go of the turn of a replacement that the run holds, removing the lock file; safe to call
// when none is held (the stop cleanup calls it).
void letGoOfReplacementTurn();

inline HANDLE handleOf(HostHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}
