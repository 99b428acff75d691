#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "host/windows/host_windows.h"
#include "host/windows/windows_host.h"

namespace {

// Set once before the handlers are installed, read by the handlers only.
HostEvents events{};

// How a run stopped by the closing of its console, a log-off or a shut-down ends: as a process
// the system stops at a console event does.
constexpr UINT stoppedStatus = 0xC000013A;

void writeRaw(DWORD which, const char* bytes, std::uint32_t count) {
  HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && count > 0) {
    writeAll(handle, bytes, count);
  }
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (events.echoBreak && consoleHandle != INVALID_HANDLE_VALUE) {
        writeAll(consoleHandle, "^C\r\n", 4);
      }
      ExitProcess(255);
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      ExitProcess(stoppedStatus);
    default:
      return FALSE;
  }
}

LONG WINAPI onException(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  if (code != EXCEPTION_INT_DIVIDE_BY_ZERO && code != EXCEPTION_INT_OVERFLOW) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  writeRaw(STD_OUTPUT_HANDLE, events.divideFaultOutput, events.divideFaultOutputLength);
  writeRaw(STD_ERROR_HANDLE, events.divideFaultError, events.divideFaultErrorLength);
  ExitProcess(static_cast<UINT>(events.divideFaultStatus));
}

}  // namespace

void WindowsHost::installEventHandlers(const HostEvents& wanted) {
  events = wanted;
  // A device fault fails the step; the system never asks the user about it.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Whatever goes through the C library reaches the handles byte for byte, CR LF untranslated.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  AddVectoredExceptionHandler(1, onException);
}
