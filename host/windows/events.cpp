#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "host/stop_areas.h"
#include "host/system_host.h"
#include "host/windows/host_windows.h"

namespace {

// Set once the stop cleanup has run (from a console event's thread or the run's own).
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

std::uint32_t lengthOf(const char* text) {
  std::uint32_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

void writeText(DWORD which, const char* text) {
  writeRaw(which, text, lengthOf(text));
}

void toStandardError(const char* text) {
  writeText(STD_ERROR_HANDLE, text);
}

// The stop cleanup, at most once.
void runCleanup() {
  if (InterlockedExchange(&cleanupDone, 1) != 0) return;
  if (stopAreas.removal[0] != '\0') systemHost().remove(stopAreas.removal);
  letGoOfReplacementTurn();
}

// The line that tells what stopped the run and what became of the files.
void sayStopped(const char* what) {
  sayStopLine(toStandardError, ": the run was stopped by ", what, "");
}

// Runs on a thread of its own that the system starts for the event. The step the run is in
// completes first.
BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      AcquireSRWLockExclusive(&stopGate);
      runCleanup();
      if (stopAreas.echoBreak && consoleHandle != INVALID_HANDLE_VALUE) {
        writeAll(consoleHandle, "^C\r\n", 4);
      }
      sayStopLine(toStandardError, ": the run was broken off (",
                  event == CTRL_C_EVENT ? "Ctrl-C" : "Ctrl-Break", ")");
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
  writeRaw(STD_OUTPUT_HANDLE, stopAreas.divideFaultOutput,
           static_cast<std::uint32_t>(stopAreas.divideFaultOutputLength));
  writeRaw(STD_ERROR_HANDLE, stopAreas.divideFaultError,
           static_cast<std::uint32_t>(stopAreas.divideFaultErrorLength));
  ExitProcess(static_cast<UINT>(stopAreas.divideFaultStatus));
}

}  // namespace

void endIfReaderGone(DWORD error) {
  if (!stopAreas.endOnReaderGone) return;
  // Each of the three is how a pipe tells that its reader has gone, depending on when it went.
  if (error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE && error != ERROR_PIPE_NOT_CONNECTED) {
    return;
  }
  runCleanup();
  ExitProcess(readerGoneStatus);
}

void SystemHost::installEventHandlers(const HostEvents& wanted) {
  keepEvents(wanted);
  // A device fault fails the step; the system never asks the user about it.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Whatever goes through the C library reaches the handles byte for byte, CR LF untranslated.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Adding a handler leaves the ignore of Ctrl-C that the process may have been started with
  // (a new process group, a parent that ignores it) as it is: the system then hands Ctrl-C to
  // no handler, and the run goes on.
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  AddVectoredExceptionHandler(1, onException);
}

void SystemHost::setStopCleanup(const char* removal, const char* note) {
  // Behind the gate, so that no console event sees the cleanup and the note half set.
  const bool alreadyHeld = gateHeld;
  if (!alreadyHeld) AcquireSRWLockExclusive(&stopGate);
  keepStopCleanup(removal, note);
  cleanupDone = 0;
  if (!alreadyHeld) ReleaseSRWLockExclusive(&stopGate);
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
