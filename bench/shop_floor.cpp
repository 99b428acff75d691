// shop_floor: the calls of one shop update and no more, as the floor for wepmake's speed. Built
// statically, as the packaged wepmake is. It finds its program directory, looks for wepshop.dat
// in the current directory and beside the program, opens the one beside the program with a lock,
// reads record 0, reads wep.txt (16384 bytes at a time) into the fifteen item slots, and writes
// records 0 to 2 with the catchable signals held back. No checks, no diagnostics: it is run only
// on files it can use.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "floor_text.h"

namespace {

constexpr unsigned recordSize = 6916;
constexpr unsigned slotsOffset = 261;
constexpr unsigned slotSize = 265;

unsigned char record[recordSize];
unsigned char line[256];
unsigned lineLength = 0;

void readLine() {
  lineLength = 0;
  for (;;) {
    int c = peek();
    if (c < 0) return;
    ++next;
    if (c == '\r') {
      if (peek() == '\n') ++next;
      return;
    }
    if (c == '\n') return;
    if (lineLength < 255) line[lineLength++] = static_cast<unsigned char>(c);
  }
}

// The number of a number line: an optional sign, then decimal digits or "$" and hexadecimal
// digits; text behind it is ignored.
std::int32_t number() {
  readLine();
  unsigned i = 0;
  while (i < lineLength && line[i] == ' ') ++i;
  bool negative = i < lineLength && line[i] == '-';
  if (negative || (i < lineLength && line[i] == '+')) ++i;
  std::uint32_t value = 0;
  if (i < lineLength && line[i] == '$') {
    for (++i; i < lineLength && line[i] > ' '; ++i) {
      const unsigned c = line[i] | 32u;
      value = value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
  } else {
    while (i < lineLength && line[i] >= '0' && line[i] <= '9')
      value = value * 10 + (line[i++] - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

}  // namespace

int main() {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 103;
  std::string directory(self, static_cast<std::size_t>(length));
  directory.resize(directory.rfind('/') + 1);
  const std::string dataName = directory + "wepshop.dat";

  struct stat info;
  if (stat("wepshop.dat", &info) != 0) stat(dataName.c_str(), &info);
  int data = open(dataName.c_str(), O_RDWR | O_CLOEXEC);
  if (data < 0) return 103;
  fstat(data, &info);
  flock(data, LOCK_EX);
  fstat(data, &info);
  if (info.st_size >= recordSize) {
    lseek(data, 0, SEEK_SET);
    read(data, record, recordSize);
  }

  text = open("wep.txt", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (text < 0) return 2;
  fstat(text, &info);
  for (int i = 0; i < 7; ++i) readLine();
  for (unsigned item = 0; item < 15; ++item) {
    unsigned char* slot = record + slotsOffset + slotSize * item;
    readLine();
    slot[0] = static_cast<unsigned char>(lineLength);
    std::memcpy(slot + 1, line, lineLength);
    const std::uint32_t first = static_cast<std::uint32_t>(number());
    for (int b = 0; b < 4; ++b) slot[257 + b] = static_cast<unsigned char>(first >> (8 * b));
    slot[256] = static_cast<unsigned char>(number());
    slot[261] = static_cast<unsigned char>(number());
    readLine();
  }

  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  lseek(data, 0, SEEK_SET);
  for (int copy = 0; copy < 3; ++copy) {
    if (write(data, record, recordSize) != recordSize) return 101;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(text);
  close(data);
  return 0;
}
