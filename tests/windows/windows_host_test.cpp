// The Windows host: its DOS error numbers, the DOS sharing bits as share modes, the read-only
// attribute, paths with '/' and long paths, the program's own path, and the shop updater with
// another process holding its data file open.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/code_page_437.h"
#include "host/host.h"
#include "host/windows/host_windows.h"
#include "tests/support/fatal_message.h"
#include "tests/support/process_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowsErrors, MapWindowsCodesToTheToolsNumbers) {
  struct Case {
    DWORD code;
    std::uint16_t number;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4}, {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_HANDLE, 6},      {ERROR_DISK_FULL, 101},
      {ERROR_HANDLE_DISK_FULL, 101},  {ERROR_WRITE_PROTECT, 150},
      {ERROR_NOT_READY, 152},         {ERROR_SEEK, 156},
      {ERROR_READ_FAULT, 161},        {ERROR_WRITE_FAULT, 160},
      {ERROR_SHARING_VIOLATION, 162}, {ERROR_LOCK_VIOLATION, 162},
      {ERROR_INVALID_NAME, 162},      {ERROR_NOT_ENOUGH_MEMORY, 162},
      {ERROR_INVALID_FUNCTION, 162},  {ERROR_GEN_FAILURE, 162},
  };
  for (const Case& c : cases) EXPECT_EQ(dosErrorOf(c.code), c.number) << "code " << c.code;
}

class WindowsFilesTest : public ::testing::Test {
 protected:
  TempDir dir;
};

// The sharing bits of the first open against the access of a second: what Windows lets through
// is what DOS let through for the same pair.
TEST(WindowsPaths, TheLastPartIsBehindEitherSlashOrTheDrive) {
  struct Case {
    const char* path;
    const char* last;
  };
  const Case cases[] = {
      {"wepshop.dat", "wepshop.dat"},
      {"C:\\Games\\WEPSHOP.DAT", "WEPSHOP.DAT"},
      {"C:/Games/wepshop.dat", "wepshop.dat"},
      {"C:\\Games/mixed\\wepshop.dat", "wepshop.dat"},
      {"C:wepshop.dat", "wepshop.dat"},
      {"\\\\server\\share\\wepshop.dat", "wepshop.dat"},
      {"C:\\Games\\", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(systemHost().lastPathPart(c.path), c.last) << "path " << c.path;
  }
}

TEST_F(WindowsFilesTest, SharingBitsBecomeShareModes) {
  struct Case {
    const char* name;
    std::uint8_t first;   // access and sharing of the first open
    std::uint8_t second;  // of the second, while the first is open
    std::uint16_t number;
  };
  const Case cases[] = {
      {"deny none lets a writer in", 0x42, 0x42, 0},
      {"compatibility lets a writer in", 0x02, 0x02, 0},
      {"deny write lets a reader in", 0x20, 0x00, 0},
      {"deny write keeps a writer out", 0x20, 0x01, 162},
      {"deny read lets a writer in", 0x32, 0x01, 0},
      {"deny read keeps a reader out", 0x32, 0x00, 162},
      {"deny all keeps a reader out", 0x12, 0x00, 162},
      {"an unknown sharing value", 0x52, 0x00, 12},
  };
  writeFile(dir / "shared.dat", "bytes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostHandle first = noHostHandle;
    std::uint16_t opened = systemHost().openFile(dir / "shared.dat", c.first, first);
    if (c.number == 12) {
      EXPECT_EQ(opened, 12);
      continue;
    }
    ASSERT_EQ(opened, 0);
    HostHandle second = noHostHandle;
    EXPECT_EQ(systemHost().openFile(dir / "shared.dat", c.second, second), c.number);
    if (c.number == 0) systemHost().close(second);
    systemHost().close(first);
  }
}

TEST_F(WindowsFilesTest, ABackupIsAWholeCopyThatReplacesAnOlderOne) {
  writeFile(dir / "npc.txt", "the text\r\n");
  writeFile(dir / "npc.txt~", "an older backup, longer than the text\r\n");
  EXPECT_EQ(systemHost().keepBackup(dir / "npc.txt", dir / "npc.txt~"), 0);
  EXPECT_EQ(readFile(dir / "npc.txt~"), "the text\r\n");
  const std::vector<std::string> before = directoryEntries(dir.path());
  EXPECT_EQ(systemHost().keepBackup(dir / "missing.txt", dir / "missing.txt~"), 2);
  EXPECT_EQ(directoryEntries(dir.path()), before);
}

TEST_F(WindowsFilesTest, TheReadOnlyAttributeRefusesWritingWith5) {
  writeFile(dir / "npc.dat", "keep me");
  ASSERT_TRUE(SetFileAttributesW(filePath(dir / "npc.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  HostHandle handle = noHostHandle;
  EXPECT_EQ(systemHost().createFile(dir / "npc.dat", handle), 5);
  EXPECT_EQ(systemHost().openFile(dir / "npc.dat", 2, handle), 5);
  EXPECT_EQ(systemHost().openFile(dir / "npc.dat", 0x42, handle), 5);
  EXPECT_EQ(systemHost().failureText(), "the file is read-only");
  EXPECT_TRUE(systemHost().pathReadOnly(dir / "npc.dat"));
  ASSERT_EQ(systemHost().openFile(dir / "npc.dat", 0, handle), 0);  // reading is allowed
  systemHost().close(handle);
  SetFileAttributesW(filePath(dir / "npc.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(readFile(dir / "npc.dat"), "keep me");
}

TEST_F(WindowsFilesTest, DirectoriesAndMissingPaths) {
  makeDirectory(dir / "npc.dat");
  HostHandle handle = noHostHandle;
  // Only a file on a disk is a source text: a directory or a device is refused.
  EXPECT_EQ(systemHost().openText(dir / "npc.dat", handle), 5);
  EXPECT_EQ(systemHost().openText("NUL", handle), 5);
  EXPECT_EQ(systemHost().failureText(), "it is a device, not a regular file");
  EXPECT_EQ(systemHost().createFile(dir / "npc.dat", handle), 5);
  EXPECT_EQ(systemHost().openFile(dir / "npc.dat", 2, handle), 5);
  PathKind kind = PathKind::missing;
  EXPECT_EQ(systemHost().pathKind(dir / "npc.dat", kind), 0);
  EXPECT_EQ(kind, PathKind::directory);
  EXPECT_EQ(systemHost().openText(dir / "missing", handle), 2);
  EXPECT_EQ(systemHost().openText(dir / "gone/missing", handle), 3);
  EXPECT_EQ(systemHost().pathKind(dir / "gone/x", kind), 0);
  EXPECT_EQ(kind, PathKind::missing);
}

// Names with '\' and with '/', in other letter case, with characters beyond ASCII, and a path
// far beyond MAX_PATH all reach the same files.
TEST_F(WindowsFilesTest, PathsOfEveryForm) {
  std::string deep = dir.path();
  for (int i = 0; i < 6; ++i) deep += "/J\xC3\xBCrgen-" + std::string(50, 'd');
  ASSERT_GT(deep.size(), 300u);
  fs::create_directories(fs::u8path(deep));
  const std::string name = deep + "/npc.txt";
  HostHandle handle = noHostHandle;
  ASSERT_EQ(systemHost().createFile(name, handle), 0);
  std::uint32_t written = 0;
  ASSERT_EQ(systemHost().write(handle, "text", 4, written), 0);
  systemHost().close(handle);
  std::string backslashed = name;
  for (char& c : backslashed) {
    if (c == '/') c = '\\';
  }
  for (const std::string& form : {name, backslashed, deep + "/NPC.TXT"}) {
    SCOPED_TRACE(form);
    ASSERT_EQ(systemHost().openText(form, handle), 0);
    char bytes[8];
    std::uint32_t got = 0;
    EXPECT_EQ(systemHost().read(handle, bytes, sizeof bytes, got), 0);
    EXPECT_EQ(std::string(bytes, got), "text");
    std::int64_t size = 0;
    EXPECT_EQ(systemHost().fileSize(handle, size), 0);
    EXPECT_EQ(size, 4);
    systemHost().close(handle);
  }
}

TEST_F(WindowsFilesTest, TruncateKeepsThePosition) {
  HostHandle handle = noHostHandle;
  ASSERT_EQ(systemHost().createFile(dir / "data", handle), 0);
  std::uint32_t written = 0;
  ASSERT_EQ(systemHost().write(handle, "abcdefgh", 8, written), 0);
  ASSERT_EQ(systemHost().truncate(handle, 3), 0);
  ASSERT_EQ(systemHost().write(handle, "Z", 1, written), 0);  // at 8, behind the new end
  systemHost().close(handle);
  EXPECT_EQ(readFile(dir / "data"), std::string("abc\0\0\0\0\0Z", 9));
}

// npc.dat is rebuilt in a new file beside it that takes its place in one step.
TEST_F(WindowsFilesTest, AReplacementTakesThePlaceOfTheOldFile) {
  writeFile(dir / "npc.dat", "old");
  HostReplacement replacement;
  ASSERT_EQ(systemHost().createReplacement(dir / "npc.dat", replacement), 0);
  EXPECT_EQ(replacement.target, dir / "npc.dat");
  EXPECT_EQ(replacement.created.rfind(dir / ".npc.dat.", 0), 0u) << replacement.created;
  EXPECT_EQ(replacement.created.substr(replacement.created.size() - 4), ".new");
  EXPECT_FALSE(replacement.inPlace);
  std::uint32_t written = 0;
  ASSERT_EQ(systemHost().write(replacement.handle, "new", 3, written), 0);
  ASSERT_EQ(systemHost().flush(replacement.handle), 0);
  EXPECT_EQ(readFile(dir / "npc.dat"), "old");
  ASSERT_EQ(systemHost().close(replacement.handle), 0);
  ASSERT_EQ(systemHost().replace(replacement), 0);
  EXPECT_EQ(readFile(dir / "npc.dat"), "new");
  EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"npc.dat"});

  // A target that may not be written is refused before any new file is made.
  ASSERT_TRUE(SetFileAttributesW(filePath(dir / "npc.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  replacement = HostReplacement{};
  EXPECT_EQ(systemHost().createReplacement(dir / "npc.dat", replacement), 5);
  EXPECT_EQ(systemHost().failureText(), "the file is read-only");
  SetFileAttributesW(filePath(dir / "npc.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
  makeDirectory(dir / "folder");
  replacement = HostReplacement{};
  EXPECT_EQ(systemHost().createReplacement(dir / "folder", replacement), 5);
  EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"folder", "npc.dat"}));

  // The rebuilt file keeps the letter case of the name it replaces, and a file that was not
  // there takes the new file's name.
  writeFile(dir / "SHOP.DAT", "x");
  replacement = HostReplacement{};
  ASSERT_EQ(systemHost().createReplacement(dir / "shop.dat", replacement), 0);
  EXPECT_EQ(replacement.target, dir / "SHOP.DAT");
  systemHost().close(replacement.handle);
  ASSERT_EQ(systemHost().replace(replacement), 0);
  replacement = HostReplacement{};
  ASSERT_EQ(systemHost().createReplacement(dir / "fresh.dat", replacement), 0);
  systemHost().close(replacement.handle);
  ASSERT_EQ(systemHost().replace(replacement), 0);
  EXPECT_EQ(directoryEntries(dir.path()),
            (std::vector<std::string>{"SHOP.DAT", "folder", "fresh.dat", "npc.dat"}));
  fs::remove(dir / "SHOP.DAT");
  fs::remove(dir / "fresh.dat");

  // A stop removes the new file even while it is open.
  replacement = HostReplacement{};
  ASSERT_EQ(systemHost().createReplacement(dir / "npc.dat", replacement), 0);
  EXPECT_EQ(systemHost().remove(replacement.created.c_str()), 0);
  systemHost().close(replacement.handle);
  EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"folder", "npc.dat"}));
}

void setWrittenSecondsAgo(const std::string& path, int seconds) {
  HANDLE file = CreateFileW(filePath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER at;
  at.LowPart = now.dwLowDateTime;
  at.HighPart = now.dwHighDateTime;
  at.QuadPart -= static_cast<ULONGLONG>(seconds) * 10000000ull;
  FILETIME then{at.LowPart, at.HighPart};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &then));
  CloseHandle(file);
}

// A run holds its new file locked while it lives: the next run removes the new files no run
// holds, and only those.
TEST_F(WindowsFilesTest, ANewFileNoRunHoldsIsRemovedByTheNextRun) {
  writeFile(dir / "npc.dat", "old");
  const std::vector<std::string> strangers{".npc.dat.abc12.new", ".npc.dat.abc1234.new",
                                           ".npc.dat.abc123.old", ".wep.dat.abc123.new"};
  for (const std::string& name : strangers) writeFile(dir / name, "x");
  // Files written a minute ago: the one left by a killed run, and one that a run left a moment
  // ago (it may still be about to put it in place).
  writeFile(dir / ".npc.dat.abc123.new", "left by a killed run");
  writeFile(dir / ".npc.dat.xyz789.new", "left a moment ago");
  setWrittenSecondsAgo(dir / ".npc.dat.abc123.new", 60);
  for (const std::string& name : strangers) setWrittenSecondsAgo(dir / name, 60);
  HostReplacement live;
  ASSERT_EQ(systemHost().createReplacement(dir / "npc.dat", live), 0);
  EXPECT_FALSE(fileExists(dir / ".npc.dat.abc123.new"));
  EXPECT_TRUE(fileExists(dir / ".npc.dat.xyz789.new"));
  // The live run's file, older now, stays for its lock.
  setWrittenSecondsAgo(live.created, 60);
  HostReplacement next;
  ASSERT_EQ(systemHost().createReplacement(dir / "npc.dat", next), 0);
  EXPECT_TRUE(fileExists(live.created)) << live.created;
  for (const std::string& name : strangers) EXPECT_TRUE(fileExists(dir / name)) << name;
  EXPECT_EQ(directoryEntries(dir.path()).size(), strangers.size() + 4);
  systemHost().close(live.handle);
  systemHost().close(next.handle);
  EXPECT_EQ(systemHost().remove(live.created.c_str()), 0);
  EXPECT_EQ(systemHost().remove(next.created.c_str()), 0);
}

TEST_F(WindowsFilesTest, SameFileAndTheLockOfTheDataFile) {
  writeFile(dir / "wepshop.dat", std::string(100, 'r'));
  writeFile(dir / "wep.txt", "text");
  HostHandle handle = noHostHandle;
  ASSERT_EQ(systemHost().openFile(dir / "wepshop.dat", 0x42, handle), 0);
  bool same = false;
  EXPECT_EQ(systemHost().sameFile(handle, dir / "WEPSHOP.DAT", same), 0);
  EXPECT_TRUE(same);
  EXPECT_EQ(systemHost().sameFile(handle, dir / "wep.txt", same), 0);
  EXPECT_FALSE(same);
  EXPECT_EQ(systemHost().sameFile(handle, dir / "missing", same), 0);
  EXPECT_FALSE(same);

  ASSERT_EQ(systemHost().lockExclusive(handle, nullptr), 0);
  HANDLE other = CreateFileW(filePath(dir / "wepshop.dat").c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // The records stay open to another reader; only a second taker of the lock is kept out.
  char bytes[100];
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(other, bytes, sizeof bytes, &got, nullptr));
  EXPECT_EQ(got, 100u);
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;
  EXPECT_FALSE(
      LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
  systemHost().close(handle);
  EXPECT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
  CloseHandle(other);
}

// A lock that another handle holds is waited for, first by asking without waiting and then in
// the lock itself, and taken once the other handle lets it go.
TEST_F(WindowsFilesTest, TheLockIsWaitedForWhileAnotherHoldsIt) {
  writeFile(dir / "wepshop.dat", std::string(100, 'r'));
  HANDLE other = CreateFileW(filePath(dir / "wepshop.dat").c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;
  ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
  HostHandle handle = noHostHandle;
  ASSERT_EQ(systemHost().openFile(dir / "wepshop.dat", 0x42, handle), 0);
  const ULONGLONG start = GetTickCount64();
  std::thread releaser([&] {
    Sleep(1500);
    OVERLAPPED same{};
    same.OffsetHigh = 0x40000000;
    UnlockFileEx(other, 0, 1, 0, &same);
  });
  EXPECT_EQ(systemHost().lockExclusive(handle, "test: waiting for the lock\n"), 0);
  const ULONGLONG waited = GetTickCount64() - start;
  releaser.join();
  EXPECT_GE(waited, 1400u);
  // Now this run holds it.
  EXPECT_FALSE(
      LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));
  systemHost().close(handle);
  CloseHandle(other);
}

TEST(WindowsProgram, PathEndsInTheExeAndUsesBackslashes) {
  const std::string path = systemHost().programPath();
  EXPECT_EQ(systemHost().pathSeparator(), '\\');
  ASSERT_GT(path.size(), 4u);
  EXPECT_EQ(path.substr(path.size() - 4), ".exe");
  EXPECT_EQ(path.find('/'), std::string::npos) << path;
  EXPECT_EQ(path[1], ':') << path;
  EXPECT_EQ(path[2], '\\') << path;
}

// What a console window shows for bytes, converted a few units at a time (capacity, at least 2)
// as the writes to the console convert them.
std::wstring shownOf(const std::string& bytes, TextEncoding encoding, std::size_t capacity) {
  std::wstring shown;
  std::vector<wchar_t> units(capacity);
  const unsigned char* next = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    std::size_t written = 0;
    const std::size_t taken =
        consoleCharacters(next, left, encoding, units.data(), capacity, written);
    if (taken == 0) break;
    shown.append(units.data(), written);
    next += taken;
    left -= taken;
  }
  return shown;
}

// What a console window shows: code page 437 bytes as their characters, whatever the console's
// own code page, and UTF-8 as its characters when the text is UTF-8.
TEST(WindowsConsole, ShowsEveryByteOfCodePage437AsItsCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    const unsigned char in = static_cast<unsigned char>(byte);
    const std::wstring shown =
        shownOf(std::string(1, static_cast<char>(in)), TextEncoding::codePage437, 2);
    ASSERT_EQ(shown.size(), 1u) << byte;
    EXPECT_EQ(static_cast<char32_t>(shown[0]), unicodeOfByte(in)) << byte;
  }
}

TEST(WindowsConsole, ShowsUtf8AsItsCharactersAndOtherBytesAsCodePage437) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::wstring shown;
  };
  const Case cases[] = {
      {"a plain name", "Bob \r\n", TextEncoding::codePage437, L"Bob \r\n"},
      {"code page bytes", "\x90mile \x81", TextEncoding::codePage437, L"\u00C9mile \u00FC"},
      {"UTF-8 bytes in a plain run", "\xC3\x89", TextEncoding::codePage437, L"\u251C\u00EB"},
      {"UTF-8", "\xC3\x89mile M\xC3\xBCller", TextEncoding::utf8, L"\u00C9mile M\u00FCller"},
      {"three bytes", "\xE2\x96\x88\xE2\x82\xAC", TextEncoding::utf8, L"\u2588\u20AC"},
      {"outside the first plane", "\xF0\x9F\x98\x80", TextEncoding::utf8, L"\U0001F600"},
      {"the last character", "\xF4\x8F\xBF\xBF", TextEncoding::utf8, L"\U0010FFFF"},
      {"above the last character", "\xF4\x90\x80\x80", TextEncoding::utf8,
       L"\u2320\u00C9\u00C7\u00C7"},
      {"a code page byte in UTF-8", "caf\x82", TextEncoding::utf8, L"caf\u00E9"},
      {"an overlong form", "\xC0\xAF", TextEncoding::utf8, L"\u2514\u00BB"},
      {"an overlong form of three", "\xE0\x80\xAF", TextEncoding::utf8, L"\u03B1\u00C7\u00BB"},
      {"a surrogate", "\xED\xA0\x80", TextEncoding::utf8, L"\u03C6\u00E1\u00C7"},
      {"cut short at the end", "a\xE2\x82", TextEncoding::utf8, L"a\u0393\u00E9"},
      {"control characters stay", "\t\r\n\x7F", TextEncoding::utf8, L"\t\r\n\x7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two units hold any one character; the end of a bufferful never splits one.
    for (std::size_t capacity : {std::size_t{2}, std::size_t{3}, std::size_t{4096}}) {
      EXPECT_EQ(shownOf(c.bytes, c.encoding, capacity), c.shown) << capacity;
    }
  }
}

// Another program holding the data file open: wepmake opens it deny-none, so it works beside a
// holder that shares reading and writing, and ends with 103 beside one that shares nothing.
TEST(WindowsSharing, WepmakeBesideAnotherHolderOfItsDataFile) {
  struct Case {
    const char* name;
    DWORD share;
    int status;
  };
  const Case cases[] = {
      {"the holder shares reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, 0},
      {"the holder shares nothing", 0, 103},
  };
  const std::string old(3 * 6916, 'x');
  std::string source;
  for (int i = 0; i < 7 + 75; ++i) source += "1\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    makeDirectory(dir / "program");
    const std::string program = dir / "program/wepmake.exe";
    copyFile(WEPMAKE_PATH, program);
    writeFile(dir / "program/wepshop.dat", old);
    writeFile(dir / "wep.txt", source);
    HANDLE holder =
        CreateFileW(filePath(dir / "program/wepshop.dat").c_str(), GENERIC_READ | GENERIC_WRITE,
                    c.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ProcessRun run = runProgram(program, dir.path());
    CloseHandle(holder);
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    const std::string after = readFile(dir / "program/wepshop.dat");
    if (c.status == 0) {
      EXPECT_EQ(run.out, "");
      EXPECT_NE(after, old);
      EXPECT_EQ(after.size(), old.size());
    } else {
      EXPECT_TRUE(isFatalMessage(run.out, c.status)) << run.out;
      EXPECT_NE(run.err.find("another program has wepshop.dat open; close it and run again"),
                std::string::npos)
          << run.err;
      EXPECT_EQ(after, old);
    }
  }
}

// A file that another program holds open: the open of a source text that it shares with no
// reader, and the replacement of an npc.dat that it does not share for deletion, say so and
// leave every file as it was.
TEST(WindowsSharing, AFileHeldOpenByAnotherProgramIsNamed) {
  struct Case {
    const char* name;
    const char* held;  // the file held open
    DWORD share;       // by a handle that shares this
    int status;
  };
  const Case cases[] = {
      {"npc.dat held by a program that shares reading and writing", "npc.dat",
       FILE_SHARE_READ | FILE_SHARE_WRITE, 5},
      {"npc.txt held by a program that shares nothing", "npc.txt", 0, 162},
  };
  const std::string source = "#@Bob\r\n0\r\n0\r\nEOF\r\n";
  const std::string old(2186, 'o');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "npc.txt", source);
    writeFile(dir / "npc.dat", old);
    HANDLE holder = CreateFileW(filePath(dir / c.held).c_str(), GENERIC_READ, c.share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ProcessRun run = runProgram(NPCMAKE_PATH, dir.path());
    CloseHandle(holder);
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    EXPECT_TRUE(isFatalMessage(run.out, c.status)) << run.out;
    EXPECT_NE(run.err.find(std::string("another program has ") + c.held +
                           " open; close it and run again"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(dir / "npc.txt"), source);
    EXPECT_EQ(readFile(dir / "npc.dat"), old);
    EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"npc.dat", "npc.txt"}));
  }
}

// npc.dat held open by another program (the holder program of the tests) that shares no
// reading: the count behind the refusal of a text without an NPC block cannot read it, and the
// run (the check too) stops with 5 instead of taking npc.dat for an empty file and writing it
// empty. Shared for reading, it is counted: the refusal of 65.
TEST(WindowsSharing, AnNpcDatThatCannotBeReadIsNeverTakenAsEmpty) {
  struct Case {
    const char* name;
    const char* share;  // of the holder, which has it open for reading and writing
    const char* text;
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {"sharing deletion only, comments only", "d", "a comment\r\nEOF\r\n", {}, 5},
      {"sharing deletion only, an empty text", "d", "", {}, 5},
      {"sharing nothing, comments only", "-", "a comment\r\nEOF\r\n", {}, 5},
      {"sharing writing only, an empty text", "w", "", {}, 5},
      {"the check, sharing deletion only", "d", "a comment\r\nEOF\r\n", {"--check"}, 5},
      {"the check, sharing nothing", "-", "", {"--check"}, 5},
      {"sharing reading and deletion", "rd", "", {}, 65},
      {"the check, sharing reading", "r", "", {"--check"}, 65},
  };
  const std::string old(4 * 2186, 'o');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "npc.txt", c.text);
    writeFile(dir / "npc.dat", old);
    ProcessRun run;
    {
      FileHolder holder(dir / "npc.dat", "rw", c.share);
      ASSERT_TRUE(holder.held);
      run = runProgram(NPCMAKE_PATH, dir.path(), c.arguments);
    }
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    EXPECT_TRUE(isFatalMessage(run.out, c.status) || c.status == 65) << run.out;
    if (c.status == 5) {
      EXPECT_NE(run.err.find("npcmake: npc.dat: cannot read the file to count its records: "
                             "another program has npc.dat open; close it and run again"),
                std::string::npos)
          << run.err;
      EXPECT_EQ(run.err.find("holds no NPC"), std::string::npos) << run.err;
    } else {
      EXPECT_NE(run.err.find("npc.dat (4 NPCs) was left as it was"), std::string::npos) << run.err;
    }
    EXPECT_EQ(readFile(dir / "npc.dat"), old);
    EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"npc.dat", "npc.txt"}));
  }
}

// What a run of npcmake on Bob's text left in its folder: npc.dat and npc.txt only, npc.dat with
// the old records when oldKept, else with Bob's new one.
void expectNpcDatAndTextOnly(const TempDir& dir, bool oldKept, const std::string& old) {
  if (oldKept) {
    EXPECT_EQ(readFile(dir / "npc.dat"), old);
  } else {
    EXPECT_EQ(readFile(dir / "npc.dat").substr(0, 4),
              "\x03"
              "Bob");
  }
  EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"npc.dat", "npc.txt"}));
}

// npc.dat held open by another program, and a text with an NPC block: a holder that does not
// share deletion (which ReplaceFileW takes to move the old file aside) refuses the replacement,
// and the run stops with 5, npc.dat as it was, the check with the same status and words; a
// holder that shares it lets the run put the new records in place, without a warning.
TEST(WindowsSharing, TheCheckRefusesAsTheRunDoesBesideAHolderOfNpcDat) {
  struct Case {
    const char* share;  // of the holder, which has it open for reading and writing
    int status;
  };
  const Case cases[] = {
      {"-", 5}, {"r", 5}, {"w", 5}, {"rw", 5}, {"d", 0}, {"rd", 0}, {"wd", 0}, {"rwd", 0},
  };
  const std::string old(4 * 2186, 'o');
  for (const Case& c : cases) {
    for (const bool check : {false, true}) {
      SCOPED_TRACE(std::string("sharing ") + c.share + (check ? ", the check" : ", the run"));
      TempDir dir;
      writeFile(dir / "npc.txt", "#@Bob\r\n0\r\n0\r\nEOF\r\n");
      writeFile(dir / "npc.dat", old);
      ProcessRun run;
      {
        FileHolder holder(dir / "npc.dat", "rw", c.share);
        ASSERT_TRUE(holder.held);
        run = runProgram(NPCMAKE_PATH, dir.path(),
                         check ? std::vector<std::string>{"--check"} : std::vector<std::string>{});
      }
      EXPECT_EQ(run.exitStatus, c.status) << run.err;
      if (c.status == 5) {
        EXPECT_TRUE(isFatalMessage(run.out, 5)) << run.out;
        EXPECT_NE(run.err.find("npcmake: npc.dat: cannot put the new file in the place of the old "
                               "one: another program has "
                               "npc.dat open; close it and run again"),
                  std::string::npos)
            << run.err;
      }
      EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
      expectNpcDatAndTextOnly(dir, c.status == 5 || check, old);
    }
  }
}

// A reader of the dump that takes its first bytes and goes, as "| head -c 100" does: the dump
// ends silently with 141, as a POSIX shell shows a writer that the pipe's signal ended, whichever
// of the system's words for a gone reader the next write meets.
TEST(WindowsPipes, AReaderThatGoesAwayMidwayEndsTheDumpSilentlyWith141) {
  TempDir dir;
  std::string records;
  std::string record(2186, '\0');
  record[0] = 3;
  record[1] = 'B';
  record[2] = 'o';
  record[3] = 'b';
  for (int i = 0; i < 3000; ++i) records += record;  // a dump of some megabytes
  writeFile(dir / "npc.dat", records);
  for (std::size_t taken : {std::size_t{0}, std::size_t{100}, std::size_t{70000}}) {
    SCOPED_TRACE(taken);
    ProcessRun run = runProgramReadingOnly(NPCDUMP_PATH, dir.path(), taken, {"npc.dat"});
    EXPECT_EQ(run.exitStatus, 141) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.size(), taken);
    EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"npc.dat"});
  }
}

// A run that finds another replacing its file waits for its turn, says so after about a second,
// naming the file by its characters, and goes on once the other has let go: npcmake on npc.dat,
// and a dumper on its -o file.
TEST(WindowsTurns, ARunWaitsForAnotherThatReplacesTheSameFile) {
  struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    std::string file;  // the file both replace
    std::string waiting;
  };
  const Case cases[] = {
      {"npcmake",
       NPCMAKE_PATH,
       {},
       "npc.dat",
       "npcmake: waiting for another run to finish with npc.dat\n"},
      {"npcdump -o",
       NPCDUMP_PATH,
       {"-o", "J\xC3\xBCrgen.txt"},
       "J\xC3\xBCrgen.txt",
       "npcdump: waiting for another run to finish with J\xC3\xBCrgen.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "npc.txt", "#@Bob\r\n0\r\n0\r\nEOF\r\n");
    ASSERT_EQ(runProgram(NPCMAKE_PATH, dir.path()).exitStatus, 0);
    const std::string before = readFile(dir / "npc.dat");
    HostReplacement other;
    ASSERT_EQ(systemHost().createReplacement(dir / c.file, other), 0);
    ProcessRun run;
    std::thread waiter([&] { run = runProgram(c.program, dir.path(), c.arguments); });
    Sleep(2500);
    // The other run ends without putting anything in place.
    systemHost().close(other.handle);
    systemHost().remove(other.created.c_str());
    systemHost().releaseReplacement(other);
    waiter.join();
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.err.find(c.waiting), std::string::npos) << run.err;
    EXPECT_EQ(readFile(dir / "npc.dat"), before);
    EXPECT_EQ(directoryEntries(dir.path()).size(), c.file == "npc.dat" ? 2u : 3u);
  }
}

// An npc.dat of more than one link stays the file that all of them name: the new records are
// copied over it in place, and every link shows them.
TEST(WindowsLinks, AHardLinkOfNpcDatKeepsShowingItsRecords) {
  TempDir dir;
  const std::string source = "#@Bob\r\n0\r\n0\r\n#@Ann\r\n0\r\n0\r\nEOF\r\n";
  writeFile(dir / "npc.txt", source);
  writeFile(dir / "npc.dat", std::string(3 * 2186, 'o'));
  ASSERT_TRUE(CreateHardLinkW(filePath(dir / "npc-link.dat").c_str(),
                              filePath(dir / "npc.dat").c_str(), nullptr));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ProcessRun done = runProgram(NPCMAKE_PATH, dir.path());
    EXPECT_EQ(done.exitStatus, 0) << done.err;
    const std::string records = readFile(dir / "npc.dat");
    EXPECT_EQ(records.size(), 2u * 2186u);
    EXPECT_EQ(records.substr(0, 4),
              "\x03"
              "Bob");
    EXPECT_EQ(readFile(dir / "npc-link.dat"), records);
    EXPECT_EQ(directoryEntries(dir.path()),
              (std::vector<std::string>{"npc-link.dat", "npc.dat", "npc.txt"}));
  }
}

// What a run that could not finish left beside npc.dat: its old records kept aside, put back by
// the next run where npc.dat is missing (so that a text without an NPC block is refused again)
// and removed once new records are in place; its new file, removed. Each is named in a warning.
TEST(WindowsLeftOvers, TheNextRunPutsBackOrRemovesWhatAnUnfinishedRunLeftAndSaysSo) {
  struct Case {
    const char* name;
    const char* left;  // the file left beside npc.dat
    bool dataThere;    // npc.dat is there beside it
    const char* text;
    int status;
    const char* warning;
    bool oldRecordsAfter;  // npc.dat holds the old records after the run
  };
  const char* npcText = "#@Bob\r\n0\r\n0\r\nEOF\r\n";
  const Case cases[] = {
      {"old records, npc.dat missing, no NPC block", ".npc.dat.abc123.old", false, "", 65,
       "npcmake: warning: npc.dat was missing: its old records were put back from "
       ".npc.dat.abc123.old, which a run that could not finish left\n",
       true},
      {"old records, npc.dat missing, an NPC", ".npc.dat.abc123.old", false, npcText, 0,
       "npcmake: warning: npc.dat was missing: its old records were put back from "
       ".npc.dat.abc123.old, which a run that could not finish left\n",
       false},
      {"old records beside npc.dat", ".npc.dat.abc123.old", true, npcText, 0,
       "npcmake: warning: removed .npc.dat.abc123.old, a copy of old records that a run which "
       "could not finish left beside npc.dat\n",
       false},
      {"a new file beside npc.dat", ".npc.dat.abc123.new", true, npcText, 0,
       "npcmake: warning: removed .npc.dat.abc123.new, the new file of a run that could not "
       "finish, left beside npc.dat\n",
       false},
  };
  const std::string old(4 * 2186, 'o');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "npc.txt", c.text);
    writeFile(dir / c.left, c.dataThere ? std::string(2186, 'x') : old);
    setWrittenSecondsAgo(dir / c.left, 60);
    if (c.dataThere) writeFile(dir / "npc.dat", old);
    ProcessRun run = runProgram(NPCMAKE_PATH, dir.path());
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    expectNpcDatAndTextOnly(dir, c.oldRecordsAfter, old);
  }
}

// The run that a test below ends in the middle of a copy in place: this program started again
// with the folder, the file and the write to end at in its environment. The write of the
// copy's bytes that is the one to end at writes half of them and ends the process, as a run
// that the user or the system ends does.
int dyingWrites = 0;
int dyingAt = 0;

BOOL WINAPI writeThenEnd(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                         LPOVERLAPPED at) {
  if (++dyingWrites == dyingAt) {
    DWORD half = 0;
    WriteFile(file, bytes, count / 2, &half, at);
    FlushFileBuffers(file);
    TerminateProcess(GetCurrentProcess(), 9);
  }
  return WriteFile(file, bytes, count, written, at);
}

std::string environmentValue(const char* name) {
  char value[1024];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length == 0 || length >= sizeof value ? std::string() : std::string(value, length);
}

TEST(WindowsEndedRun, DISABLED_EndsInTheMiddleOfACopyInPlace) {
  const std::string dir = environmentValue("GAMEDATA_ENDED_RUN_DIR");
  ASSERT_FALSE(dir.empty());
  dyingAt = std::stoi(environmentValue("GAMEDATA_ENDED_RUN_AT"));
  replacementCalls.writeFile = writeThenEnd;
  HostReplacement replacement;
  ASSERT_EQ(systemHost().createReplacement(dir + "/" + environmentValue("GAMEDATA_ENDED_RUN_FILE"),
                                           replacement),
            0);
  ASSERT_TRUE(replacement.inPlace);
  const std::string records(5 * 2186, 'N');
  std::uint32_t written = 0;
  ASSERT_EQ(systemHost().write(replacement.handle, records.data(),
                               static_cast<std::uint32_t>(records.size()), written),
            0);
  systemHost().close(replacement.handle);
  systemHost().replace(replacement);
  FAIL() << "the run was not ended";
}

// Ends a run of file in dir at its write at (1: the copy of the old bytes, still being made; 2:
// the new records over the file, which is then half rewritten); gives the name of the copy it
// left, and whether that copy is marked as still being made.
std::string endRunInCopyInPlace(const TempDir& dir, const char* file, int at, bool& beingMade) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  SetEnvironmentVariableA("GAMEDATA_ENDED_RUN_DIR", dir.path().c_str());
  SetEnvironmentVariableA("GAMEDATA_ENDED_RUN_FILE", file);
  SetEnvironmentVariableA("GAMEDATA_ENDED_RUN_AT", std::to_string(at).c_str());
  ProcessRun ended =
      runProgram(utf8Of(std::wstring(self, length)), dir.path(),
                 {"--gtest_filter=WindowsEndedRun.*", "--gtest_also_run_disabled_tests"});
  SetEnvironmentVariableA("GAMEDATA_ENDED_RUN_DIR", nullptr);
  EXPECT_EQ(ended.exitStatus, 9) << ended.out << ended.err;
  std::string left;
  for (const std::string& name : directoryEntries(dir.path())) {
    // Its new file too, which the next run removes once it is older than a few seconds.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".new") {
      setWrittenSecondsAgo(dir / name, 60);
    }
    if (name.size() > 4 && name.substr(name.size() - 4) == ".old") {
      EXPECT_TRUE(left.empty()) << "a second copy " << name;
      left = name;
    }
  }
  const DWORD attributes = GetFileAttributesW(filePath(dir / left).c_str());
  beingMade = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return left;
}

// A run ended in the middle of a copy in place of a file of two links: the next run puts the
// old bytes back over the half-rewritten file from the whole copy that run left, or removes a
// copy still being made (the file untouched yet), and names it; both links show the same bytes.
TEST(WindowsEndedRun, TheNextRunPutsBackTheOldBytesOrRemovesACopyBeingMade) {
  struct Case {
    const char* name;
    const char* file;  // the file of two links, and its other link
    const char* link;
    int endAt;
    const char* program;
    std::vector<std::string> arguments;
    const char* text;  // npc.txt, when it is not the file
    int status;
    const char* warning;  // with the copy's name after it
    const char* warningEnd;
    bool oldBytesAfter;
  };
  const char* npcText = "#@Bob\r\n0\r\n0\r\nEOF\r\n";
  const Case cases[] = {
      {"npcmake refusing a text of no NPC, npc.dat half rewritten",
       "npc.dat",
       "npc-link.dat",
       2,
       NPCMAKE_PATH,
       {},
       "",
       65,
       "npcmake: warning: npc.dat was being rewritten by a run that could not finish: its old "
       "records were put back from ",
       ", which that run left\n",
       true},
      {"npcmake, npc.dat half rewritten",
       "npc.dat",
       "npc-link.dat",
       2,
       NPCMAKE_PATH,
       {},
       npcText,
       0,
       "npcmake: warning: npc.dat was being rewritten by a run that could not finish: its old "
       "records were put back from ",
       ", which that run left\n",
       false},
      {"npcmake, the copy of npc.dat being made",
       "npc.dat",
       "npc-link.dat",
       1,
       NPCMAKE_PATH,
       {},
       npcText,
       0,
       "npcmake: warning: removed ",
       ", a copy of old records that a run which could not finish left beside npc.dat\n",
       false},
      {"npcdump -o, npc.txt half rewritten",
       "npc.txt",
       "npc-link.txt",
       2,
       NPCDUMP_PATH,
       {"-o", "npc.txt"},
       nullptr,
       0,
       "npcdump: warning: npc.txt was being rewritten by a run that could not finish: its old "
       "records were put back from ",
       ", which that run left\n",
       false},
      {"npcdump -o, the copy of npc.txt being made",
       "npc.txt",
       "npc-link.txt",
       1,
       NPCDUMP_PATH,
       {"-o", "npc.txt"},
       nullptr,
       0,
       "npcdump: warning: removed ",
       ", a copy of old records that a run which could not finish left beside npc.txt\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string old;
    if (c.text != nullptr) {
      old = std::string(3 * 2186, 'o');
      writeFile(dir / "npc.dat", old);
      writeFile(dir / "npc.txt", c.text);
    } else {
      writeFile(dir / "npc.txt", npcText);
      ASSERT_EQ(runProgram(NPCMAKE_PATH, dir.path()).exitStatus, 0);
      old = std::string(3000, 't');
      writeFile(dir / "npc.txt", old);
    }
    ASSERT_TRUE(
        CreateHardLinkW(filePath(dir / c.link).c_str(), filePath(dir / c.file).c_str(), nullptr));
    const std::vector<std::string> folder = directoryEntries(dir.path());
    bool beingMade = false;
    const std::string left = endRunInCopyInPlace(dir, c.file, c.endAt, beingMade);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(beingMade, c.endAt == 1);
    EXPECT_EQ(readFile(dir / left).size(), c.endAt == 1 ? old.size() / 2 : old.size());
    if (c.endAt == 2) {
      EXPECT_NE(readFile(dir / c.file), old);
    } else {
      EXPECT_EQ(readFile(dir / c.file), old);
    }

    ProcessRun run = runProgram(c.program, dir.path(), c.arguments);
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    EXPECT_NE(run.err.find(c.warning + left + c.warningEnd), std::string::npos) << run.err;
    const std::string now = readFile(dir / c.file);
    if (c.oldBytesAfter) {
      EXPECT_EQ(now, old);
    } else if (c.text != nullptr) {
      EXPECT_EQ(now.substr(0, 4),
                "\x03"
                "Bob");
    } else {
      EXPECT_NE(now.find("Bob"), std::string::npos) << now;
    }
    EXPECT_EQ(readFile(dir / c.link), now);
    // A dumper keeps the file it replaces as its backup: the old bytes, put back first.
    std::vector<std::string> expected = folder;
    if (c.text == nullptr) {
      EXPECT_EQ(readFile(dir / "npc.txt~"), old);
      expected.push_back("npc.txt~");
    }
    EXPECT_EQ(directoryEntries(dir.path()), expected);
    // Nothing is left for the run after it to put back or name.
    ProcessRun after = runProgram(c.program, dir.path(), c.arguments);
    EXPECT_EQ(after.exitStatus, c.status) << after.err;
    EXPECT_EQ(after.err.find("warning: removed"), std::string::npos) << after.err;
    EXPECT_EQ(after.err.find("put back"), std::string::npos) << after.err;
    EXPECT_EQ(directoryEntries(dir.path()), expected);
  }
}

// Several copies of old records beside an npc.dat of two links: the newest whole one that no
// running tool holds goes back over npc.dat, the older ones and those still being made (read-only)
// are removed, each named in a line of its own; a copy that a running tool holds stays, unnamed.
TEST(WindowsEndedRun, OfTheCopiesLeftTheNewestWholeUnheldOneGoesBack) {
  struct Copy {
    const char* name;
    int secondsAgo;
    bool beingMade;
    bool held;
  };
  struct Case {
    const char* name;
    std::vector<Copy> copies;
    const char* putBack;               // nullptr for none
    std::vector<std::string> removed;  // named as removed
    std::vector<std::string> stays;    // still there after the run
  };
  const Case cases[] = {
      {"two whole copies",
       {{".npc.dat.aaaaaa.old", 120, false, false}, {".npc.dat.bbbbbb.old", 60, false, false}},
       ".npc.dat.bbbbbb.old",
       {".npc.dat.aaaaaa.old"},
       {}},
      {"a newer copy still being made beside a whole one",
       {{".npc.dat.aaaaaa.old", 120, false, false}, {".npc.dat.bbbbbb.old", 60, true, false}},
       ".npc.dat.aaaaaa.old",
       {".npc.dat.bbbbbb.old"},
       {}},
      {"only a copy still being made",
       {{".npc.dat.aaaaaa.old", 60, true, false}},
       nullptr,
       {".npc.dat.aaaaaa.old"},
       {}},
      {"a newer copy that a running tool holds beside a whole one",
       {{".npc.dat.aaaaaa.old", 120, false, false}, {".npc.dat.bbbbbb.old", 60, false, true}},
       ".npc.dat.aaaaaa.old",
       {},
       {".npc.dat.bbbbbb.old"}},
      {"a copy being made that a running tool holds",
       {{".npc.dat.aaaaaa.old", 60, true, true}},
       nullptr,
       {},
       {".npc.dat.aaaaaa.old"}},
  };
  const std::string kept(4 * 2186, 'k');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "npc.txt", "");
    writeFile(dir / "npc.dat", std::string(3 * 2186, 'x'));
    ASSERT_TRUE(CreateHardLinkW(filePath(dir / "npc-link.dat").c_str(),
                                filePath(dir / "npc.dat").c_str(), nullptr));
    std::vector<HANDLE> holders;
    for (const Copy& copy : c.copies) {
      writeFile(dir / copy.name, copy.beingMade ? kept.substr(0, 2186) : kept);
      setWrittenSecondsAgo(dir / copy.name, copy.secondsAgo);
      SetFileAttributesW(filePath(dir / copy.name).c_str(),
                         FILE_ATTRIBUTE_HIDDEN | (copy.beingMade ? FILE_ATTRIBUTE_READONLY : 0));
      // As the run that makes a copy holds it.
      if (copy.held) {
        holders.push_back(CreateFileW(filePath(dir / copy.name).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_NE(holders.back(), INVALID_HANDLE_VALUE);
      }
    }
    // A text of no NPC is refused: npc.dat shows what the run found or put back.
    ProcessRun run = runProgram(NPCMAKE_PATH, dir.path());
    for (HANDLE holder : holders) CloseHandle(holder);
    EXPECT_EQ(run.exitStatus, 65) << run.err;
    std::string warnings;
    for (const std::string& name : c.removed) {
      warnings += "npcmake: warning: removed " + name +
                  ", a copy of old records that a run which could not finish left beside "
                  "npc.dat\n";
    }
    if (c.putBack != nullptr) {
      warnings += std::string(
                      "npcmake: warning: npc.dat was being rewritten by a run that could "
                      "not finish: its old records were put back from ") +
                  c.putBack + ", which that run left\n";
    }
    for (const std::string& line : {std::string("removed "), std::string("put back")}) {
      std::size_t count = 0;
      for (std::size_t at = run.err.find(line); at != std::string::npos;
           at = run.err.find(line, at + 1)) {
        ++count;
      }
      std::size_t expected = 0;
      for (std::size_t at = warnings.find(line); at != std::string::npos;
           at = warnings.find(line, at + 1)) {
        ++expected;
      }
      EXPECT_EQ(count, expected) << line << "\n" << run.err;
    }
    std::size_t from = 0;
    while (from < warnings.size()) {
      const std::size_t end = warnings.find('\n', from);
      EXPECT_NE(run.err.find(warnings.substr(from, end + 1 - from)), std::string::npos)
          << warnings.substr(from, end + 1 - from) << run.err;
      from = end + 1;
    }
    const std::string now = readFile(dir / "npc.dat");
    EXPECT_EQ(now, c.putBack != nullptr ? kept : std::string(3 * 2186, 'x'));
    EXPECT_EQ(readFile(dir / "npc-link.dat"), now);
    std::vector<std::string> folder{"npc-link.dat", "npc.dat", "npc.txt"};
    folder.insert(folder.end(), c.stays.begin(), c.stays.end());
    std::sort(folder.begin(), folder.end());
    EXPECT_EQ(directoryEntries(dir.path()), folder);
    for (const std::string& name : c.stays) {
      SetFileAttributesW(filePath(dir / name).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
}

// The devices every directory holds are a kind of their own, whatever their name's case or
// extension; a file of a name that only begins like one is a file.
TEST_F(WindowsFilesTest, DevicesAreNamedByTheirNames) {
  struct Case {
    std::string path;
    bool device;
  };
  const Case cases[] = {
      {"NUL", true},      {"nul", true},      {"CON", true},           {"PRN", true},
      {"AUX", true},      {"COM1", true},     {"COM9", true},          {"LPT1", true},
      {"COM1:", true},    {"NUL.txt", true},  {"C:\\game\\nul", true}, {"\\\\.\\COM1", true},
      {"CONIN$", true},   {"COM0", false},    {"COM10", false},        {"NULL", false},
      {"CONSOLE", false}, {"npc.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(namesDevice(c.path), c.device);
  }
  PathKind kind = PathKind::missing;
  EXPECT_EQ(systemHost().pathKind("NUL", kind), 0);
  EXPECT_EQ(kind, PathKind::device);
  writeFile(dir / "nullish.dat", "x");
  EXPECT_EQ(systemHost().pathKind(dir / "nullish.dat", kind), 0);
  EXPECT_EQ(kind, PathKind::regular);
  // Opened for writing, a device is refused too.
  HostHandle handle = noHostHandle;
  EXPECT_EQ(systemHost().openFile("NUL", 0x42, handle), 5);
}

}  // namespace
