/*
 * Starts a program with its standard handles on pipes and the NUL device, collects both outputs on
 * a thread each while the caller waits for the end, and returns them with the exit status. A
 * holder process started in much the same way keeps a file open while its object lives. Both
 * starts rest on the same handle order: the parent's pipe ends are made non-inheritable before the
 * start, and the child's ends are closed in the parent right after it, or a reader would never see
 * the end of its pipe.
 */
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "tests/support/process_run.h"

namespace {

std::wstring wideOf(const std::string& text) {
  // MultiByteToWideChar fails on a length of 0, so empty text is answered here.
  if (text.empty()) return std::wstring();
  int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::wstring backslashed(const std::string& path) {
  std::wstring wide = wideOf(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

// One argument of a command line as the C runtime of the started program splits it again.
std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // A quote needs its backslashes doubled and one more to escape itself: one backslash before a
    // quote becomes three. Before other characters they stay as they are.
    if (c == L'"') backslashes = backslashes * 2 + 1;
    text.append(backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  // Doubled so that a trailing backslash does not escape the closing quote.
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

void readAll(HANDLE pipe, std::string& into) {
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0) into.append(chunk, n);
}

// The program is started without a console of its own (as from a service or a scheduled task),
// so the tools show their table on standard error. With outputRead the reader of standard
// output takes that many bytes and goes.
ProcessRun startWindowsProgram(const std::string& program, const std::string& directory,
                               const std::vector<std::string>& arguments, bool outputReaderGone,
                               std::size_t outputRead) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr;
  HANDLE outWrite = nullptr;
  HANDLE errRead = nullptr;
  HANDLE errWrite = nullptr;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0) ||
      !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  // A child that inherited these read ends would itself count as a reader, and the pipe would not
  // break when the reader here goes.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  if (outputReaderGone) {
    CloseHandle(outRead);
    outRead = nullptr;
  }
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);

  std::wstring commandLine = quoted(backslashed(program));
  for (const std::string& argument : arguments) commandLine += L" " + quoted(wideOf(argument));
  const std::wstring programPath = backslashed(program);
  const std::wstring workingDirectory = backslashed(directory);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer. An empty
  // directory means the current one of the test.
  BOOL started = CreateProcessW(
      programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
      workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup, &process);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  ProcessRun run;
  if (!started) {
    if (outRead != nullptr) CloseHandle(outRead);
    CloseHandle(errRead);
    throw std::runtime_error("CreateProcessW failed with " + std::to_string(GetLastError()));
  }
  // Each pipe has its own thread because a program blocked on one full pipe would never reach the
  // end of the other. Only this thread touches outRead and run.out until the join.
  std::thread outReader([&] {
    if (outRead == nullptr) return;
    if (outputRead == std::string::npos) {
      readAll(outRead, run.out);
      return;
    }
    // The reader takes what it wants and goes, as "| head -c" does.
    char chunk[4096];
    DWORD n = 0;
    // Each request is capped at what is still wanted: for 5000 bytes, at most 4096 and then, after
    // a full chunk, 904.
    while (run.out.size() < outputRead &&
           ReadFile(outRead, chunk,
                    static_cast<DWORD>(
                        std::min<std::size_t>(sizeof chunk, outputRead - run.out.size())),
                    &n, nullptr) &&
           n > 0) {
      run.out.append(chunk, n);
    }
    // Closed while the program may still be writing, so its later writes fail; the null keeps the
    // cleanup below from closing it twice.
    CloseHandle(outRead);
    outRead = nullptr;
  });
  std::thread errReader([&] { readAll(errRead, run.err); });
  // A program that has not ended by itself in time is ended, which closes its pipes.
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    // The status 1 given here is not recorded: exitStatus stays -1, which marks a program that did
    // not end by itself.
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  } else {
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    // Codes above the int range come out negative: 0xC0000005, an access violation, reads as
    // -1073741819.
    run.exitStatus = static_cast<int>(status);
  }
  // The threads use the pipe handles and fill run, so both must finish before the handles are
  // closed and run is returned.
  outReader.join();
  errReader.join();
  if (outRead != nullptr) CloseHandle(outRead);
  CloseHandle(errRead);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

}  // namespace

ProcessRun startProgram(const std::string& program, const std::string& directory,
                        const std::vector<std::string>& arguments, bool outputReaderGone) {
  return startWindowsProgram(program, directory, arguments, outputReaderGone, std::string::npos);
}

ProcessRun runProgramReadingOnly(const std::string& program, const std::string& directory,
                                 std::size_t bytes, const std::vector<std::string>& arguments) {
  return startWindowsProgram(program, directory, arguments, false, bytes);
}

FileHolder::FileHolder(const std::string& path, const std::string& access,
                       const std::string& share) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead = nullptr;
  HANDLE inWrite = nullptr;
  HANDLE outRead = nullptr;
  HANDLE outWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0) ||
      !CreatePipe(&outRead, &outWrite, &inherit, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  // If the holder inherited the write end of its own input, closing input_ would not end that
  // input.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  const std::wstring program = backslashed(builtPath(FILE_HOLDER_PATH));
  std::wstring commandLine = quoted(program) + L" " + quoted(wideOf(access)) + L" " +
                             quoted(wideOf(share)) + L" " + quoted(backslashed(path));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 DETACHED_PROCESS, nullptr, nullptr, &startup, &started);
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (!ok) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    throw std::runtime_error("cannot start the file holder");
  }
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  // Kept open for the object's life, since its closing is what the destructor uses to let the
  // holder go.
  input_ = inWrite;
  // The holder says "held" once it has the file open, or ends without a word.
  std::string said;
  char byte = 0;
  DWORD got = 0;
  while (said.find('\n') == std::string::npos && ReadFile(outRead, &byte, 1, &got, nullptr) &&
         got == 1) {
    said += byte;
  }
  CloseHandle(outRead);
  // Tests for a prefix, so a line end behind the word does not matter; a holder that ended
  // silently leaves said empty and held false.
  held = said.rfind("held", 0) == 0;
}

FileHolder::~FileHolder() {
  // The input must end before the wait, which would otherwise run to its 30 seconds. Waiting for
  // the process means the file is normally free again when the destructor returns.
  CloseHandle(static_cast<HANDLE>(input_));
  WaitForSingleObject(static_cast<HANDLE>(process_), 30000);
  CloseHandle(static_cast<HANDLE>(process_));
}
