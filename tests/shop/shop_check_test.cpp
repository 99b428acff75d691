// wepmake and armmake --check against the real run over a data file of zeros: the same exit
// status, standard output and standard error, without the data file and writing nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// recordSize is needed just for the zeros that the real run works on; the check run gets no data
// file.
struct ShopTool {
  const char* path;
  const char* source;
  std::size_t recordSize;
};

// Seven fixed lines, then five lines for each item, with number put in as given, valid or not:
// items(3, "7") has 7 + 3 * 5 = 22 lines.
std::string items(int count, const char* number) {
  std::string text = "1\n2\n3\n4\n5\n6\n7\n";
  for (int i = 1; i <= count; ++i) {
    text += "Item " + std::to_string(i) + "\n" + number + "\n300\n-1\n--\n";
  }
  return text;
}

// No row states an expected status or message; the real run supplies them, so texts that it
// rejects are compared in the same way.
TEST(ShopCheck, AgreesWithTheRealRunOverZerosWithoutTheDataFile) {
  const ShopTool tools[] = {{WEPMAKE_PATH, "wep.txt", 6916}, {ARMMAKE_PATH, "arm.txt", 6889}};
  const std::string texts[] = {items(15, "100"),        items(15, "$1F4"), items(3, "7"),
                               items(15, "12swords"),   items(0, "1"),     "",
                               items(15, "99999999999")};
  for (const ShopTool& tool : tools) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(tool.source) + ": " + text);
      TempDir real;
      writeFile(real / tool.source, text);
      // Three whole records of zeros, 3 * 6916 = 20748 bytes for wepmake.
      writeFile(real / "data.dat", std::string(3 * tool.recordSize, '\0'));
      RunOptions options;
      options.directory = real.path();
      options.arguments = {"--data", "data.dat"};
      const ToolRun made = runTool(tool.path, options);

      TempDir checked;
      writeFile(checked / tool.source, text);
      options.directory = checked.path();
      // data.dat is still named but does not exist in this directory.
      options.arguments = {"--data", "data.dat", "--check"};
      const ToolRun check = runTool(tool.path, options);
      EXPECT_EQ(check.exitStatus, made.exitStatus);
      EXPECT_EQ(check.out, made.out);
      EXPECT_EQ(check.err, made.err);
      // The source alone remains, so --check has not created data.dat either.
      EXPECT_EQ(directoryEntries(checked.path()), std::vector<std::string>{tool.source});
    }
  }
}

}  // namespace
