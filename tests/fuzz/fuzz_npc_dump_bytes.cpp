// npcdump on arbitrary bytes as npc.dat: it must end, with status 0 or 1, and report every
// record its text cannot hold. The model says which records those are; every other record must
// compile back from the text to its bytes with those behind string lengths zeroed, and the note
// about such bytes must come exactly when a record had any.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/harness.h"
#include "tests/fuzz/npc_runs.h"

namespace {

// What a record holds as npcmake would write it: its counts and texts, zeros elsewhere. False
// when no text can give the record (a count or length above its limit, a CR or Ctrl-Z in a text
// in use, text above a count).
bool canonical(const std::string& image, std::string& form) {
  form.assign(npcImageSize, '\0');
  bool representable = true;
  auto text = [&](std::size_t offset, std::size_t maximum, bool used) {
    const std::size_t length = static_cast<unsigned char>(image[offset]);
    if (!used) {
      if (length != 0) representable = false;
      return;
    }
    if (length > maximum) {
      representable = false;
      return;
    }
    form.replace(offset, 1 + length, image, offset, 1 + length);
    for (std::size_t i = 1; i <= length; ++i) {
      if (image[offset + i] == '\r' || image[offset + i] == '\x1A') representable = false;
    }
  };
  const std::size_t huh = static_cast<unsigned char>(image[2185]);
  const std::size_t keywords = static_cast<unsigned char>(image[2184]);
  if (huh > 3 || keywords > 5) representable = false;
  form[2185] = image[2185];
  form[2184] = image[2184];
  text(0, 15, true);
  for (std::size_t k = 0; k < 3; ++k) text(2001 + 61 * k, 60, k < huh);
  for (std::size_t j = 0; j < 5; ++j) {
    const std::size_t slot = 16 + 397 * j;
    const bool used = j < keywords;
    const std::size_t lines = static_cast<unsigned char>(image[slot]);
    if (used) {
      form[slot] = image[slot];
      if (lines > 5) representable = false;
    } else if (lines != 0) {
      representable = false;
    }
    text(slot + 381, 15, used);
    for (std::size_t i = 0; i < 5; ++i) text(slot + 1 + 76 * i, 75, used && i < lines);
  }
  return representable;
}

bool reported(const std::string& err, std::size_t record) {
  return err.find("npcdump: npc.dat: record " + std::to_string(record) + ": ") != std::string::npos;
}

// The comment lines of the text tell every problem, above the record's block.
bool toldInText(const std::string& text, std::size_t record) {
  return text.find("\r\nrecord " + std::to_string(record) + "\r\nproblem: ") != std::string::npos;
}

std::size_t linesOf(const std::string& err, const std::string& part) {
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = err.find(part, at)) != std::string::npos; at += part.size()) {
    ++lines;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  enterWorkDirectory();
  const std::string data(reinterpret_cast<const char*>(bytes), size);
  NpcRunResult dump = runNpcDump(data, false);
  require(dump.data == data, "the dumper never changes the file");
  require(dump.status == 0 || dump.status == 1, "status 0 or 1 on a readable file");
  const std::string& text = dump.output.out;
  require(text.size() >= 5 && text.compare(text.size() - 5, 5, "EOF\r\n") == 0,
          "the text ends with its EOF line");

  const std::size_t whole = size / npcImageSize;
  // Standard error shows the first 50 problems, then how many more there were.
  const bool hidden =
      dump.output.err.find(" not shown (only the first 50 are)") != std::string::npos;
  const std::size_t shown = linesOf(dump.output.err, "npcdump: npc.dat: ") -
                            linesOf(dump.output.err, "npcdump: npc.dat: warning: ");
  require(hidden ? shown == 50 : shown <= 50, "at most 50 problems shown");
  bool anyProblem = false;
  bool anyStray = false;
  std::string forms;
  std::string form;
  std::vector<bool> clean(whole);
  for (std::size_t r = 0; r < whole; ++r) {
    const std::string image = data.substr(r * npcImageSize, npcImageSize);
    clean[r] = canonical(image, form);
    if (!hidden) {
      require(reported(dump.output.err, r) == !clean[r], "exactly the records it cannot hold told");
    }
    if (!clean[r]) require(toldInText(text, r), "a record it cannot hold told in the text");
    anyProblem = anyProblem || !clean[r];
    if (clean[r]) anyStray = anyStray || form != image;
    forms += form;
  }
  const bool partial = size % npcImageSize != 0;
  if (!hidden)
    require(reported(dump.output.err, whole) == partial, "a partial record at the end told");
  require((dump.output.err.rfind("npcdump: npc.dat: its " + std::to_string(size) +
                                     " bytes are not a whole number of 2186-byte records",
                                 0) == 0) == (partial && whole > 0),
          "a size of no whole number of records told first");
  anyProblem = anyProblem || partial;
  require(dump.status == (anyProblem ? 1 : 0), "status 1 exactly when something was told");
  const bool strayNoted =
      dump.output.err.find("warning: bytes behind string lengths") != std::string::npos;
  if (!anyProblem) require(strayNoted == anyStray, "stray bytes noted when there are any");
  if (anyStray) require(strayNoted, "stray bytes noted");

  NpcRunResult make = runNpcMake(text, false);
  require(make.status == 0, "the dumped text compiles");
  require(make.data.size() == whole * npcImageSize, "one rebuilt record per whole record");
  for (std::size_t r = 0; r < whole; ++r) {
    if (clean[r]) {
      require(make.data.compare(r * npcImageSize, npcImageSize, forms, r * npcImageSize,
                                npcImageSize) == 0,
              "a record told of nothing rebuilds as it was, stray bytes zeroed");
    }
  }
  return 0;
}
