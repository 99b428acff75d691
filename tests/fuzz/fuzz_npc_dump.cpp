// npcdump and npcmake round trip on records that npcmake could have written: the input is read
// as a description of up to four NPCs (lengths and counts taken modulo their limits, text bytes
// with every CR and Ctrl-Z changed), the records are dumped, and the text must compile back to
// the same bytes, in both encodings. The first byte chooses UTF-8 (odd) or plain text.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/harness.h"
#include "tests/fuzz/npc_runs.h"

namespace {

struct Input {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t next;
  std::uint8_t take() { return next < size ? bytes[next++] : 0; }
};

// A character a line can hold: CR and Ctrl-Z become other bytes.
char textByte(std::uint8_t byte) {
  return static_cast<char>(byte == 13 || byte == 26 ? byte ^ 0x40 : byte);
}

void putText(std::string& image, std::size_t offset, std::size_t maximum, Input& in) {
  const std::size_t length = in.take() % (maximum + 1);
  image[offset] = static_cast<char>(length);
  for (std::size_t i = 1; i <= length; ++i) image[offset + i] = textByte(in.take());
}

std::string recordOf(Input& in) {
  std::string image(npcImageSize, '\0');
  putText(image, 0, 15, in);
  const std::uint8_t huh = in.take() % 4;
  image[2185] = static_cast<char>(huh);
  for (std::size_t k = 0; k < huh; ++k) putText(image, 2001 + 61 * k, 60, in);
  const std::uint8_t keywords = in.take() % 6;
  image[2184] = static_cast<char>(keywords);
  for (std::size_t j = 0; j < keywords; ++j) {
    const std::size_t slot = 16 + 397 * j;
    putText(image, slot + 381, 15, in);
    const std::uint8_t lines = in.take() % 6;
    image[slot] = static_cast<char>(lines);
    for (std::size_t i = 0; i < lines; ++i) putText(image, slot + 1 + 76 * i, 75, in);
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  enterWorkDirectory();
  Input in{bytes, size, 0};
  const bool utf8 = (in.take() & 1) != 0;
  const std::size_t records = in.take() % 5;
  std::string data;
  for (std::size_t r = 0; r < records; ++r) data += recordOf(in);

  NpcRunResult dump = runNpcDump(data, utf8);
  require(dump.status == 0, "a record npcmake writes dumps with status 0");
  require(dump.output.err.empty(), "nothing to report on a record npcmake writes");
  require(dump.data == data, "the dumper never changes the file");
  require(dump.output.out.size() >= 5 &&
              dump.output.out.compare(dump.output.out.size() - 5, 5, "EOF\r\n") == 0,
          "the text ends with its EOF line");

  NpcRunResult make = runNpcMake(dump.output.out, utf8);
  require(make.status == 0, "the dumped text compiles");
  require(make.output.out.empty(), "the compile of a dumped text says nothing on standard output");
  require(make.data == data, "dump and compile give the same bytes");
  return 0;
}
