#pragma once

// Running a tool once per host call with that call failing, through the fault-injection library.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One host call of a run as the fault-injection library counted it.
struct HostCall {
  std::string kind;    // open, read, write, lseek, fstat, close, malloc, rename, fsync, ...
  unsigned long nth;   // its number among the calls of its kind, from 1
  std::string target;  // the path opened, or the path behind the descriptor
  std::size_t count;   // bytes asked for by a read or write
};

std::vector<HostCall> readHostCalls(const std::string& countFile);

// How the chosen call fails.
enum class Fault { noSpace, inputOutput, accessDenied, shortCount, noMemory };

const char* faultName(Fault fault);
// The faults a call of this kind is swept with.
std::vector<Fault> faultsFor(const std::string& kind);
// The environment of a run in which call fails by fault (countFile empty for no count).
std::vector<std::string> faultEnvironment(const HostCall& call, Fault fault,
                                          const std::string& countFile = std::string());
// The same with every call of kind secondKind failing too, with the errno of fault (a short
// count of the first call apart, which fails the second calls with EIO).
std::vector<std::string> doubleFaultEnvironment(const HostCall& call, Fault fault,
                                                const std::string& secondKind);
// The environment of a run in which signalNumber is sent to the tool right behind call.
std::vector<std::string> signalEnvironment(const HostCall& call, int signalNumber);
// The environment of a run to which signalNumber is sent in the last step of its exit, behind
// the destructors of the tool's storage.
std::vector<std::string> exitSignalEnvironment(int signalNumber);
// The environment of a run in which call fails with errno error (such as EINTR), once.
std::vector<std::string> preloadedFault(const HostCall& call, int error);
// The environment of a run on a read-only file system: every change to a file fails with EROFS.
std::vector<std::string> readOnlyEnvironment();
// The environment of a run that only counts its host calls into countFile.
std::vector<std::string> countEnvironment(const std::string& countFile);

// The DOS error number the host layer gives when a call of this kind fails with the errno of
// fault: ENOSPC 101, EACCES 5, EIO 161 in a read, 160 in a write (the flush to storage and
// the cut of a file included) and 162 elsewhere.
int hostErrorNumber(const std::string& kind, Fault fault);

// Runs check(0) to check(count - 1) on several threads; each gives "" when its case passed, or
// what went wrong. Gives the failures.
std::vector<std::string> runCases(std::size_t count,
                                  const std::function<std::string(std::size_t)>& check);

// Appends a totals line to the file named by RELIABILITY_TOTALS (when set) and prints it.
void reportTotals(const std::string& line);

// "open 5, read 4, ..." for the calls of a run.
std::string callsByKind(const std::vector<HostCall>& calls);

// The signals that stop a run: the interrupt, a user break (exit status 255), and the six that
// are a clean stop, which end the run by the signal itself.
struct StopSignal {
  int number;
  const char* name;
  bool isBreak;
};
const std::vector<StopSignal>& stopSignals();
// "SIGHUP, SIGINT, ... and SIGALRM".
std::string stopSignalNames();
// The line on standard error that ends a run the stop ended; note null for none.
std::string stopLine(const char* tool, const StopSignal& stop, const char* note);

struct ToolRun;
// Empty when the run ended as the stop ends a run; else how it ended.
std::string endedBy(const ToolRun& run, const StopSignal& stop);

// The first 30 failures, a line each.
std::string listed(const std::vector<std::string>& failures);

// Bytes in a form fit for a failure message.
std::string shown(const std::string& bytes, std::size_t limit = 120);
