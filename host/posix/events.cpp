#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "host/posix/host_posix.h"
#include "host/system_host.h"

namespace {

volatile sig_atomic_t echoBreakOnConsole = 0;
// What the handlers say and write, handed over by the tool when it installed them.
HostEvents events{};
void (*volatile stopCleanup)() = nullptr;
const char* volatile stopNote = nullptr;
volatile sig_atomic_t cleanupDone = 0;

// The signals that end a process by default and are a clean stop here, with their names.
struct StopSignal {
  int number;
  const char* name;
};
const StopSignal stopSignals[] = {{SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"},
                                  {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}};

void writeRaw(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void writeText(int fd, const char* text) {
  writeRaw(fd, text, std::strlen(text));
}

// The stop cleanup, at most once; safe inside a signal handler.
void runCleanup() {
  if (cleanupDone) return;
  cleanupDone = 1;
  if (void (*cleanup)() = stopCleanup) cleanup();
}

void onBreak(int) {
  runCleanup();
  if (echoBreakOnConsole && consoleDescriptor >= 0) writeRaw(consoleDescriptor, "^C\r\n", 4);
  // One line says what stopped the run and what it left of the data file.
  writeText(STDERR_FILENO, events.toolName != nullptr ? events.toolName : "tool");
  writeText(STDERR_FILENO, ": the run was broken off (Ctrl-C)");
  if (const char* note = stopNote) {
    writeText(STDERR_FILENO, "; ");
    writeText(STDERR_FILENO, note);
  }
  writeText(STDERR_FILENO, "\n");
  _exit(255);
}

void onStopSignal(int signalNumber) {
  runCleanup();
  const char* name = "a signal";
  for (const StopSignal& stop : stopSignals) {
    if (stop.number == signalNumber) name = stop.name;
  }
  writeText(STDERR_FILENO, events.toolName != nullptr ? events.toolName : "tool");
  writeText(STDERR_FILENO, ": the run was stopped by ");
  writeText(STDERR_FILENO, name);
  if (const char* note = stopNote) {
    writeText(STDERR_FILENO, "; ");
    writeText(STDERR_FILENO, note);
  }
  writeText(STDERR_FILENO, "\n");
  // Ended by the signal itself, so the parent sees what stopped the run.
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

// The reader of the text has gone: the run ends as SIGPIPE ends a process by default, silently.
void onReaderGone(int signalNumber) {
  runCleanup();
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

void onDivideFault(int) {
  // Only async-signal-safe calls from here on: the texts were made before the run.
  runCleanup();
  if (events.divideFaultOutput != nullptr) {
    writeRaw(STDOUT_FILENO, events.divideFaultOutput, events.divideFaultOutputLength);
  }
  if (events.divideFaultError != nullptr) {
    writeRaw(STDERR_FILENO, events.divideFaultError, events.divideFaultErrorLength);
  }
  _exit(events.divideFaultStatus);
}

void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  // While one stop is handled, no other may cut in.
  sigfillset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

// Every signal but the faults of the processor, which cannot wait: held back, they would end
// the process at once.
sigset_t heldSignals() {
  sigset_t held;
  sigfillset(&held);
  for (int fault : {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGTRAP}) sigdelset(&held, fault);
  return held;
}

}  // namespace

void SystemHost::installEventHandlers(const HostEvents& wanted) {
  events = wanted;
  echoBreakOnConsole = wanted.echoBreak ? 1 : 0;
  handle(SIGINT, onBreak);
  for (const StopSignal& stop : stopSignals) handle(stop.number, onStopSignal);
  handle(SIGFPE, onDivideFault);
  handle(SIGXFSZ, SIG_IGN);
  // A reader that has gone makes the write fail, and the run stop with its number; a tool whose
  // standard output carries its text ends there instead.
  handle(SIGPIPE, wanted.endOnReaderGone ? onReaderGone : SIG_IGN);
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
  sigset_t held = heldSignals();
  sigprocmask(SIG_BLOCK, &held, nullptr);
}

void SystemHost::releaseSignals() {
  sigset_t held = heldSignals();
  sigprocmask(SIG_UNBLOCK, &held, nullptr);
}
