// Counts past 32 bits, in process, without files of that size: a HostWrapper serves a source
// text longer than 4 GiB from nothing, or tells a small data file's size as terabytes. The
// records and the line lengths that the messages show are counted whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/failure_path.h"
#include "host/host.h"
#include "npc/compile_run.h"
#include "npc/npc_dump.h"
#include "shop/data_file.h"
#include "shop/shop_dump.h"
#include "tests/support/temp_dir.h"

namespace {

// A source text made of head, then filler bytes of one value, then tail; the data file's size
// as the host tells it.
struct Synthetic {
  std::string textName;  // the text served from nothing; empty for none
  std::string head;
  std::uint64_t fillerCount = 0;
  char filler = 'a';
  std::string tail;
  std::string dataName;  // the data file whose size is told as dataSize; empty for none
  std::int64_t dataSize = 0;
};

class LargeHost final : public HostWrapper {
 public:
  LargeHost() : HostWrapper(systemHost()) {}

  void start(const Synthetic& synthetic) {
    synthetic_ = synthetic;
    served_ = 0;
    dataHandle_ = noHostHandle;
    out.clear();
    err.clear();
    console.clear();
  }

  std::string out, err, console;

  std::uint16_t openText(const std::string& name, HostHandle& handle) override {
    if (name != synthetic_.textName) return HostWrapper::openText(name, handle);
    handle = textHandle;
    return 0;
  }
  std::uint16_t openFile(const std::string& name, std::uint8_t mode, HostHandle& handle) override {
    const std::uint16_t error = HostWrapper::openFile(name, mode, handle);
    if (error == 0 && name == synthetic_.dataName) dataHandle_ = handle;
    return error;
  }
  std::uint16_t read(HostHandle handle, void* buffer, std::uint32_t count,
                     std::uint32_t& got) override {
    if (handle != textHandle) return HostWrapper::read(handle, buffer, count, got);
    const std::uint64_t length =
        synthetic_.head.size() + synthetic_.fillerCount + synthetic_.tail.size();
    char* into = static_cast<char*>(buffer);
    got = 0;
    while (got < count && served_ < length) {
      const std::uint64_t at = served_;
      const std::uint64_t fillerEnd = synthetic_.head.size() + synthetic_.fillerCount;
      std::uint64_t n = 0;
      if (at < synthetic_.head.size()) {
        n = std::min<std::uint64_t>(count - got, synthetic_.head.size() - at);
        std::memcpy(into + got, synthetic_.head.data() + at, n);
      } else if (at < fillerEnd) {
        n = std::min<std::uint64_t>(count - got, fillerEnd - at);
        std::memset(into + got, synthetic_.filler, n);
      } else {
        n = std::min<std::uint64_t>(count - got, length - at);
        std::memcpy(into + got, synthetic_.tail.data() + (at - fillerEnd), n);
      }
      got += static_cast<std::uint32_t>(n);
      served_ += n;
    }
    return 0;
  }
  std::uint16_t fileSize(HostHandle handle, std::int64_t& size) override {
    if (handle != dataHandle_) return HostWrapper::fileSize(handle, size);
    size = synthetic_.dataSize;
    return 0;
  }
  std::uint16_t close(HostHandle handle) override {
    return handle == textHandle ? 0 : HostWrapper::close(handle);
  }
  std::uint16_t sameFile(HostHandle handle, const std::string& path, bool& same) override {
    same = false;
    return handle == textHandle ? 0 : HostWrapper::sameFile(handle, path, same);
  }
  bool consoleIsStandardError() override { return false; }
  void consoleOpen() override {}
  std::uint16_t consoleWrite(const void* bytes, std::uint32_t count) override {
    console.append(static_cast<const char*>(bytes), count);
    return 0;
  }
  void standardOutput(const void* bytes, std::uint32_t count) override {
    out.append(static_cast<const char*>(bytes), count);
  }
  std::uint16_t outputWrite(const void* bytes, std::uint32_t count) override {
    out.append(static_cast<const char*>(bytes), count);
    return 0;
  }
  void standardError(const void* bytes, std::uint32_t count) override {
    err.append(static_cast<const char*>(bytes), count);
  }

 private:
  static constexpr HostHandle textHandle = 0x7FFF0123;
  Synthetic synthetic_;
  std::uint64_t served_ = 0;
  HostHandle dataHandle_ = noHostHandle;
};

LargeHost largeHost;

// Makes a run of the tool on the wrapper and runs body on it in directory, as the tool's main
// would; gives the exit status.
template <typename ToolRun, typename Body, typename... Settings>
int runInProcess(const TempDir& directory, const Synthetic& synthetic, Body body,
                 const Settings&... settings) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory.path());
  largeHost.start(synthetic);
  int status = -1;
  {
    const auto run = std::make_unique<ToolRun>(largeHost, settings...);
    body(*run);
    status = run->status;
  }
  std::filesystem::current_path(before);
  return status;
}

constexpr std::uint64_t fourGiB = std::uint64_t{1} << 32;

// A name line of 2^32 + 2 characters is measured whole: the name is cut to 15, and the warning
// tells its true length.
TEST(LargeCounts, ALineLongerThan4GiBIsMeasuredWhole) {
  TempDir dir;
  Synthetic synthetic;
  synthetic.textName = "npc.txt";
  synthetic.head = "#@";
  synthetic.fillerCount = fourGiB;
  synthetic.tail = "\r\n0\r\n0\r\nEOF\r\n";
  const int status = runInProcess<NpcRun>(dir, synthetic, [](NpcRun& run) {
    run.host.consoleOpen();
    compileNpcText(run);
  });
  EXPECT_EQ(status, 0) << largeHost.err;
  EXPECT_EQ(largeHost.err,
            "npcmake: npc.txt:1: warning: the name of NPC 'aaaaaaaaaaaaaaa' is cut to 15 of its "
            "4294967296 characters\n");
  EXPECT_NE(largeHost.console.find("aaaaaaaaaaaaaaa  0                0\r\n"), std::string::npos)
      << largeHost.console;
  EXPECT_EQ(readFile(dir / "npc.dat").size(), 2186u);
}

// npc.dat told as 5 TiB long holds 2514893933 records; the dump says so, reads the one record
// the file really holds and stops at the next.
TEST(LargeCounts, TheRecordsOfAHugeFileAreCountedWhole) {
  TempDir dir;
  writeFile(dir / "npc.dat", std::string(2186, '\0'));
  Synthetic synthetic;
  synthetic.dataName = "npc.dat";
  synthetic.dataSize = std::int64_t{5} << 40;
  const int status = runInProcess<NpcDump>(
      dir, synthetic, [](NpcDump& dump) { dumpNpcData(dump, "npc.dat", false); });
  EXPECT_EQ(status, 100) << largeHost.err;
  const std::string out = largeHost.out + largeHost.err;
  EXPECT_NE(out.find("npc.dat: 2514893933 records"), std::string::npos) << out;
  EXPECT_NE(out.find("record 0\r\n"), std::string::npos) << out;
}

// The partial record behind 65536 whole records of a shop file is named by its own number.
TEST(LargeCounts, APartialRecordIsNamedByItsWholeNumber) {
  struct Row {
    std::int64_t wholeRecords;
    const char* number;
  };
  const Row rows[] = {
      {65535, "65535"}, {65536, "65536"}, {fourGiB / 2, "2147483648"}, {fourGiB + 1, "4294967297"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    TempDir dir;
    writeFile(dir / "wepshop.dat", std::string(6916, '\0'));
    Synthetic synthetic;
    synthetic.dataName = "wepshop.dat";
    synthetic.dataSize = row.wholeRecords * 6916 + 100;
    const int status = runInProcess<ShopDump>(
        dir, synthetic, [](ShopDump& dump) { dumpShopData(dump, "wepshop.dat", 0, false); },
        weaponShop);
    EXPECT_EQ(status, 1);
    EXPECT_NE(largeHost.err.find(std::string("wepshop.dat: record ") + row.number +
                                 ": the file ends 100 of its 6916 bytes into it"),
              std::string::npos)
        << largeHost.err;
  }
}

}  // namespace
