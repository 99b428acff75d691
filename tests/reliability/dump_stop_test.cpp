// A dump whose text cannot be written ends there: its fatal message and the line that says why
// are the last it writes, whatever the records behind still hold that a text cannot.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/failure_path.h"
#include "host/host.h"
#include "npc/npc_dump.h"
#include "tests/support/fatal_message.h"
#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// Standard error kept; standard output for the text fails as a full disk does.
class FullOutputHost final : public HostWrapper {
 public:
  FullOutputHost() : HostWrapper(systemHost()) {}
  std::uint16_t outputWrite(const void*, std::uint32_t) override { return 101; }
  void standardError(const void* bytes, std::uint32_t count) override {
    err.append(static_cast<const char*>(bytes), count);
  }
  std::string err;
};

// A record that a text cannot hold in seven ways, told one after another before its block: a
// Huh count of 4, a keyword count of 6 and five line counts of 6, with long lines behind them.
// The first emptied answer lines are empty, which moves where the text held back first fills.
std::string recordOfSevenProblems(std::size_t emptied) {
  std::string image(2186, '\0');
  image.replace(0, 16, field("Anna", 15));
  for (std::size_t k = 0; k < 3; ++k) {
    image.replace(2001 + 61 * k, 61, field(std::string(60, 'h'), 60));
  }
  image[2184] = 4;
  image[2185] = 6;
  for (std::size_t j = 0; j < 5; ++j) {
    image[16 + 397 * j] = 6;
    image.replace(16 + 397 * j + 381, 16, field("job", 15));
    for (std::size_t i = 0; i < 5; ++i) {
      const std::size_t length = j * 5 + i < emptied ? 0 : 75;
      image.replace(16 + 397 * j + 1 + 76 * i, 76, field(std::string(length, 'a'), 75));
    }
  }
  return image;
}

// Wherever the failed write falls, between two problems of a record or inside its block, the
// fatal message and its line are the last of standard error.
TEST(DumpStop, NothingIsToldBehindTheStopOfAFailedWrite) {
  for (std::size_t emptied = 0; emptied <= 25; ++emptied) {
    SCOPED_TRACE("answer lines emptied in the first record: " + std::to_string(emptied));
    TempDir dir;
    std::string data = recordOfSevenProblems(emptied);
    for (int r = 1; r < 12; ++r) data += recordOfSevenProblems(0);
    writeFile(dir / "npc.dat", data);
    FullOutputHost host;
    int status = -1;
    {
      const auto dump = std::make_unique<NpcDump>(host);
      keepStandardOutputForText(*dump);
      dumpNpcData(*dump, dir / "npc.dat", false);
      status = dump->status;
    }
    EXPECT_EQ(status, 101);
    // Problems of the records before the failed write, then the fatal message and its line.
    const std::size_t message = host.err.find("Runtime error ");
    ASSERT_NE(message, std::string::npos) << host.err;
    EXPECT_GT(message, 0u) << "the problems of the first records come first";
    const std::size_t messageEnd = host.err.find("\r\n", message);
    ASSERT_NE(messageEnd, std::string::npos);
    EXPECT_TRUE(isFatalMessage(host.err.substr(message, messageEnd + 2 - message), 101));
    const std::string rest = host.err.substr(messageEnd + 2);
    EXPECT_EQ(rest.find('\n'), rest.size() - 1) << rest;
    EXPECT_EQ(rest.rfind("npcdump: standard output: cannot write the text", 0), 0u) << rest;
  }
}

}  // namespace
