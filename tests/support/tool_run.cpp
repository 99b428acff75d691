#include "tests/support/tool_run.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

void childFail(const char* what) {
  std::perror(what);
  _exit(127);
}

// Reads what is there; false once the descriptor is at its end (or the terminal is gone).
bool drain(int fd, std::string& into, std::size_t stopAt = SIZE_MAX) {
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      into.append(chunk, static_cast<std::size_t>(n));
      // A writer that keeps pace with the reads would otherwise never let the loop end.
      if (into.size() >= stopAt) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;
  }
}

// The descriptors a run starts with, set up in the child before the tool starts.
struct ChildSetup {
  int out;
  int err;
  int slave;              // the terminal, or -1 for standard input on /dev/null
  const char* slaveName;  // its name, opened by the child to make it its controlling terminal
};

// Starts the tool without copying this process: posix_spawn does not copy the page tables of a
// large test process (a sanitizer build's above all), which fork would for every run. The new
// session opens the terminal by name, which makes it its controlling terminal. Returns -1 with
// errno set when the start fails.
pid_t spawnTool(const std::string& program, char* const* argv, char* const* envp,
                const RunOptions& options, const ChildSetup& child) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
  if (child.slave >= 0) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, child.slaveName, O_RDWR, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, child.out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, child.err, STDERR_FILENO);
  if (!options.errorFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errorFile.c_str(), O_WRONLY,
                                     0);
  }
  if (!options.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  }
  // The tool starts with the standard handles only, whatever the test runner left open.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  for (int fd : options.closedHandles) posix_spawn_file_actions_addclose(&actions, fd);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return pid;
}

// Starts the tool the fork way, for a run with resource limits or signals ignored, which
// posix_spawn cannot set.
pid_t forkTool(const std::string& program, char* const* argv, char* const* envp,
               const RunOptions& options, const ChildSetup& child) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setsid();
  if (child.slave >= 0) {
    if (ioctl(child.slave, TIOCSCTTY, 0) != 0) childFail("TIOCSCTTY");
    dup2(child.slave, STDIN_FILENO);
  } else {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    close(null);
  }
  dup2(child.out, STDOUT_FILENO);
  dup2(child.err, STDERR_FILENO);
  if (!options.errorFile.empty()) {
    int error = open(options.errorFile.c_str(), O_WRONLY);
    if (error < 0) childFail("open the standard error file");
    dup2(error, STDERR_FILENO);
    close(error);
  }
  signal(SIGINT, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  for (int ignored : options.ignoredSignals) signal(ignored, SIG_IGN);
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) childFail("chdir");
  for (const auto& [resource, value] : options.limits) {
    struct rlimit limit {
      value, value
    };
    if (setrlimit(resource, &limit) != 0) childFail("setrlimit");
  }
  close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
  for (int fd : options.closedHandles) close(fd);
  execve(program.c_str(), argv, envp);
  childFail("execve");
  return -1;
}

}  // namespace

ToolRun runTool(const std::string& program, const RunOptions& options) {
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  int master = -1;
  int slave = -1;
  char slaveName[128] = "";
  // A raw terminal passes the bytes the tool writes unchanged (no LF to CR LF).
  struct termios raw {};
  cfmakeraw(&raw);
  if (options.terminal && openpty(&master, &slave, slaveName, &raw, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // Runs started from other threads at the same time must not inherit this run's terminal.
  if (master >= 0) {
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
  }

  // The run's own variables replace those of the same name in the test's environment.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::size_t name = entry.find('=') + 1;  // the length of "NAME=", 0 for none
    const bool replaced =
        name > 0 && std::any_of(options.environment.begin(), options.environment.end(),
                                [&](const std::string& own) {
                                  return own.compare(0, name, entry, 0, name) == 0;
                                });
    if (!replaced) environment.push_back(entry);
  }
  for (const std::string& own : options.environment) environment.push_back(own);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{program};
  for (const std::string& a : options.arguments) args.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  if (options.errorReaderGone) {
    close(errPipe[0]);
    errPipe[0] = -1;
  }
  if (options.outputReaderGone) {
    close(outPipe[0]);
    outPipe[0] = -1;
  }
  const ChildSetup child{outPipe[1], errPipe[1], slave, slaveName};
  const pid_t pid = options.limits.empty() && options.ignoredSignals.empty()
                        ? spawnTool(program, argv.data(), envp.data(), options, child)
                        : forkTool(program, argv.data(), envp.data(), options, child);
  if (pid < 0) throw std::runtime_error(std::string("cannot start the tool: ") + strerror(errno));

  close(outPipe[1]);
  close(errPipe[1]);
  // The slave side of the terminal stays open here until the tool has ended and its last bytes
  // are read: closing its last descriptor hangs the terminal up, and the hang-up can overtake
  // bytes the tool wrote just before it ended, which are then lost.
  ToolRun run;
  std::vector<int> open;
  if (outPipe[0] >= 0) open.push_back(outPipe[0]);
  if (errPipe[0] >= 0) open.push_back(errPipe[0]);
  if (master >= 0) open.push_back(master);
  for (int fd : open) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  bool breakSent = false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeLimitSeconds);
  // A tool that hangs, or leaves its output open behind it, is killed when its time is up.
  auto killWhenLate = [&]() {
    if (run.timedOut || std::chrono::steady_clock::now() < deadline) return false;
    kill(pid, SIGKILL);
    run.timedOut = true;
    return true;
  };
  int status = 0;
  bool ended = false;
  while (!open.empty()) {
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    // With the tool gone and its pipes at their end, the terminal gets nothing more once it has
    // been quiet for a moment.
    const bool terminalOnly = open.size() == 1 && open[0] == master;
    std::vector<pollfd> wanted;
    for (int fd : open) wanted.push_back(pollfd{fd, POLLIN, 0});
    int ready = poll(wanted.data(), wanted.size(), ended && terminalOnly ? 20 : 200);
    if (ready < 0 && errno != EINTR) break;
    if (killWhenLate()) break;
    if (ready == 0 && ended && terminalOnly) break;
    if (ready <= 0) continue;
    for (const pollfd& p : wanted) {
      if (p.revents == 0) continue;
      std::string& into = p.fd == outPipe[0]   ? run.out
                          : p.fd == errPipe[0] ? run.err
                                               : run.terminal;
      // Until the break is sent, the terminal is read only up to its point, so that the break
      // lands there however fast the tool writes.
      const bool breakPending = !breakSent && options.breakAfterTerminalBytes > 0;
      if (!drain(p.fd, into,
                 p.fd == master && breakPending ? options.breakAfterTerminalBytes : SIZE_MAX)) {
        close(p.fd);
        std::erase(open, p.fd);
      }
    }
    if (!breakSent && options.breakAfterTerminalBytes > 0 &&
        run.terminal.size() >= options.breakAfterTerminalBytes) {
      kill(pid, options.breakSignal);
      breakSent = true;
    }
  }
  for (int fd : open) close(fd);
  if (slave >= 0) close(slave);
  while (!ended) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (!killWhenLate()) usleep(2000);
  }
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

RunOptions optionsIn(const std::string& directory) {
  RunOptions options;
  options.directory = directory;
  options.limits.push_back({RLIMIT_CORE, 0});
  return options;
}

void makeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int error = errno;
  close(fd);
  if (bound != 0) throw std::runtime_error("bind " + path + ": " + std::strerror(error));
}
