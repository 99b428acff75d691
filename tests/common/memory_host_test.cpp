// The memory host's file services: the letter-case rule, the numbers of their failures, reads at
// and past the end, writes that lengthen a file, a replacement taking its target's place, and no
// console.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/memory_host.h"

namespace {

TEST(MemoryHost, FileServicesAndTheirFailures) {
  MemoryHost memory(systemHost());
  memory.putFile("npc.txt", "abc");
  memory.putFile("TWO.dat", "");
  memory.putFile("two.DAT", "");
  HostHandle text = noHostHandle;
  ASSERT_EQ(memory.openText("npc.txt", text), 0);
  char buffer[8];
  std::uint32_t got = 0;
  EXPECT_EQ(memory.read(text, buffer, 2, got), 0);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(memory.read(text, buffer, 8, got), 0);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(buffer[0], 'c');
  EXPECT_EQ(memory.read(text, buffer, 8, got), 0);
  EXPECT_EQ(got, 0u);
  std::uint32_t written = 0;
  EXPECT_EQ(memory.write(text, "x", 1, written), 5);  // opened for reading
  EXPECT_EQ(memory.seek(text, -1), 156);
  EXPECT_EQ(memory.close(text), 0);
  EXPECT_EQ(memory.close(text), 6);
  EXPECT_EQ(memory.read(text, buffer, 1, got), 6);

  struct Case {
    const char* name;
    std::uint8_t access;
    std::uint16_t number;
  };
  const Case opens[] = {
      {"npc.txt", 0, 0},
      {"npc.txt", 1, 0},
      {"npc.txt", 2, 0},
      {"npc.txt", 3, 12},
      {"NPC.TXT", 0, 0},
      {"missing", 2, 2},
      {"two.dat", 0, 2},  // two names match it without regard
                          // to case, none exactly
      {"TWO.dat", 0, 0},
  };
  for (const Case& c : opens) {
    HostHandle handle = noHostHandle;
    EXPECT_EQ(memory.openFile(c.name, static_cast<std::uint8_t>(c.access | 0x40), handle), c.number)
        << c.name << " access " << int(c.access);
    if (c.number == 0) {
      EXPECT_EQ(memory.close(handle), 0);
    }
  }
  PathKind kind = PathKind::regular;
  EXPECT_EQ(memory.pathKind("missing", kind), 0);
  EXPECT_EQ(kind, PathKind::missing);
  EXPECT_EQ(memory.pathKind("npc.txt", kind), 0);
  EXPECT_EQ(kind, PathKind::regular);
  EXPECT_EQ(memory.remove("missing"), 2);
  EXPECT_EQ(memory.consoleWrite("table", 5), 0);
  EXPECT_FALSE(memory.consoleIsStandardError());
}

TEST(MemoryHost, WritesLengthenAFileAndAReplacementTakesItsTargetsPlace) {
  MemoryHost memory(systemHost());
  memory.putFile("npc.dat", "old");
  HostReplacement replacement;
  ASSERT_EQ(memory.createReplacement("npc.dat", replacement), 0);
  std::uint32_t written = 0;
  ASSERT_EQ(memory.seek(replacement.handle, 2), 0);
  ASSERT_EQ(memory.write(replacement.handle, "new", 3, written), 0);
  EXPECT_EQ(written, 3u);
  std::int64_t size = 0;
  EXPECT_EQ(memory.fileSize(replacement.handle, size), 0);
  EXPECT_EQ(size, 5);
  bool same = true;
  EXPECT_EQ(memory.sameFile(replacement.handle, "npc.dat", same), 0);
  EXPECT_FALSE(same);
  EXPECT_EQ(*memory.file("npc.dat"), "old");
  ASSERT_EQ(memory.close(replacement.handle), 0);
  ASSERT_EQ(memory.replace(replacement), 0);
  EXPECT_EQ(*memory.file("npc.dat"), std::string("\0\0new", 5));
  EXPECT_EQ(memory.file(replacement.created), nullptr);
  HostHandle data = noHostHandle;
  ASSERT_EQ(memory.openFile("npc.dat", 2, data), 0);
  EXPECT_EQ(memory.truncate(data, 1), 0);
  EXPECT_EQ(*memory.file("npc.dat"), std::string(1, '\0'));
  EXPECT_EQ(memory.sameFile(data, "npc.dat", same), 0);
  EXPECT_TRUE(same);
}

}  // namespace

namespace {

// The other spellings of a name: the files whose last part differs from it in letter case alone,
// in the order of their bytes, and none when no file has the name exactly.
TEST(MemoryHost, OtherSpellingsDifferInTheLetterCaseOfTheLastPartAlone) {
  MemoryHost memory(systemHost());
  for (const char* name :
       {"game/npc.txt", "game/NPC.TXT", "game/Npc.txt", "GAME/npc.txt", "game/npc.txt.bak"}) {
    memory.putFile(name, "");
  }
  std::vector<std::string> others;
  ASSERT_EQ(memory.otherSpellings("game/npc.txt", others), 0);
  EXPECT_EQ(others, (std::vector<std::string>{"game/NPC.TXT", "game/Npc.txt"}));
  ASSERT_EQ(memory.otherSpellings("game/npc.TXT", others), 0);
  EXPECT_TRUE(others.empty());
}

// Writes only measured: the sizes are those of the writes, the bytes read back zeros (the bytes a
// file held before them stay), and a replacement and a cut keep the measure.
TEST(MemoryHost, MeasuredWritesKeepSizesAndNoBytes) {
  MemoryHost memory(systemHost(), MemoryHost::Writes::measured);
  memory.putFile("data", "abcdef");
  HostHandle handle = noHostHandle;
  ASSERT_EQ(memory.openFile("data", 2, handle), 0);
  std::uint32_t written = 0;
  ASSERT_EQ(memory.seek(handle, 4), 0);
  ASSERT_EQ(memory.write(handle, "XYZW", 4, written), 0);
  EXPECT_EQ(written, 4u);
  std::int64_t size = 0;
  ASSERT_EQ(memory.fileSize(handle, size), 0);
  EXPECT_EQ(size, 8);
  ASSERT_EQ(memory.seek(handle, 0), 0);
  char bytes[10] = {};
  std::uint32_t got = 0;
  ASSERT_EQ(memory.read(handle, bytes, sizeof bytes, got), 0);
  EXPECT_EQ(std::string(bytes, got), std::string("abcdef\0\0", 8));
  ASSERT_EQ(memory.truncate(handle, 5), 0);
  ASSERT_EQ(memory.fileSize(handle, size), 0);
  EXPECT_EQ(size, 5);
  memory.close(handle);

  HostReplacement replacement;
  ASSERT_EQ(memory.createReplacement("npc.dat", replacement), 0);
  ASSERT_EQ(memory.write(replacement.handle, std::string(2186, 'r').data(), 2186, written), 0);
  memory.close(replacement.handle);
  ASSERT_EQ(memory.replace(replacement), 0);
  ASSERT_EQ(memory.openFile("npc.dat", 0, handle), 0);
  ASSERT_EQ(memory.fileSize(handle, size), 0);
  EXPECT_EQ(size, 2186);
  ASSERT_NE(memory.file("npc.dat"), nullptr);
  EXPECT_TRUE(memory.file("npc.dat")->empty());
}

}  // namespace

namespace {

// What a check copies from the disk: a file by its size alone, a file that cannot be opened, a
// replacement the disk would refuse.
TEST(MemoryHost, SizedUnopenableAndRefusedFilesAnswerAsTheDiskDid) {
  MemoryHost memory(systemHost());
  memory.putSizedFile("npc.dat", 3LL * 1000 * 1000 * 1000);
  HostHandle data = noHostHandle;
  ASSERT_EQ(memory.openFile("NPC.DAT", 64, data), 0);
  std::int64_t size = 0;
  EXPECT_EQ(memory.fileSize(data, size), 0);
  EXPECT_EQ(size, 3LL * 1000 * 1000 * 1000);
  ASSERT_EQ(memory.seek(data, 2999999990), 0);
  char tail[16] = {'x'};
  std::uint32_t got = 0;
  EXPECT_EQ(memory.read(data, tail, sizeof tail, got), 0);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(std::string(tail, 10), std::string(10, '\0'));
  EXPECT_EQ(*memory.file("npc.dat"), "") << "no byte is kept";

  memory.putUnopenable("npc.txt", 5, "it is a FIFO, not a regular file");
  HostHandle text = noHostHandle;
  EXPECT_EQ(memory.openText("npc.txt", text), 5);
  EXPECT_EQ(memory.failureText(), "it is a FIFO, not a regular file");
  EXPECT_EQ(memory.openFile("npc.txt", 64, text), 5);
  memory.putFile("npc.txt", "#@Ann\r\n");
  EXPECT_EQ(memory.openText("npc.txt", text), 0) << "a file put again opens";

  EXPECT_EQ(memory.checkReplacement("npc.dat"), 0);
  memory.refuseReplacement("npc.dat", 150, "Read-only file system");
  HostReplacement replacement;
  for (const char* name : {"npc.dat", "NPC.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(memory.checkReplacement(name), 150);
    EXPECT_EQ(memory.createReplacement(name, replacement), 150);
    EXPECT_EQ(memory.failureText(), "Read-only file system");
  }
  EXPECT_EQ(memory.checkReplacement("other.dat"), 0);
}

}  // namespace
