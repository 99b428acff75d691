/*
 * Supports tests that run a tool again and again with one host call failing or a signal arriving.
 * A run under countEnvironment leaves a count file, readHostCalls turns it into a list, and each
 * entry, paired with a fault from faultsFor, goes through faultEnvironment into the settings of a
 * further run. hostErrorNumber and the stop signal functions tell what that run should end with.
 * runCases spreads such runs over threads, and the last functions put results into readable text.
 * The only state kept between calls is two function-local constants, built on first use.
 */
#include "tests/endtoend/reliability/sweep.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "tests/support/built_path.h"
#include "tests/support/tool_run.h"

// Each line holds four fields parted by white space: kind, number, target and byte count. A line
// with a field missing or a number that does not parse is dropped, and a file that cannot be
// opened gives an empty list, so a caller that needs calls must check for that.
std::vector<HostCall> readHostCalls(const std::string& countFile) {
  std::vector<HostCall> calls;
  std::ifstream in(countFile);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    HostCall call;
    fields >> call.kind >> call.nth >> call.target >> call.count;
    if (!fields.fail()) calls.push_back(call);
  }
  return calls;
}

const char* faultName(Fault fault) {
  switch (fault) {
    case Fault::noSpace:
      return "ENOSPC";
    case Fault::inputOutput:
      return "EIO";
    case Fault::accessDenied:
      return "EACCES";
    case Fault::shortCount:
      return "short";
    case Fault::noMemory:
      return "ENOMEM";
  }
  return "?";
}

std::vector<Fault> faultsFor(const std::string& kind) {
  // An allocation can only run out of memory, so the file errors are left out for it. A read or
  // write gets a fourth fault, the short count, as these calls can succeed with fewer bytes than
  // asked for.
  if (kind == "malloc") return {Fault::noMemory};
  std::vector<Fault> faults{Fault::noSpace, Fault::inputOutput, Fault::accessDenied};
  if (kind == "read" || kind == "write") faults.push_back(Fault::shortCount);
  return faults;
}

namespace {

int errnoOf(Fault fault) {
  switch (fault) {
    case Fault::noSpace:
      return ENOSPC;
    case Fault::inputOutput:
      return EIO;
    case Fault::accessDenied:
      return EACCES;
    // Stands for noMemory. A short count has no errno, and faultEnvironment branches it off before
    // asking here.
    default:
      return ENOMEM;
  }
}

// In the sanitizer build the runtime of AddressSanitizer refuses to start behind a preloaded
// library unless told that the order is meant; the preloaded library then passes every call on
// to it. The setting goes into the environment of each run (in place of the test's
// ASAN_OPTIONS, whose options it keeps), never into the test's own, which runs started from
// other threads read meanwhile.
const std::string& preloadOrderSetting() {
  // Built once, on the first call, and initialised safely even when several threads get here
  // together; a later change of ASAN_OPTIONS is not seen.
  static const std::string setting = [] {
    const char* options = std::getenv("ASAN_OPTIONS");
    // Options are joined by colons: "detect_leaks=0" becomes
    // "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0". Unset or empty options add no colon.
    const std::string kept =
        options != nullptr && *options != '\0' ? std::string(options) + ":" : "";
    return "ASAN_OPTIONS=" + kept + "verify_asan_link_order=0";
  }();
  return setting;
}

// The start of every environment with the fault-injection library.
std::vector<std::string> preloadEnvironment() {
  return {std::string("LD_PRELOAD=") + FAULT_INJECT_PATH, preloadOrderSetting()};
}

}  // namespace

std::vector<std::string> countEnvironment(const std::string& countFile) {
  std::vector<std::string> environment = preloadEnvironment();
  environment.push_back("FAULT_COUNT_FILE=" + countFile);
  return environment;
}

std::vector<std::string> readOnlyEnvironment() {
  std::vector<std::string> environment = preloadEnvironment();
  environment.push_back("FAULT_READ_ONLY=1");
  return environment;
}

std::vector<std::string> faultEnvironment(const HostCall& call, Fault fault,
                                          const std::string& countFile) {
  std::vector<std::string> environment = preloadEnvironment();
  environment.push_back("FAULT_KIND=" + call.kind);
  environment.push_back("FAULT_NTH=" + std::to_string(call.nth));
  // A short count is no error, so FAULT_SHORT takes the place of FAULT_ERRNO; an environment from
  // here holds one of the two, not both.
  if (fault == Fault::shortCount) {
    environment.push_back("FAULT_SHORT=1");
  } else {
    environment.push_back("FAULT_ERRNO=" + std::to_string(errnoOf(fault)));
  }
  if (!countFile.empty()) environment.push_back("FAULT_COUNT_FILE=" + countFile);
  return environment;
}

std::vector<std::string> preloadedFault(const HostCall& call, int error) {
  std::vector<std::string> environment = preloadEnvironment();
  environment.push_back("FAULT_KIND=" + call.kind);
  environment.push_back("FAULT_NTH=" + std::to_string(call.nth));
  environment.push_back("FAULT_ERRNO=" + std::to_string(error));
  return environment;
}

std::vector<std::string> doubleFaultEnvironment(const HostCall& call, Fault fault,
                                                const std::string& secondKind) {
  std::vector<std::string> environment = faultEnvironment(call, fault);
  environment.push_back("FAULT_KIND2=" + secondKind);
  // Calls are numbered from 1, so 0 is free to mean every call of the second kind.
  environment.push_back("FAULT_NTH2=0");
  // faultEnvironment sets no errno for a short count, yet the second calls need one to fail with.
  // For the other faults it is already in the list, and adding it here would set it twice.
  if (fault == Fault::shortCount) environment.push_back("FAULT_ERRNO=" + std::to_string(EIO));
  return environment;
}

std::vector<std::string> signalEnvironment(const HostCall& call, int signalNumber) {
  std::vector<std::string> environment = preloadEnvironment();
  environment.push_back("FAULT_KIND=" + call.kind);
  environment.push_back("FAULT_NTH=" + std::to_string(call.nth));
  environment.push_back("FAULT_SIGNAL=" + std::to_string(signalNumber));
  return environment;
}

std::vector<std::string> exitSignalEnvironment(int signalNumber) {
  std::vector<std::string> environment = preloadEnvironment();
  environment.push_back("FAULT_SIGNAL_AT_EXIT=" + std::to_string(signalNumber));
  return environment;
}

int hostErrorNumber(const std::string& kind, Fault fault) {
  switch (fault) {
    case Fault::noSpace:
      return 101;
    case Fault::accessDenied:
      return 5;
    case Fault::inputOutput:
      if (kind == "read") return 161;
      if (kind == "write" || kind == "fsync" || kind == "ftruncate") return 160;
      return 162;
    case Fault::shortCount:
      // A short write counts as a full disk, 101, while a short read is no failure and the run is
      // expected to go on, hence 0.
      return kind == "write" ? 101 : 0;
    case Fault::noMemory:
      return 203;
  }
  return -1;
}

const std::vector<StopSignal>& stopSignals() {
  static const std::vector<StopSignal> all{{SIGHUP, "SIGHUP", false},   {SIGINT, "SIGINT", true},
                                           {SIGQUIT, "SIGQUIT", false}, {SIGTERM, "SIGTERM", false},
                                           {SIGUSR1, "SIGUSR1", false}, {SIGUSR2, "SIGUSR2", false},
                                           {SIGALRM, "SIGALRM", false}};
  return all;
}

std::string stopSignalNames() {
  std::string names;
  const std::vector<StopSignal>& all = stopSignals();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The last name is joined by " and ", those between by commas: of seven names, indexes 1 to 5
    // get ", " and index 6 gets " and ".
    if (i > 0) names += i + 1 == all.size() ? " and " : ", ";
    names += all[i].name;
  }
  return names;
}

std::string stopLine(const char* tool, const StopSignal& stop, const char* note) {
  std::string line =
      std::string(tool) + (stop.isBreak ? std::string(": the run was broken off (Ctrl-C)")
                                        : std::string(": the run was stopped by ") + stop.name);
  if (note != nullptr) line += std::string("; ") + note;
  return line + "\n";
}

std::string endedBy(const ToolRun& run, const StopSignal& stop) {
  // The conditional binds last, so this is two whole tests: a break must exit with 255 and no
  // signal, any other stop must have died of exactly its own signal, whatever the exit status
  // says.
  if (stop.isBreak ? run.exitStatus == 255 && run.signal == 0 : run.signal == stop.number) {
    return std::string();
  }
  return "ended with status " + std::to_string(run.exitStatus) + " and signal " +
         std::to_string(run.signal);
}

// Threads draw the next index from a shared counter until it reaches count, so a slow case does
// not hold up the others. check runs on several threads at once and must allow that. Failures come
// in the order they finish, not by index.
std::vector<std::string> runCases(std::size_t count,
                                  const std::function<std::string(std::size_t)>& check) {
  std::vector<std::string> failures;
  std::mutex guard;
  std::size_t next = 0;
  unsigned threads = std::thread::hardware_concurrency();
  // hardware_concurrency may give 0 when the number is unknown; the limits keep the pool between 2
  // and 8 threads.
  if (threads < 2) threads = 2;
  if (threads > 8) threads = 8;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (;;) {
        std::size_t index;
        {
          // Test and increment share one lock, so no index is handed out twice or skipped. The
          // block ends before check is called, otherwise the cases would run one at a time.
          std::lock_guard<std::mutex> lock(guard);
          if (next == count) return;
          index = next++;
        }
        std::string failure;
        // An exception leaving a thread's function would end the whole test program, so it is
        // recorded as this case's failure instead.
        try {
          failure = check(index);
        } catch (const std::exception& error) {
          failure = error.what();
        }
        if (!failure.empty()) {
          std::lock_guard<std::mutex> lock(guard);
          failures.push_back(failure);
        }
      }
    });
  }
  // The threads use next, guard and failures by reference, so all must have ended before these are
  // returned or destroyed.
  for (std::thread& thread : pool) thread.join();
  return failures;
}

void reportTotals(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (const char* file = std::getenv("RELIABILITY_TOTALS")) {
    std::ofstream out(builtPath(file), std::ios::app);
    out << line << "\n";
  }
}

// Kinds appear in the fixed order of the list below, not the order of the calls. A kind without
// calls is left out, and so is one the list does not name.
std::string callsByKind(const std::vector<HostCall>& calls) {
  std::string text;
  for (const char* kind :
       {"open", "read", "write", "lseek", "fstat", "close", "malloc", "rename", "fsync", "unlink",
        "flock", "ftruncate", "stat", "readlink", "opendir", "readdir", "access", "fchmod"}) {
    std::size_t n = 0;
    for (const HostCall& call : calls) n += call.kind == kind ? 1 : 0;
    if (n == 0) continue;
    if (!text.empty()) text += ", ";
    text += kind;
    text += ' ';
    text += std::to_string(n);
  }
  return text;
}

std::string listed(const std::vector<std::string>& failures) {
  std::string text;
  for (std::size_t i = 0; i < failures.size() && i < 30; ++i) text += failures[i] + "\n";
  return text;
}

// limit counts bytes taken in, not characters given out, so escapes can make the text longer. With
// limit 120, 200 plain bytes give the first 120 and "...(200 bytes)".
std::string shown(const std::string& bytes, std::size_t limit) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    // Without the cast a byte from 80h up could be negative where char is signed, and would print
    // as more than two hex digits.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The backslash is escaped too, as \x5C, so a literal "\x0A" in the bytes cannot be mistaken
    // for an escaped line feed.
    if (c >= 32 && c < 127 && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  if (bytes.size() > limit) text += "...(" + std::to_string(bytes.size()) + " bytes)";
  return text;
}
