// --help of every program: a few lines on standard output, the last of them naming the
// program's manual page, which the build has made (when scdoc was found) under that name.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

struct Program {
  const char* name;
  const char* path;
  const char* page;  // the file of the manual page
};

const Program programs[] = {
    {"npcmake", NPCMAKE_PATH, "npcmake.1"}, {"wepmake", WEPMAKE_PATH, "wepmake.1"},
    {"armmake", ARMMAKE_PATH, "wepmake.1"},  // one page for both shop updaters
    {"npcdump", NPCDUMP_PATH, "npcdump.1"}, {"wepdump", WEPDUMP_PATH, "wepdump.1"},
    {"armdump", ARMDUMP_PATH, "wepdump.1"},  // and one for both shop dumpers
};

TEST(HelpPage, HelpIsShortAndPointsToTheManualPage) {
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    TempDir work;
    RunOptions options;
    options.directory = work.path();
    options.arguments = {"--help"};
    ToolRun result = runTool(p.path, options);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    const auto lines = std::count(result.out.begin(), result.out.end(), '\n');
    EXPECT_GE(lines, 2);
    EXPECT_LE(lines, 12) << "--help stays short:\n" << result.out;
    ASSERT_FALSE(result.out.empty());
    const std::size_t last = result.out.rfind('\n', result.out.size() - 2);
    const std::string lastLine = result.out.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_NE(lastLine.find(std::string("man ") + p.name + "\n"), std::string::npos) << lastLine;
    if (PAGES_MADE) {
      EXPECT_TRUE(fileExists(std::string(PAGE_DIRECTORY) + "/" + p.page)) << p.page;
    }
  }
}

}  // namespace
