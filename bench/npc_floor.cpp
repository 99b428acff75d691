// npc_floor: the least work that compiling an npc.txt allows, as the floor for npcmake's speed.
// It makes the npc.dat that npcmake makes from the benchmark's texts, with the calls the format
// needs and no more: the reads of the text (16384 bytes at a time, as npcmake reads, the lines
// found in them eight bytes at a time, as npcmake finds them), then for each NPC one table line,
// one size query, one seek and one 2186-byte write. The file-level steps of a safe rebuild are the
// same as npcmake's: the records go into a new file beside npc.dat, which is flushed to storage and
// renamed over npc.dat at the end. No checks, no diagnostics: it is run only on texts it can read.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "floor_text.h"

namespace {

constexpr unsigned recordSize = 2186;
constexpr unsigned nameOffset = 0;
constexpr unsigned keywordsOffset = 16;
constexpr unsigned keywordSize = 397;
constexpr unsigned keywordLinesOffset = 1;
constexpr unsigned keywordOffset = 381;
constexpr unsigned huhLinesOffset = 2001;
constexpr unsigned keywordCountOffset = 2184;
constexpr unsigned huhCountOffset = 2185;

unsigned char record[recordSize];
unsigned char line[256];
unsigned lineLength = 0;

// How many bytes from the read position are held and are none of CR, LF and Ctrl-Z: eight at a
// time while none of the eight is a control byte (below 27), byte by byte through a word that
// holds one.
unsigned plainBytes() {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  const unsigned char* from = buffer + next;
  const unsigned room = fill - next;
  unsigned n = 0;
  for (;;) {
    while (n + 8 <= room) {
      std::uint64_t eight;
      std::memcpy(&eight, from + n, 8);
      if (((eight - ones * 27) & ~eight & highs) != 0) break;
      n += 8;
    }
    const unsigned stop = room - n > 8 ? n + 8 : room;
    for (; n < stop; ++n) {
      if (from[n] == 13 || from[n] == 10 || from[n] == 26) return n;
    }
    if (n == room) return n;
  }
}

// One line into line, at most maximum bytes kept; CR, LF and CR LF end it, a Ctrl-Z the text.
void readLine(unsigned maximum) {
  lineLength = 0;
  for (;;) {
    if (peek() < 0) return;
    const unsigned n = plainBytes();
    const unsigned kept = n < maximum - lineLength ? n : maximum - lineLength;
    std::memcpy(line + lineLength, buffer + next, kept);
    lineLength += kept;
    next += n;
    if (next == fill) continue;
    const unsigned char c = buffer[next];
    if (c == 26) {
      ended = true;
      return;
    }
    ++next;
    if (c == '\r' && peek() == '\n') ++next;
    return;
  }
}

void keep(unsigned offset, unsigned maximum) {
  unsigned length = lineLength < maximum ? lineLength : maximum;
  record[offset] = static_cast<unsigned char>(length);
  std::memcpy(record + offset + 1, line, length);
}

// The count of a count line; the benchmark's texts hold plain digits.
unsigned count() {
  readLine(255);
  unsigned value = 0;
  for (unsigned i = 0; i < lineLength; ++i) value = value * 10 + (line[i] - '0');
  return value;
}

unsigned put(char* to, unsigned value) {
  char digits[12];
  unsigned n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (unsigned i = 0; i < n; ++i) to[i] = digits[n - 1 - i];
  return n;
}

unsigned padded(char* to, unsigned length) {
  while (length < 17) to[length++] = ' ';
  return length;
}

}  // namespace

int main() {
  text = open("npc.txt", O_RDONLY | O_CLOEXEC);
  int console = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (console < 0) console = STDERR_FILENO;
  const char* const newName = "npc.dat.floor-new";
  unlink(newName);
  int data = open(newName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (text < 0 || data < 0) return 2;
  struct stat old;
  if (stat("npc.dat", &old) == 0) fchmod(data, old.st_mode & 07777);

  static const char heading[] =
      "NPC Name        #Huh?          #Words\r\n-------------------------------------\r\n";
  write(console, heading, sizeof heading - 1);

  for (;;) {
    readLine(255);
    if (ended && lineLength == 0) break;
    if (lineLength == 3 && (line[0] | 32) == 'e' && (line[1] | 32) == 'o' &&
        (line[2] | 32) == 'f') {
      break;
    }
    if (lineLength < 2 || line[0] != '#' || line[1] != '@') continue;

    std::memset(record, 0, sizeof record);
    std::memmove(line, line + 2, lineLength - 2);
    lineLength -= 2;
    keep(nameOffset, 15);
    const unsigned huhCount = count();
    for (unsigned k = 0; k < huhCount && k < 3; ++k) {
      readLine(60);
      keep(huhLinesOffset + 61 * k, 60);
    }
    const unsigned keywordCount = count();
    if (keywordCount > 5) break;
    for (unsigned j = 0; j < keywordCount; ++j) {
      const unsigned slot = keywordsOffset + keywordSize * j;
      readLine(15);
      keep(slot + keywordOffset, 15);
      const unsigned lineCount = count();
      if (lineCount > 5) return 0;
      for (unsigned i = 0; i < lineCount; ++i) {
        readLine(75);
        keep(slot + keywordLinesOffset + 76 * i, 75);
      }
      record[slot] = static_cast<unsigned char>(lineCount);
    }
    record[keywordCountOffset] = static_cast<unsigned char>(keywordCount);
    record[huhCountOffset] = static_cast<unsigned char>(huhCount);

    char row[64];
    unsigned length = record[nameOffset];
    std::memcpy(row, record + nameOffset + 1, length);
    length = padded(row, length);
    length = 17 + padded(row + 17, put(row + 17, huhCount));
    length += put(row + length, keywordCount);
    row[length++] = '\r';
    row[length++] = '\n';
    write(console, row, length);

    struct stat info;
    fstat(data, &info);
    lseek(data, info.st_size / recordSize * recordSize, SEEK_SET);
    if (write(data, record, recordSize) != recordSize) return 101;
  }
  fsync(data);
  close(data);
  close(text);
  return rename(newName, "npc.dat") == 0 ? 0 : 5;
}
