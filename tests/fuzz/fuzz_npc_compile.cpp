// The npc compile run on arbitrary source bytes over an arbitrary earlier npc.dat, against a
// model built on the reference reader. Input: two bytes (little-endian) giving the length of the
// earlier npc.dat, its bytes, then the bytes of npc.txt. Each input is run twice.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/failure_path.h"
#include "host/host.h"
#include "npc/compile_run.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/npc_runs.h"
#include "tests/fuzz/reference.h"
#include "tests/support/npc_texts.h"

namespace {

// A run, and the new files it left in the directory.
struct Result : NpcRunResult {
  std::size_t leftovers;
};

std::size_t newFilesLeft() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().rfind(".npc.dat.", 0) == 0) ++count;
  }
  return count;
}

Result runOnce(const std::string& oldData, const std::string& source) {
  Result result{runNpcMake(source, false, oldData), newFilesLeft()};
  require(readFile("npc.txt") == source, "npc.txt is never changed");
  return result;
}

void putShort(std::string& image, std::size_t offset, const std::string& text,
              std::size_t maxLength) {
  std::string kept = text.substr(0, maxLength);
  image[offset] = static_cast<char>(kept.size());
  image.replace(offset + 1, kept.size(), kept);
}

// A name as the table shows it: a control byte (below 32 but the tab, and 127) as "?", and each
// byte of the UTF-8 form of a C1 control (C2 80 to C2 9F) or of a control of the text direction
// (E2 80 AA to E2 80 AE, E2 81 A6 to E2 81 A9) as "?".
std::string shownInTable(std::string name) {
  auto at = [&](std::size_t i) {
    return i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = at(i);
    std::size_t masked = 0;
    if ((c < 32 && c != '\t') || c == 127) {
      masked = 1;
    } else if (c == 0xC2 && at(i + 1) >= 0x80 && at(i + 1) <= 0x9F) {
      masked = 2;
    } else if (c == 0xE2 && ((at(i + 1) == 0x80 && at(i + 2) >= 0xAA && at(i + 2) <= 0xAE) ||
                             (at(i + 1) == 0x81 && at(i + 2) >= 0xA6 && at(i + 2) <= 0xA9))) {
      masked = 3;
    }
    for (std::size_t k = 0; k < masked; ++k) name[i + k] = '?';
    if (masked > 0) i += masked - 1;
  }
  return name;
}

// The run as the rules of npc.txt give it.
struct Model {
  int status = 0;
  std::string console =
      "NPC Name        #Huh?          #Words\r\n-------------------------------------\r\n";
  std::string data;
  int blocks = 0;  // NPC blocks begun
};

Model model(const std::string& source) {
  Model m;
  ModelText text(source);
  auto count = [&](std::int32_t maximum, std::int32_t& value) {
    value = modelTextToNumber(text.readLine(255));
    return value >= 0 && value <= maximum;
  };
  for (;;) {
    if (text.atEnd()) return m;
    std::string line = text.readLine(255);
    std::string upper = line;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    if (upper == "EOF") return m;
    if (line.size() < 2 || line[0] != '#' || line[1] != '@') continue;
    ++m.blocks;
    std::string image(npcImageSize, '\0');
    std::string name = line.substr(2, 15);
    putShort(image, 0, name, 15);
    std::int32_t huh = 0;
    if (!count(3, huh)) {
      m.status = 201;
      return m;
    }
    for (int k = 0; k < huh; ++k) putShort(image, 2001 + 61 * k, text.readLine(60), 60);
    std::int32_t keywords = 0;
    if (!count(5, keywords)) {
      m.status = 201;
      return m;
    }
    for (int j = 0; j < keywords; ++j) {
      std::size_t slot = 16 + 397 * j;
      putShort(image, slot + 381, text.readLine(15), 15);
      std::int32_t lines = 0;
      if (!count(5, lines)) {
        m.status = 201;
        return m;
      }
      image[slot] = static_cast<char>(lines);
      for (int i = 0; i < lines; ++i) putShort(image, slot + 1 + 76 * i, text.readLine(75), 75);
    }
    image[2184] = static_cast<char>(keywords);
    image[2185] = static_cast<char>(huh);
    m.console += npcTableLine(shownInTable(name), static_cast<std::size_t>(huh),
                              static_cast<std::size_t>(keywords));
    m.data += image;
  }
}

bool zeroFrom(const std::string& image, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (image[i] != '\0') return false;
  }
  return true;
}

// The layout invariants of every record npcmake writes, checked on the file alone.
void checkRecord(const std::string& image) {
  auto length = [&](std::size_t at) { return static_cast<unsigned char>(image[at]); };
  auto shortField = [&](std::size_t at, std::size_t maxLength) {
    require(length(at) <= maxLength, "a string within its maximum");
    require(zeroFrom(image, at + 1 + length(at), at + 1 + maxLength), "zeros behind a string");
  };
  std::size_t keywords = length(2184);
  std::size_t huh = length(2185);
  require(keywords <= 5 && huh <= 3, "the counts within their ranges");
  shortField(0, 15);
  for (std::size_t j = 0; j < 5; ++j) {
    std::size_t slot = 16 + 397 * j;
    if (j >= keywords) {
      require(zeroFrom(image, slot, slot + 397), "slots above the keyword count are empty");
      continue;
    }
    std::size_t lines = length(slot);
    require(lines <= 5, "a line count within its range");
    for (std::size_t i = 0; i < 5; ++i) {
      if (i < lines) {
        shortField(slot + 1 + 76 * i, 75);
      } else {
        require(zeroFrom(image, slot + 1 + 76 * i, slot + 77 + 76 * i), "unused lines empty");
      }
    }
    shortField(slot + 381, 15);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    if (k < huh) {
      shortField(2001 + 61 * k, 60);
    } else {
      require(zeroFrom(image, 2001 + 61 * k, 2062 + 61 * k), "unused Huh lines empty");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enterWorkDirectory();
  if (size < 2) return 0;
  std::size_t oldLength = data[0] | static_cast<std::size_t>(data[1]) << 8;
  if (oldLength > size - 2) oldLength = size - 2;
  const std::string oldData(reinterpret_cast<const char*>(data + 2), oldLength);
  const std::string source(reinterpret_cast<const char*>(data + 2 + oldLength),
                           size - 2 - oldLength);

  Result first = runOnce(oldData, source);
  Result second = runOnce(oldData, source);
  require(first.status == second.status && first.data == second.data &&
              first.output.console == second.output.console &&
              first.output.out == second.output.out && first.output.err == second.output.err,
          "the same input gives the same run twice");

  if (ModelText(source).utf16) {
    require(first.status == 106 && first.data == oldData && first.output.console.empty(),
            "a UTF-16 text is refused before npc.dat is touched");
    return 0;
  }
  Model expected = model(source);
  // A text without an NPC block leaves an npc.dat that holds a whole record as it was.
  if (expected.status == 0 && expected.blocks == 0 && oldData.size() >= npcImageSize) {
    expected.status = 65;
  }
  require(first.status == expected.status, "the exit status is the model's");
  require(first.output.console == expected.console, "the table is the model's");
  // A complete run puts the new npc.dat in place; a failed one leaves the old one.
  require(first.data == (expected.status == 0 ? expected.data : oldData), "npc.dat is the model's");
  require(first.leftovers == 0, "no new file is left behind");
  if (expected.status == 0) {
    require(first.data.size() % npcImageSize == 0, "npc.dat holds whole records");
    for (std::size_t at = 0; at < first.data.size(); at += npcImageSize) {
      checkRecord(first.data.substr(at, npcImageSize));
    }
  }
  if (first.status == 0) {
    require(first.output.out.empty(), "nothing on standard output after a complete run");
  } else if (first.status == 65) {
    require(first.output.out.empty(), "nothing on standard output after a refusal");
    const std::string diagnostic = withoutWarnings(first.output.err, "npcmake");
    require(diagnostic.rfind("npcmake: npc.txt holds no NPC block", 0) == 0 &&
                diagnostic.find('\n') == diagnostic.size() - 1,
            "one line saying that npc.txt holds no NPC block");
  } else {
    require(isFatalMessage(first.output.out, first.status), "the fatal message");
    require(mixedLineEndWarnings(first.output.err, "npcmake") <= 1,
            "at most one warning of mixed line ends");
    const std::string diagnostic = withoutWarnings(first.output.err, "npcmake");
    require(diagnostic.rfind("npcmake: npc.txt:", 0) == 0 &&
                diagnostic.find('\n') == diagnostic.size() - 1,
            "one diagnostic line naming npc.txt");
  }
  return 0;
}
