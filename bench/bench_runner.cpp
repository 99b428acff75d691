// bench_runner: runs programs and reports their wall time, CPU time and peak resident memory.
//
//   bench_runner pairs PAIRS REPEAT LABEL_A DIR_A PROGRAM_A LABEL_B DIR_B PROGRAM_B
//     Runs A then B, PAIRS times, each REPEAT times in a row, and prints the medians per run of
//     wall and CPU time (user + system) with the ratio A / B, and the peak resident memory.
//   bench_runner peak DIR PROGRAM
//     Runs PROGRAM once and prints its peak resident memory in MB.
//
// Each run starts in DIR with standard input, output and error on /dev/null, in a session of its
// own without a controlling terminal (so a console table goes to standard error). A run that does
// not end with status 0 stops the benchmark. Before each run the file systems are synced. The
// runner keeps itself and every run on the one processor it started on, so that both programs of a
// pair run alike and a move between processors does not blur the figures.

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

namespace {

struct Sample {
  double wall;  // seconds
  double cpu;   // seconds, user and system
  long peakKiB;
};

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Sample runOnce(const char* directory, const char* program) {
  // What the run before left to be written out is written out now, so that no run pays for the
  // last one's writes.
  sync();
  const double start = now();
  pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (child == 0) {
    if (chdir(directory) != 0) _exit(126);
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (null > 2) close(null);
    char* const argv[] = {const_cast<char*>(program), nullptr};
    execv(program, argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    std::exit(1);
  }
  const double wall = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_runner: %s in %s ended with status %d\n", program, directory,
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    std::exit(1);
  }
  return Sample{wall, seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

// REPEAT runs in a row, as one sample per run.
Sample runRepeated(const char* directory, const char* program, int repeat) {
  Sample total{0, 0, 0};
  for (int i = 0; i < repeat; ++i) {
    Sample s = runOnce(directory, program);
    total.wall += s.wall;
    total.cpu += s.cpu;
    total.peakKiB = std::max(total.peakKiB, s.peakKiB);
  }
  total.wall /= repeat;
  total.cpu /= repeat;
  return total;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds in a unit that fits them.
void printTime(const char* label, double value) {
  if (value >= 0.1) {
    std::printf("%s %.3f s", label, value);
  } else {
    std::printf("%s %.3f ms", label, value * 1e3);
  }
}

int pairs(int count, int repeat, char** a, char** b) {
  std::vector<double> wallA, wallB, cpuA, cpuB;
  long peakA = 0;
  long peakB = 0;
  // One run of each first, so both find the files in the page cache.
  runOnce(a[1], a[2]);
  runOnce(b[1], b[2]);
  for (int i = 0; i < count; ++i) {
    Sample sa = runRepeated(a[1], a[2], repeat);
    Sample sb = runRepeated(b[1], b[2], repeat);
    wallA.push_back(sa.wall);
    wallB.push_back(sb.wall);
    cpuA.push_back(sa.cpu);
    cpuB.push_back(sb.cpu);
    peakA = std::max(peakA, sa.peakKiB);
    peakB = std::max(peakB, sb.peakKiB);
  }
  const double mwA = median(wallA), mwB = median(wallB), mcA = median(cpuA), mcB = median(cpuB);
  printTime("  median wall per run:", mwA);
  std::printf(" (%s),", a[0]);
  printTime("", mwB);
  std::printf(" (%s): ratio %.3f\n", b[0], mwA / mwB);
  printTime("  median CPU per run: ", mcA);
  std::printf(" (%s),", a[0]);
  printTime("", mcB);
  std::printf(" (%s): ratio %.3f\n", b[0], mcA / mcB);
  std::printf("  peak resident memory: %.2f MB (%s), %.2f MB (%s)\n", peakA / 1024.0, a[0],
              peakB / 1024.0, b[0]);
  return 0;
}

// Keeps this process, and the runs it starts, on the processor it runs on now.
void stayOnThisProcessor() {
  const int processor = sched_getcpu();
  if (processor < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(processor, &set);
  sched_setaffinity(0, sizeof set, &set);
}

}  // namespace

int main(int argc, char** argv) {
  stayOnThisProcessor();
  if (argc == 10 && std::string_view(argv[1]) == "pairs") {
    return pairs(std::atoi(argv[2]), std::atoi(argv[3]), argv + 4, argv + 7);
  }
  if (argc == 4 && std::string_view(argv[1]) == "peak") {
    std::printf("%.2f\n", runOnce(argv[2], argv[3]).peakKiB / 1024.0);
    return 0;
  }
  std::fprintf(stderr,
               "usage: bench_runner pairs PAIRS REPEAT LABEL_A DIR_A PROGRAM_A LABEL_B DIR_B "
               "PROGRAM_B\n       bench_runner peak DIR PROGRAM\n");
  return 64;
}
