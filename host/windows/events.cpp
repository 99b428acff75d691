#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "host/system_host.h"
#include "host/windows/host_windows.h"

namespace {

// Set once before the handlers are installed, read by the handlers only.
HostEvents events{};
void (*volatile stopCleanup)() = nullptr;
const char* volatile stopNote = nullptr;
volatile LONG cleanupDone = 0;
// Held by the run across the steps that must all happen or none; a console event waits for it
// and never gives it back. Holding it twice, or releasing it when it is not held, changes
// nothing, as blocking signals twice does: gateHeld is the run's own (one thread).
SRWLOCK stopGate = SRWLOCK_INIT;
bool gateHeld = false;

// How a run stopped by the closing of its console, a log-off or a shut-down ends: as a process
// the system stops at a console event does.
constexpr UINT stoppedStatus = 0xC000013A;

void writeRaw(DWORD which, const char* bytes, std::uint32_t count) {
  HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && count > 0) {
    writeAll(handle, bytes, count);
  }
}

void writeText(DWORD which, const char* text) {
  std::uint32_t length = 0;
  while (text[length] != '\0') ++length;
  writeRaw(which, text, length);
}

// The stop cleanup, at most once.
void runCleanup() {
  if (InterlockedExchange(&cleanupDone, 1) != 0) return;
  if (void (*cleanup)() = stopCleanup) cleanup();
}

// The line that tells what stopped the run and what became of the files.
void sayStopped(const char* what) {
  writeText(STD_ERROR_HANDLE, events.toolName != nullptr ? events.toolName : "tool");
  writeText(STD_ERROR_HANDLE, ": the run was stopped by ");
  writeText(STD_ERROR_HANDLE, what);
  if (const char* note = stopNote) {
    writeText(STD_ERROR_HANDLE, "; ");
    writeText(STD_ERROR_HANDLE, note);
  }
  writeText(STD_ERROR_HANDLE, "\n");
}

// Runs on a thread of its own that the system starts for the event. The step the run is in
// completes first.
BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      AcquireSRWLockExclusive(&stopGate);
      runCleanup();
      if (events.echoBreak && consoleHandle != INVALID_HANDLE_VALUE) {
        writeAll(consoleHandle, "^C\r\n", 4);
      }
      writeText(STD_ERROR_HANDLE, events.toolName != nullptr ? events.toolName : "tool");
      writeText(STD_ERROR_HANDLE, ": the run was broken off (");
      writeText(STD_ERROR_HANDLE, event == CTRL_C_EVENT ? "Ctrl-C" : "Ctrl-Break");
      writeText(STD_ERROR_HANDLE, ")");
      if (const char* note = stopNote) {
        writeText(STD_ERROR_HANDLE, "; ");
        writeText(STD_ERROR_HANDLE, note);
      }
      writeText(STD_ERROR_HANDLE, "\n");
      ExitProcess(255);
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      AcquireSRWLockExclusive(&stopGate);
      runCleanup();
      sayStopped(event == CTRL_CLOSE_EVENT    ? "the closing of its console"
                 : event == CTRL_LOGOFF_EVENT ? "a log-off"
                                              : "a shut-down");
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
  runCleanup();
  writeRaw(STD_OUTPUT_HANDLE, events.divideFaultOutput, events.divideFaultOutputLength);
  writeRaw(STD_ERROR_HANDLE, events.divideFaultError, events.divideFaultErrorLength);
  ExitProcess(static_cast<UINT>(events.divideFaultStatus));
}

}  // namespace

void endIfReaderGone(DWORD error) {
  if (!events.endOnReaderGone || (error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE)) return;
  runCleanup();
  ExitProcess(readerGoneStatus);
}

void SystemHost::installEventHandlers(const HostEvents& wanted) {
  events = wanted;
  // A device fault fails the step; the system never asks the user about it.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Whatever goes through the C library reaches the handles byte for byte, CR LF untranslated.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  AddVectoredExceptionHandler(1, onException);
}

void SystemHost::setStopCleanup(void (*cleanup)(), const char* note) {
  stopCleanup = cleanup;
  stopNote = note;
  cleanupDone = 0;
}

void SystemHost::runStopCleanup() {
  runCleanup();
}

void SystemHost::holdSignals() {
  if (gateHeld) return;
  AcquireSRWLockExclusive(&stopGate);
  gateHeld = true;
}

void SystemHost::releaseSignals() {
  if (!gateHeld) return;
  gateHeld = false;
  ReleaseSRWLockExclusive(&stopGate);
}
