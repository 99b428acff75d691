// The memory host's file services: the letter-case rule, the numbers of their failures, reads at
// and past the end, writes that lengthen a file, a replacement taking its target's place, and no
// console; a host with every call of its own, and the calls it cannot serve failing without
// reaching a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "host/memory_host.h"
#include "tests/support/temp_dir.h"

namespace {

// A file that was there on the disk but could not be opened fails the size a replacement reads
// too, with the number and the words of that failure; a file put over it again opens.
TEST(MemoryHost, AnUnreadableFileFailsAsOnTheDisk) {
  MemoryHost memory(systemHost());
  memory.putFile("npc.dat", std::string(2 * 2186, 'o'));
  std::int64_t size = 0;
  EXPECT_EQ(memory.replacedFileSize("NPC.DAT", size), 0);
  EXPECT_EQ(size, 2 * 2186);
  EXPECT_EQ(memory.replacedFileSize("missing.dat", size), 0);
  EXPECT_EQ(size, -1);
  memory.putUnopenable("npc.dat", 5, "another program has npc.dat open");
  HostHandle handle = noHostHandle;
  for (std::uint8_t access : {0, 1, 2}) {
    EXPECT_EQ(memory.openFile("npc.dat", access, handle), 5);
    EXPECT_EQ(memory.failureText(), "another program has npc.dat open");
  }
  EXPECT_EQ(memory.openText("npc.dat", handle), 5);
  EXPECT_EQ(memory.replacedFileSize("npc.dat", size), 5);
  memory.putFile("npc.dat", "x");
  ASSERT_EQ(memory.openText("npc.dat", handle), 0);
  EXPECT_EQ(memory.replacedFileSize("npc.dat", size), 0);
  EXPECT_EQ(size, 1);
}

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

// Host and each of its interfaces have pure calls alone, so a host that leaves one out does not
// compile: the memory host defines every call itself and none comes from a host of the system.
static_assert(std::is_abstract_v<HostFiles> && std::is_abstract_v<HostReplacements> &&
              std::is_abstract_v<HostStreams> && std::is_abstract_v<HostProcess> &&
              std::is_abstract_v<Host>);
static_assert(!std::is_abstract_v<MemoryHost>);
static_assert(!std::is_base_of_v<HostWrapper, MemoryHost>);

// The working directory for as long as the object lives.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDirectory() { std::filesystem::current_path(before_); }

 private:
  std::filesystem::path before_;
};

// What the memory host cannot serve fails as its own file services fail, and no file of the disk
// is reached: run in an empty working directory, with a file of another directory open through
// the system host, the calls on handles it did not give (that file's, its standard input, the
// standard handles), on names it does not hold (that file's among them) and the release of a
// replacement that names that file leave the directory empty and the file as it was, still open.
TEST(MemoryHost, CallsItCannotServeFailAndReachNoFile) {
  TempDir empty;
  TempDir elsewhere;
  const std::string real = elsewhere / "npc.dat";
  writeFile(real, "real");
  HostHandle realHandle = noHostHandle;
  ASSERT_EQ(systemHost().openFile(real, 2, realHandle), 0);
  {
    WorkingDirectory inEmpty(empty.path());
    MemoryHost memory(systemHost());
    EXPECT_EQ(memory.standardInput(), noHostHandle);

    char buffer[4];
    std::uint32_t count = 0;
    std::int64_t size = 0;
    bool same = true;
    struct HandleCall {
      const char* name;
      std::function<std::uint16_t(HostHandle)> call;
    };
    const HandleCall handleCalls[] = {
        {"read", [&](HostHandle h) { return memory.read(h, buffer, sizeof buffer, count); }},
        {"write", [&](HostHandle h) { return memory.write(h, "x", 1, count); }},
        {"seek", [&](HostHandle h) { return memory.seek(h, 0); }},
        {"fileSize", [&](HostHandle h) { return memory.fileSize(h, size); }},
        {"truncate", [&](HostHandle h) { return memory.truncate(h, 0); }},
        {"flush", [&](HostHandle h) { return memory.flush(h); }},
        {"lockExclusive", [&](HostHandle h) { return memory.lockExclusive(h, nullptr); }},
        {"sameFile", [&](HostHandle h) { return memory.sameFile(h, real, same); }},
        {"close", [&](HostHandle h) { return memory.close(h); }},
    };
    const HostHandle foreign[] = {realHandle, memory.standardInput(), HostHandle{0}, HostHandle{1},
                                  HostHandle{2}};
    for (const HandleCall& c : handleCalls) {
      for (HostHandle handle : foreign) {
        EXPECT_EQ(c.call(handle), 6) << c.name << " of handle " << handle;
        EXPECT_EQ(memory.failureText(), "the handle is not open") << c.name;
      }
    }
    EXPECT_FALSE(same);

    for (const std::string& name : {std::string("npc.txt"), std::string("npc.dat"), real}) {
      HostHandle handle = realHandle;
      EXPECT_EQ(memory.openText(name, handle), 2) << name;
      EXPECT_EQ(handle, noHostHandle) << name;
      EXPECT_EQ(memory.openFile(name, 0x42, handle), 2) << name;
      EXPECT_EQ(memory.remove(name.c_str()), 2) << name;
      PathKind kind = PathKind::regular;
      EXPECT_EQ(memory.pathKind(name, kind), 0) << name;
      EXPECT_EQ(kind, PathKind::missing) << name;
      EXPECT_FALSE(memory.pathReadOnly(name)) << name;
      std::string inUse;
      EXPECT_EQ(memory.nameInUse(name, inUse), 0) << name;
      EXPECT_EQ(inUse, name);
      std::vector<std::string> others{"stale"};
      EXPECT_EQ(memory.otherSpellings(name, others), 0) << name;
      EXPECT_TRUE(others.empty()) << name;
    }

    HostReplacement foreignReplacement;
    foreignReplacement.target = real;
    foreignReplacement.handle = realHandle;
    foreignReplacement.keeper = realHandle;
    foreignReplacement.original = realHandle;
    memory.releaseReplacement(foreignReplacement);

    // What it can serve stays in memory too: a file created, written and put in a target's place.
    HostReplacement replacement;
    ASSERT_EQ(memory.createReplacement("npc.dat", replacement), 0);
    ASSERT_EQ(memory.write(replacement.handle, "new", 3, count), 0);
    ASSERT_EQ(memory.flush(replacement.handle), 0);
    ASSERT_EQ(memory.close(replacement.handle), 0);
    ASSERT_EQ(memory.replace(replacement), 0);
    memory.releaseReplacement(replacement);
    EXPECT_EQ(*memory.file("npc.dat"), "new");

    EXPECT_TRUE(directoryEntries(empty.path()).empty());
  }
  EXPECT_TRUE(directoryEntries(empty.path()).empty());
  EXPECT_EQ(directoryEntries(elsewhere.path()), std::vector<std::string>{"npc.dat"});
  EXPECT_EQ(readFile(real), "real");
  // The file's handle is still open: the memory host closed nothing of the system's.
  std::int64_t size = 0;
  EXPECT_EQ(systemHost().fileSize(realHandle, size), 0);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(systemHost().close(realHandle), 0);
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

// A refusal of the replacement step itself (another program holds the file open): the new file
// is made, and replace fails with the number and text, the old bytes in place.
TEST(MemoryHost, ARefusedReplaceLeavesTheOldBytes) {
  MemoryHost memory(systemHost());
  memory.putFile("npc.dat", "old");
  memory.refuseReplace("npc.dat", 5, "another program has npc.dat open; close it and run again");
  for (const char* name : {"npc.dat", "NPC.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(memory.checkReplacement(name), 0);
    EXPECT_EQ(memory.checkReplace(name), 5);
    HostReplacement replacement;
    ASSERT_EQ(memory.createReplacement(name, replacement), 0);
    std::uint32_t written = 0;
    ASSERT_EQ(memory.write(replacement.handle, "new", 3, written), 0);
    ASSERT_EQ(memory.close(replacement.handle), 0);
    EXPECT_EQ(memory.replace(replacement), 5);
    EXPECT_EQ(memory.failureText(), "another program has npc.dat open; close it and run again");
    EXPECT_EQ(*memory.file("npc.dat"), "old");
  }
  EXPECT_EQ(memory.checkReplace("other.dat"), 0);
}

}  // namespace
