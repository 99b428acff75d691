#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "host/posix/host_posix.h"
#include "host/stop_areas.h"
#include "host/system_host.h"

namespace {

// Set once the stop cleanup has run.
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

void toStandardError(const char* text) {
  writeText(STDERR_FILENO, text);
}

// The stop cleanup, at most once; safe inside a signal handler.
void runCleanup() {
  if (cleanupDone) return;
  cleanupDone = 1;
  if (stopAreas.removal[0] != '\0') systemHost().remove(stopAreas.removal);
}

void onBreak(int) {
  runCleanup();
  if (stopAreas.echoBreak && consoleDescriptor >= 0) writeRaw(consoleDescriptor, "^C\r\n", 4);
  // One line says what stopped the run and what it left of the data file.
  sayStopLine(toStandardError, ": the run was broken off (Ctrl-C)", "", "");
  _exit(255);
}

// Ends the process by signalNumber itself, as its default action does, so that the parent sees
// what stopped the run.
[[noreturn]] void endBySignal(int signalNumber) {
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

void onStopSignal(int signalNumber) {
  runCleanup();
  const char* name = "a signal";
  for (const StopSignal& stop : stopSignals) {
    if (stop.number == signalNumber) name = stop.name;
  }
  sayStopLine(toStandardError, ": the run was stopped by ", name, "");
  endBySignal(signalNumber);
}

// The reader of the text has gone: the run ends as SIGPIPE ends a process by default, silently.
void onReaderGone(int signalNumber) {
  runCleanup();
  endBySignal(signalNumber);
}

void onDivideFault(int) {
  // Only async-signal-safe calls from here on: the texts were made before the run.
  runCleanup();
  writeRaw(STDOUT_FILENO, stopAreas.divideFaultOutput, stopAreas.divideFaultOutputLength);
  writeRaw(STDERR_FILENO, stopAreas.divideFaultError, stopAreas.divideFaultErrorLength);
  _exit(stopAreas.divideFaultStatus);
}

// True when the process was started with signalNumber ignored, as nohup starts a program with
// the hangup ignored and a shell its background jobs with the interrupt and quit ignored.
bool ignoredAtStart(int signalNumber) {
  struct sigaction current;
  std::memset(&current, 0, sizeof current);
  return sigaction(signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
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
  keepEvents(wanted);
  // A stop the tool was started to ignore stays ignored: the user asked for the run to go on.
  if (!ignoredAtStart(SIGINT)) handle(SIGINT, onBreak);
  for (const StopSignal& stop : stopSignals) {
    if (!ignoredAtStart(stop.number)) handle(stop.number, onStopSignal);
  }
  handle(SIGFPE, onDivideFault);
  handle(SIGXFSZ, SIG_IGN);
  // A reader that has gone makes the write fail, and the run stop with its number; a tool whose
  // standard output carries its text ends there instead.
  handle(SIGPIPE, wanted.endOnReaderGone ? onReaderGone : SIG_IGN);
}

void SystemHost::setStopCleanup(const char* removal, const char* note) {
  // No stop may see the cleanup and the note half set.
  sigset_t held = heldSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held, &before);
  keepStopCleanup(removal, note);
  cleanupDone = 0;
  sigprocmask(SIG_SETMASK, &before, nullptr);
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
