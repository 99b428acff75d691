// The version-control recipe of the dumpers' manual pages, with the real git: a .gitattributes
// that gives npc.dat and the shop files a diff driver whose textconv is the dumper makes
// "git diff" show their changes as lines of text.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/record_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// An NPC with one Huh line and no keywords.
std::string npcRecord(const std::string& name) {
  return field(name, 15) + std::string(5 * 397, '\0') + field("Eh?", 60) +
         std::string(2 * 61, '\0') + std::string("\0\1", 2);
}

// A shop record whose first item has the name given.
std::string shopRecord(std::size_t size, const std::string& firstItem) {
  std::string record(size, '\0');
  record.replace(261, 1 + firstItem.size(), field(firstItem, firstItem.size()));
  return record;
}

// Runs a shell command in dir, with a git configuration of the test's own.
ToolRun shell(const TempDir& dir, const std::string& command) {
  RunOptions options;
  options.directory = dir.path();
  options.arguments = {"-c", command};
  options.terminal = false;
  options.environment = {"HOME=" + dir.path(),        "GIT_CONFIG_NOSYSTEM=1",
                         "GIT_AUTHOR_NAME=Modder",    "GIT_AUTHOR_EMAIL=modder@example.invalid",
                         "GIT_COMMITTER_NAME=Modder", "GIT_COMMITTER_EMAIL=modder@example.invalid"};
  return runTool("/bin/sh", options);
}

TEST(GitDiff, TheDumpersShowTheDataFilesAsText) {
  TempDir game;
  writeFile(game / "npc.dat", npcRecord("Bob"));
  writeFile(game / "wepshop.dat", shopRecord(6916, "Dagger"));
  writeFile(game / "armshop.dat", shopRecord(6889, "Leather cap"));
  // The lines the pages give, both spellings of each name.
  writeFile(game / ".gitattributes",
            "npc.dat diff=npcdat\nNPC.DAT diff=npcdat\nwepshop.dat diff=wepshop\n"
            "WEPSHOP.DAT diff=wepshop\narmshop.dat diff=armshop\nARMSHOP.DAT diff=armshop\n");
  const std::string setUp = std::string("git init -q . && ") + "git config diff.npcdat.textconv '" +
                            NPCDUMP_PATH + "' && " + "git config diff.wepshop.textconv '" +
                            WEPDUMP_PATH + "' && " + "git config diff.armshop.textconv '" +
                            ARMDUMP_PATH + "' && " +
                            "git add . && git commit -q -m 'the game as it was'";
  ToolRun made = shell(game, setUp);
  ASSERT_EQ(made.exitStatus, 0) << made.out << made.err;

  writeFile(game / "npc.dat", npcRecord("Ann"));
  writeFile(game / "wepshop.dat", shopRecord(6916, "Short sword"));
  writeFile(game / "armshop.dat", shopRecord(6889, "Iron helm"));
  ToolRun diff = shell(game, "git diff");
  EXPECT_EQ(diff.exitStatus, 0) << diff.err;
  EXPECT_EQ(diff.err, "");
  for (const char* lines : {"\n-#@Bob\r\n+#@Ann\r\n", "\n-Dagger\r\n+Short sword\r\n",
                            "\n-Leather cap\r\n+Iron helm\r\n"}) {
    EXPECT_NE(diff.out.find(lines), std::string::npos) << lines << "\n" << diff.out;
  }
  EXPECT_EQ(diff.out.find("Binary files"), std::string::npos) << diff.out;

  // Without the drivers the same change is only bytes.
  ToolRun bytes = shell(game, "git diff --no-textconv --stat=200");
  EXPECT_EQ(bytes.exitStatus, 0);
  EXPECT_NE(bytes.out.find("npc.dat     | Bin"), std::string::npos) << bytes.out;

  // The files are as the test wrote them: the dumpers changed none.
  EXPECT_EQ(readFile(game / "npc.dat"), npcRecord("Ann"));
  EXPECT_EQ(readFile(game / "wepshop.dat"), shopRecord(6916, "Short sword"));
  EXPECT_EQ(readFile(game / "armshop.dat"), shopRecord(6889, "Iron helm"));
}

}  // namespace
