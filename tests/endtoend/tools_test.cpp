// The real npcmake, wepmake, armmake and the dumpers as a user runs them, on every platform (under
// Wine through the Windows process runner): in fresh temporary directories, without a terminal or
// console, so the table of npcmake shows on standard error. Each case is a small game
// directory, the run's expected exit status and output, and the files it must leave.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/process_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t wepRecordSize = 6916;
constexpr std::size_t armRecordSize = 6889;

// A short string field of 1 + maximum bytes: the length, the text, zeros behind it.
std::string field(const std::string& text, std::size_t maximum) {
  std::string bytes(1 + maximum, '\0');
  bytes[0] = static_cast<char>(text.size());
  bytes.replace(1, text.size(), text);
  return bytes;
}

const std::string heading =
    "NPC Name        #Huh?          #Words\r\n"
    "-------------------------------------\r\n";

const std::string bobSource =
    "Town folk\r\n#@Bob\r\n2\r\nWhat?\r\nSay again?\r\n1\r\njob\r\n2\r\n"
    "I forge swords.\r\nAsk about iron.\r\neof\r\n";

// The record of Bob, byte for byte as the game reads it.
std::string bobRecord() {
  std::string slot1 = std::string(1, '\2') + field("I forge swords.", 75) +
                      field("Ask about iron.", 75) + std::string(3 * 76, '\0') + field("job", 15);
  std::string empty(397, '\0');
  return field("Bob", 15) + slot1 + empty + empty + empty + empty + field("What?", 60) +
         field("Say again?", 60) + field("", 60) + "\1\2";
}

// The names in a directory with their contents.
std::map<std::string, std::string> filesIn(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = readFile(entry.path().string());
    }
  }
  return files;
}

void makeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

struct NpcCase {
  const char* name;
  std::map<std::string, std::string> before;  // the game directory
  bool readOnlyData;                          // npc.dat (as named in before) read-only
  int status;
  std::string table;  // standard error of a run that succeeds
  std::map<std::string, std::string> after;
};

const std::string oldData = std::string(2186, 'o');

std::vector<NpcCase> npcCases() {
  const std::string countOf6 = "#@Ann\r\n0\r\n6\r\nEOF\r\n";
  const std::string bobTable = heading + "Bob              2                1\r\n";
  return {
      {"the worked example",
       {{"npc.txt", bobSource}},
       false,
       0,
       bobTable,
       {{"npc.txt", bobSource}, {"npc.dat", bobRecord()}}},
      {"an old npc.dat is rebuilt",
       {{"npc.txt", bobSource}, {"npc.dat", oldData + oldData}},
       false,
       0,
       bobTable,
       {{"npc.txt", bobSource}, {"npc.dat", bobRecord()}}},
      {"names in capitals are used, no second file",
       {{"NPC.TXT", bobSource}, {"NPC.DAT", oldData}},
       false,
       0,
       bobTable,
       {{"NPC.TXT", bobSource}, {"NPC.DAT", bobRecord()}}},
      {"no npc.txt: 2, npc.dat kept", {{"npc.dat", oldData}}, false, 2, "", {{"npc.dat", oldData}}},
      {"a read-only npc.dat: 5, kept",
       {{"npc.txt", bobSource}, {"npc.dat", oldData}},
       true,
       5,
       "",
       {{"npc.txt", bobSource}, {"npc.dat", oldData}}},
      {"a keyword count of 6: 201, no npc.dat made",
       {{"npc.txt", countOf6}},
       false,
       201,
       "",
       {{"npc.txt", countOf6}}},
      {"a keyword count of 6: 201, the old npc.dat kept whole",
       {{"npc.txt", "#@Bob\r\n0\r\n0\r\n" + countOf6}, {"npc.dat", oldData}},
       false,
       201,
       "",
       {{"npc.txt", "#@Bob\r\n0\r\n0\r\n" + countOf6}, {"npc.dat", oldData}}},
  };
}

TEST(EndToEnd, NpcmakeRuns) {
  for (const NpcCase& c : npcCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, bytes] : c.before) writeFile(dir / name, bytes);
    if (c.readOnlyData) makeReadOnly(dir / "npc.dat");
    ProcessRun run = runProgram(NPCMAKE_PATH, dir.path());
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, c.table);
    } else {
      EXPECT_TRUE(isFatalMessage(run.out, c.status)) << run.out;
      // The diagnostic line is the last line on standard error, behind any table shown.
      EXPECT_NE(run.err.find("npcmake: "), std::string::npos) << run.err;
    }
    EXPECT_EQ(filesIn(dir.path()), c.after);
  }
}

// A shop source of seven headings and fifteen items "Item i" with the numbers -1000 i, i, 200 + i.
std::string shopSource() {
  std::string text;
  for (int i = 0; i < 7; ++i) text += "heading " + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 15; ++i) {
    text += "Item " + std::to_string(i) + "\r\n" + std::to_string(-1000 * i) + "\r\n" +
            std::to_string(i) + "\r\n" + std::to_string(200 + i) + "\r\n----\r\n";
  }
  return text;
}

// An old record: every byte its offset's low bits, so each kept byte shows.
std::string oldShopRecord(std::size_t size) {
  std::string record(size, '\0');
  for (std::size_t i = 0; i < size; ++i) record[i] = static_cast<char>(i * 7 + 1);
  return record;
}

// The record the run makes of the old one: only names and numbers rewritten.
std::string updatedShopRecord(std::size_t size) {
  std::string record = oldShopRecord(size);
  for (int i = 1; i <= 15; ++i) {
    const std::size_t slot = 261 + 265 * static_cast<std::size_t>(i - 1);
    const std::string name = "Item " + std::to_string(i);
    record[slot] = static_cast<char>(name.size());
    record.replace(slot + 1, name.size(), name);
    record[slot + 256] = static_cast<char>(i);
    const std::uint32_t first = static_cast<std::uint32_t>(-1000 * i);
    for (int b = 0; b < 4; ++b) record[slot + 257 + b] = static_cast<char>(first >> (8 * b));
    record[slot + 261] = static_cast<char>(200 + i);
  }
  return record;
}

struct ShopCase {
  const char* name;
  const char* tool;  // WEPMAKE_PATH or ARMMAKE_PATH
  std::size_t recordSize;
  std::map<std::string, std::string> work;     // the current directory
  std::map<std::string, std::string> program;  // beside the program
  bool readOnlyData;
  int status;
  std::map<std::string, std::string> programAfter;
};

std::vector<ShopCase> shopCases() {
  const std::string wepOld = oldShopRecord(wepRecordSize);
  const std::string wepNew = updatedShopRecord(wepRecordSize);
  const std::string armOld = oldShopRecord(armRecordSize);
  const std::string armNew = updatedShopRecord(armRecordSize);
  const std::string source = shopSource();
  const std::string bad = "h\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\nSword\r\n12swords\r\n";
  return {
      {"wepmake: the data file beside the program",
       WEPMAKE_PATH,
       wepRecordSize,
       {{"wep.txt", source}},
       {{"wepshop.dat", wepOld}},
       false,
       0,
       {{"wepshop.dat", wepNew + wepNew + wepNew}}},
      {"armmake: its own names and record size",
       ARMMAKE_PATH,
       armRecordSize,
       {{"arm.txt", source}, {"wep.txt", "other"}},
       {{"armshop.dat", armOld + armOld}},
       false,
       0,
       {{"armshop.dat", armNew + armNew + armNew}}},
      {"names in capitals",
       WEPMAKE_PATH,
       wepRecordSize,
       {{"WEP.TXT", source}},
       {{"WEPSHOP.DAT", wepOld}},
       false,
       0,
       {{"WEPSHOP.DAT", wepNew + wepNew + wepNew}}},
      {"a data file only in the current directory: 103",
       WEPMAKE_PATH,
       wepRecordSize,
       {{"wep.txt", source}, {"wepshop.dat", wepOld}},
       {},
       false,
       103,
       {}},
      {"a read-only data file: 103, kept",
       WEPMAKE_PATH,
       wepRecordSize,
       {{"wep.txt", source}},
       {{"wepshop.dat", wepOld}},
       true,
       103,
       {{"wepshop.dat", wepOld}}},
      {"no source: 2, data kept",
       WEPMAKE_PATH,
       wepRecordSize,
       {},
       {{"wepshop.dat", wepOld}},
       false,
       2,
       {{"wepshop.dat", wepOld}}},
      {"a bad number: 106, data kept",
       WEPMAKE_PATH,
       wepRecordSize,
       {{"wep.txt", bad}},
       {{"wepshop.dat", wepOld}},
       false,
       106,
       {{"wepshop.dat", wepOld}}},
  };
}

TEST(EndToEnd, ShopRuns) {
  for (const ShopCase& c : shopCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    makeDirectory(dir / "work");
    makeDirectory(dir / "program");
    const std::string program = dir / ("program/" + fs::path(c.tool).filename().string());
    copyFile(c.tool, program);
    for (const auto& [name, bytes] : c.work) writeFile(dir / ("work/" + name), bytes);
    for (const auto& [name, bytes] : c.program) writeFile(dir / ("program/" + name), bytes);
    if (c.readOnlyData) makeReadOnly(dir / ("program/" + c.program.begin()->first));
    ProcessRun run = runProgram(program, dir / "work");
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_TRUE(isFatalMessage(run.out, c.status)) << run.out;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    std::map<std::string, std::string> programAfter = filesIn(dir / "program");
    programAfter.erase(fs::path(program).filename().string());
    EXPECT_EQ(programAfter, c.programAfter);
    for (const auto& [name, bytes] : c.work) EXPECT_EQ(readFile(dir / ("work/" + name)), bytes);
  }
}

TEST(EndToEnd, HelpAndVersionTouchNothing) {
  for (const char* tool :
       {NPCMAKE_PATH, WEPMAKE_PATH, ARMMAKE_PATH, NPCDUMP_PATH, WEPDUMP_PATH, ARMDUMP_PATH}) {
    SCOPED_TRACE(tool);
    TempDir dir;
    writeFile(dir / "npc.txt", bobSource);
    ProcessRun help = runProgram(tool, dir.path(), {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u) << help.out;
    // Line ends are written as they are: LF, never turned into CR LF.
    EXPECT_EQ(help.out.find('\r'), std::string::npos);
    ProcessRun version = runProgram(tool, dir.path(), {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out.find('\r'), std::string::npos);
    EXPECT_EQ(filesIn(dir.path()), (std::map<std::string, std::string>{{"npc.txt", bobSource}}));
  }
}

// The dumpers give back the text their record files were made from: npcdump of an npc.dat,
// fed to npcmake, rebuilds the same bytes; wepdump and armdump of the data file beside them,
// fed to wepmake and armmake, leave record 0 as it was. A FILE may be written with '/' and in
// other letter case.
TEST(EndToEnd, DumpsRebuildTheSameBytes) {
  TempDir dir;
  makeDirectory(dir / "game");
  writeFile(dir / "game/npc.txt", bobSource);
  ASSERT_EQ(runProgram(NPCMAKE_PATH, dir / "game").exitStatus, 0);
  const std::string npcData = readFile(dir / "game/npc.dat");
  ASSERT_EQ(npcData, bobRecord());

  ProcessRun dump = runProgram(NPCDUMP_PATH, dir.path(), {"game/NPC.DAT"});
  EXPECT_EQ(dump.exitStatus, 0) << dump.err;
  EXPECT_EQ(dump.err, "");
  EXPECT_NE(dump.out.find("#@Bob\r\n"), std::string::npos) << dump.out;
  makeDirectory(dir / "again");
  writeFile(dir / "again/npc.txt", dump.out);
  ASSERT_EQ(runProgram(NPCMAKE_PATH, dir / "again").exitStatus, 0);
  EXPECT_EQ(readFile(dir / "again/npc.dat"), npcData);
  EXPECT_EQ(readFile(dir / "game/npc.dat"), npcData);  // the dumper changes nothing

  struct Shop {
    const char* dumper;
    const char* maker;
    const char* dataName;
    const char* sourceName;
    std::size_t recordSize;
  };
  for (const Shop& shop :
       {Shop{WEPDUMP_PATH, WEPMAKE_PATH, "wepshop.dat", "wep.txt", wepRecordSize},
        Shop{ARMDUMP_PATH, ARMMAKE_PATH, "armshop.dat", "arm.txt", armRecordSize}}) {
    SCOPED_TRACE(shop.dataName);
    TempDir shopDir;
    makeDirectory(shopDir / "program");
    makeDirectory(shopDir / "work");
    const std::string dumper = shopDir / ("program/" + fs::path(shop.dumper).filename().string());
    const std::string maker = shopDir / ("program/" + fs::path(shop.maker).filename().string());
    copyFile(shop.dumper, dumper);
    copyFile(shop.maker, maker);
    const std::string record = updatedShopRecord(shop.recordSize);
    writeFile(shopDir / ("program/" + std::string(shop.dataName)),
              record + oldShopRecord(shop.recordSize));
    ProcessRun text = runProgram(dumper, shopDir / "work");
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    writeFile(shopDir / ("work/" + std::string(shop.sourceName)), text.out);
    ProcessRun rebuilt = runProgram(maker, shopDir / "work");
    EXPECT_EQ(rebuilt.exitStatus, 0) << rebuilt.err;
    EXPECT_EQ(readFile(shopDir / ("program/" + std::string(shop.dataName))),
              record + record + record);
  }
}

// An argument outside every one-byte code page reaches the tool whole (on Windows from the
// wide-character command line): the usage error quotes it in UTF-8.
TEST(EndToEnd, ArgumentsReachTheToolInUtf8) {
  TempDir dir;
  writeFile(dir / "npc.txt", bobSource);
  const std::string argument =
      "\xCE\xA9mega-\xE2\x82\xAC";  // "Omega" with a capital omega, a euro sign
  ProcessRun run = runProgram(NPCMAKE_PATH, dir.path(), {argument});
  EXPECT_EQ(run.exitStatus, 64);
  EXPECT_NE(run.err.find(argument), std::string::npos) << run.err;
  EXPECT_EQ(filesIn(dir.path()), (std::map<std::string, std::string>{{"npc.txt", bobSource}}));
}

TEST(EndToEnd, ADivideFaultEndsWith200) {
  TempDir dir;
  ProcessRun run = runProgram(DIVIDE_FAULT_PATH, dir.path());
  EXPECT_EQ(run.exitStatus, 200);
  EXPECT_TRUE(isFatalMessage(run.out, 200)) << run.out;
  EXPECT_EQ(run.err, "divider: a division by zero stopped the run (division by zero)\n");
}

}  // namespace
