#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "host/posix/host_posix.h"
#include "host/posix/posix_host.h"

namespace {

volatile sig_atomic_t echoBreakOnConsole = 0;
// What a divide fault writes, made by the tool when it installed the handlers.
HostEvents divideFault{};

void writeRaw(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void onBreak(int) {
  if (echoBreakOnConsole && consoleDescriptor >= 0) writeRaw(consoleDescriptor, "^C\r\n", 4);
  _exit(255);
}

void onDivideFault(int) {
  // Only async-signal-safe calls from here on: the texts were made before the run.
  writeRaw(STDOUT_FILENO, divideFault.divideFaultOutput, divideFault.divideFaultOutputLength);
  writeRaw(STDERR_FILENO, divideFault.divideFaultError, divideFault.divideFaultErrorLength);
  _exit(divideFault.divideFaultStatus);
}

void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void PosixHost::installEventHandlers(const HostEvents& events) {
  echoBreakOnConsole = events.echoBreak ? 1 : 0;
  divideFault = events;
  handle(SIGINT, onBreak);
  handle(SIGFPE, onDivideFault);
  handle(SIGXFSZ, SIG_IGN);
  // A reader that has gone makes the write fail, and the run stop with its number.
  handle(SIGPIPE, SIG_IGN);
}
