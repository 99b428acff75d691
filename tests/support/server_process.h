#pragma once

// A program that speaks over pipes while the test runs (the language server): bytes written to
// its standard input, its standard output read as it comes, each wait with a time limit.

#include <string>
#include <vector>

class ServerProcess {
 public:
  ServerProcess(const std::string& program, const std::vector<std::string>& arguments = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool write(const std::string& bytes);
  // Ends the program's standard input.
  void closeInput();
  // Reads standard output until it holds at least count bytes beyond what was taken, or the
  // time limit passes, or the output ends; true when the bytes are there.
  bool readAtLeast(std::size_t count, int milliseconds);
  // What was read and not taken yet.
  std::string& output() { return output_; }
  // Waits for the program's end; its exit status, or -1 when it did not end in time (it is then
  // killed) or ended by a signal.
  int wait(int milliseconds);

 private:
  int pid_ = -1;
  int input_ = -1;
  int outputFd_ = -1;
  std::string output_;
  bool ended_ = false;
  int status_ = -1;
};
