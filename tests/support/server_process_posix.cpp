/*
 * Keeps a child process on two pipes, one to its standard input and one from its standard output,
 * while standard error stays the test's own. The constructor forks and starts the program, write
 * and readAtLeast exchange bytes with it, and wait collects its exit status once and remembers it.
 * The destructor closes the input before it waits, so that a program reading to the end of its
 * input can finish by itself.
 */
#include "tests/support/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

ServerProcess::ServerProcess(const std::string& program,
                             const std::vector<std::string>& arguments) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // _exit skips the exit handlers and buffered output that fork copied from the test; wait then
    // reports 127.
    _exit(127);
  }
  // The child's ends are closed here, or its output would never come to an end for this process.
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  outputFd_ = out[0];
  // This holds for the whole process: writing to a program that has gone then fails with an error,
  // and write returns false.
  signal(SIGPIPE, SIG_IGN);
}

ServerProcess::~ServerProcess() {
  closeInput();
  if (!ended_ && pid_ > 0) wait(5000);
  if (outputFd_ >= 0) close(outputFd_);
}

bool ServerProcess::write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A pipe may take just part of the bytes; the loop offers the rest.
    done += static_cast<std::size_t>(put);
  }
  return true;
}

void ServerProcess::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

bool ServerProcess::readAtLeast(std::size_t count, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  char buffer[65536];
  while (output_.size() < count) {
    // The time left is worked out anew each round, so many small reads cannot stretch the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0 || outputFd_ < 0) return false;
    pollfd polled{outputFd_, POLLIN, 0};
    const int ready = poll(&polled, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = read(outputFd_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

int ServerProcess::wait(int milliseconds) {
  if (ended_) return status_;
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    // waitpid has no time limit of its own, so it is polled about every 2 ms until the deadline.
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      ended_ = true;
      status_ = -1;
      return -1;
    }
    usleep(2000);
  }
  ended_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return status_;
}
