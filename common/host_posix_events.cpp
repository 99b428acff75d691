/*
 * Ends the process from signal handlers on a user break or a divide fault, and lets a write fail
 * where SIGXFSZ or SIGPIPE would kill the process. The handlers write straight to descriptors,
 * since the signal may have interrupted the program in the middle of an allocation or a buffered
 * write.
 */
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "common/break_report.h"
#include "common/host.h"
#include "common/host_posix.h"
#include "common/run_end.h"

namespace {

volatile sig_atomic_t echoBreakOnConsole = 0;

// Carries on after a short write with the rest; gives up on an error, which a handler cannot
// report.
void writeRaw(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void onBreak(int) {
  if (echoBreakOnConsole && consoleDescriptor >= 0) writeRaw(consoleDescriptor, "^C\r\n", 4);
  char report[400];
  writeRaw(STDERR_FILENO, report, formatBreakReport(report, sizeof report));
  // std::exit would run exit handlers and flush streams, which is not allowed inside a signal
  // handler.
  _exit(255);
}

void onDivideFault(int) {
  // Only async-signal-safe calls from here on: the message is formatted on the stack.
  char message[64];
  int length = formatFatalMessage(200, callSiteOf(SourcePlace::here()), message);
  writeRaw(STDOUT_FILENO, message, static_cast<std::size_t>(length));
  const char* name = toolName != nullptr ? toolName : "tool";
  writeRaw(STDERR_FILENO, name, std::strlen(name));
  const char* what = ": a division by zero stopped the run (division by zero)\n";
  writeRaw(STDERR_FILENO, what, std::strlen(what));
  _exit(200);
}

void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void hostInstallEventHandlers(bool echoBreak) {
  echoBreakOnConsole = echoBreak ? 1 : 0;
  handle(SIGINT, onBreak);
  handle(SIGFPE, onDivideFault);
  // With the signal ignored, a write beyond the size limit fails with EFBIG, which dosErrorOf
  // turns into 101.
  handle(SIGXFSZ, SIG_IGN);
  // A reader that has gone makes the write fail, and the run stop with its number.
  handle(SIGPIPE, SIG_IGN);
}
