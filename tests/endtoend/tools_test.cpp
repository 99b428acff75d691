// The real npcmake, wepmake, armmake and the dumpers as a user runs them, on every platform (under
// Wine through the Windows process runner): in fresh temporary directories, without a terminal or
// console, so the table of npcmake shows on standard error. Each case is a small game
// directory, the run's expected exit status and output, and the files it must leave.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fatal_message.h"
#include "tests/support/process_run.h"
#include "tests/support/record_bytes.h"
#include "tests/support/shop_texts.h"
#include "tests/support/shop_tools.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The two heading lines that npcmake shows above its rows, with CR LF ends. A row gives the name,
// the count of replies such as "What?" and the count of keywords, so Bob's row ends in 2 and 1.
const std::string heading =
    "NPC Name        #Huh?          #Words\r\n"
    "-------------------------------------\r\n";

// The line in front of the first "#@" leaves no trace in the record. Behind the name come counted
// groups: 2 replies, then 1 keyword with its word and its 2 answer lines. The closing "eof" is in
// small letters, while other texts in these tests write it in capitals, so both spellings are
// covered.
const std::string bobSource =
    "Town folk\r\n#@Bob\r\n2\r\nWhat?\r\nSay again?\r\n1\r\njob\r\n2\r\n"
    "I forge swords.\r\nAsk about iron.\r\neof\r\n";

// The record of Bob, byte for byte as the game reads it.
std::string bobRecord() {
  // A keyword slot is 397 bytes: 1 for the number of answer lines (2 here), five answer lines of
  // 76 bytes and 16 for the keyword. A field takes one byte more than its width, so the three
  // unused lines are 3 * 76 zeros. The slot keeps the keyword last although the text names it
  // first.
  std::string slot1 = std::string(1, '\2') + field("I forge swords.", 75) +
                      field("Ask about iron.", 75) + std::string(3 * 76, '\0') + field("job", 15);
  // The four unused slots must be as long as slot1, or all that follows them shifts. With slot1
  // they make five, the same limit that a keyword count of 6 runs into.
  std::string empty(397, '\0');
  // The parts add up to one whole record: 16 for the name, 5 * 397 = 1985 for the slots, 3 * 61 =
  // 183 for the replies and 2 for the counts make 2186. The counts stand at the end in the reverse
  // order of the text: the keywords (1) at offset 2184, the replies (2) at 2185.
  return field("Bob", 15) + slot1 + empty + empty + empty + empty + field("What?", 60) +
         field("Say again?", 60) + field("", 60) + "\1\2";
}

// The names in a directory with their contents.
std::map<std::string, std::string> filesIn(const std::string& directory) {
  // A map is sorted by name, so two snapshots compare equal whatever order the directory is listed
  // in.
  std::map<std::string, std::string> files;
  // The listing does not go into subdirectories, and the test below leaves them out, so a snapshot
  // covers the files directly in the directory. Names keep the letter case they have on disk,
  // which is how a second file in another spelling shows up.
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = readFile(entry.path().string());
    }
  }
  return files;
}

// Takes the write permission from the file and leaves the directory as it is. A tool could still
// create files beside it, so the cases that use this also show that no new file takes the place of
// the protected one.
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
  // The complete directory after the run. It is compared as a whole, so a file left over by the
  // run fails the case just as a changed or missing one does.
  std::map<std::string, std::string> after;
};

// Exactly one record long and filled with a letter, so a single old byte that survives a rebuild
// makes the comparison with bobRecord() fail.
const std::string oldData = std::string(2186, 'o');

// The rows pair each outcome with what must happen to npc.dat. A run that stops has to leave the
// old file byte for byte, or make none where there was none, so a tool that emptied the file
// before it had read the whole text would fail here.
std::vector<NpcCase> npcCases() {
  // Ann has 0 replies and then asks for 6 keywords, one more than the five slots of a record hold.
  // In the last case a valid Bob stands in front of her, so the run has a good record in hand when
  // it stops, and the old file must still be whole.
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
  // The vector returned by npcCases() lives until the loop ends, so the reference to its rows
  // stays valid.
  for (const NpcCase& c : npcCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, bytes] : c.before) writeFile(dir / name, bytes);
    // This must come after the files are written, since the permission of an existing file is
    // changed. It names the file in small letters, so a row that sets the flag has to spell it
    // that way.
    if (c.readOnlyData) makeReadOnly(dir / "npc.dat");
    ProcessRun run = runProgram(NPCMAKE_PATH, dir.path());
    // The standard error of the run goes into the failure report, because the diagnostic there
    // tells why the status differs.
    EXPECT_EQ(run.exitStatus, c.status) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, c.table);
    } else {
      // A stopped updater puts its numbered message on standard output and its own diagnostic on
      // standard error. The dumpers do it otherwise, as the dump tests further down check, because
      // their standard output carries the text.
      EXPECT_TRUE(isFatalMessage(run.out, c.status)) << run.out;
      // The diagnostic line is the last line on standard error, behind any table shown.
      EXPECT_NE(run.err.find("npcmake: "), std::string::npos) << run.err;
    }
    EXPECT_EQ(filesIn(dir.path()), c.after);
  }
}

// An old record: every byte its offset's low bits, so each kept byte shows.
std::string oldShopRecord(std::size_t size) {
  std::string record(size, '\0');
  // Offset 0 gives 1, offset 1 gives 8 and offset 37 gives 260, kept as 4. As 7 is odd, 256 bytes
  // in a row are all different before the pattern repeats, so a byte moved by a few places is
  // noticed as well as one overwritten.
  for (std::size_t i = 0; i < size; ++i) record[i] = static_cast<char>(i * 7 + 1);
  return record;
}

// The record the run makes of the old one: only names and numbers rewritten.
std::string updatedShopRecord(std::size_t size) {
  // Starting from the old bytes is what makes the comparison strict: whatever the loop does not
  // touch must come through the run unchanged, including the rest of the name field behind a short
  // name.
  std::string record = oldShopRecord(size);
  for (int i = 1; i <= 15; ++i) {
    // The 15 items lie 265 bytes apart from offset 261, so item 1 is at 261, item 2 at 526 and
    // item 15 at 261 + 265 * 14 = 3971. The same offsets are used for the emptied record and for
    // the record with one named item further down, and have to change together.
    const std::size_t slot = 261 + 265 * static_cast<std::size_t>(i - 1);
    const std::string name = "Item " + std::to_string(i);
    // The name is a length byte followed by its characters: "Item 1" stores 6 and "Item 10" stores
    // 7. The number behind it starts at slot + 256, so length and characters have 256 bytes
    // together.
    record[slot] = static_cast<char>(name.size());
    record.replace(slot + 1, name.size(), name);
    record[slot + 256] = static_cast<char>(i);
    // The conversion to unsigned keeps the bits of the negative number, so the shifts below are
    // well defined. For item 1, -1000 is FFFFFC18 in hexadecimal and is stored lowest byte first
    // as 18 FC FF FF. Negative values make sure that all four bytes are written, not just the low
    // ones.
    const std::uint32_t first = static_cast<std::uint32_t>(-1000 * i);
    for (int b = 0; b < 4; ++b) record[slot + 257 + b] = static_cast<char>(first >> (8 * b));
    // The values 201 to 215 do not fit a signed byte, so this number has to be handled as
    // unsigned. The last three bytes of the 265, from slot + 262 on, belong to nothing that is
    // rewritten and keep their old pattern.
    record[slot + 261] = static_cast<char>(200 + i);
  }
  return record;
}

struct ShopCase {
  const char* name;
  const char* tool;  // WEPMAKE_PATH or ARMMAKE_PATH
  // The record size that belongs to the tool of the row. The runs do not read it; the contents in
  // the other fields are built from the size constants directly.
  std::size_t recordSize;
  std::map<std::string, std::string> work;     // the current directory
  // Placed in the directory that gets the copy of the tool. The shop tools look for their data
  // file there and for the source text in the current directory, so the two sets of files are kept
  // apart.
  std::map<std::string, std::string> program;  // beside the program
  bool readOnlyData;
  int status;
  // What must lie beside the program afterwards, without the copy of the tool itself, which the
  // test takes out of the snapshot.
  std::map<std::string, std::string> programAfter;
};

// Whether the old file held one record or two, a successful run leaves three equal copies of the
// updated record 0. The rows that stop each break one thing: the place of the data file, its write
// permission, the source text or a number in it.
std::vector<ShopCase> shopCases() {
  // The old and new contents are built once for each shop, as the two files have the same item
  // layout but different record sizes. The new ones hold the names and numbers that a run over
  // shopSource() is expected to write.
  const std::string wepOld = oldShopRecord(wepshopDatRecordSize);
  const std::string wepNew = updatedShopRecord(wepshopDatRecordSize);
  const std::string armOld = oldShopRecord(armshopDatRecordSize);
  const std::string armNew = updatedShopRecord(armshopDatRecordSize);
  const std::string source = shopSource();
  // Seven heading lines come first, so the eighth line is the name of the first item and the ninth
  // its first number. "12swords" starts with digits but is not a number as a whole, and it must
  // stop the run with 106 instead of being read as 12.
  const std::string bad = "h\r\nh\r\nh\r\nh\r\nh\r\nh\r\nh\r\nSword\r\n12swords\r\n";
  return {
      {"wepmake: the data file beside the program",
       WEPMAKE_PATH,
       wepshopDatRecordSize,
       {{"wep.txt", source}},
       {{"wepshop.dat", wepOld}},
       false,
       0,
       {{"wepshop.dat", wepNew + wepNew + wepNew}}},
      {"armmake: its own names and record size",
       ARMMAKE_PATH,
       armshopDatRecordSize,
       {{"arm.txt", source}, {"wep.txt", "other"}},
       {{"armshop.dat", armOld + armOld}},
       false,
       0,
       {{"armshop.dat", armNew + armNew + armNew}}},
      {"names in capitals",
       WEPMAKE_PATH,
       wepshopDatRecordSize,
       {{"WEP.TXT", source}},
       {{"WEPSHOP.DAT", wepOld}},
       false,
       0,
       {{"WEPSHOP.DAT", wepNew + wepNew + wepNew}}},
      {"a data file only in the current directory: 103",
       WEPMAKE_PATH,
       wepshopDatRecordSize,
       {{"wep.txt", source}, {"wepshop.dat", wepOld}},
       {},
       false,
       103,
       {}},
      {"a read-only data file: 103, kept",
       WEPMAKE_PATH,
       wepshopDatRecordSize,
       {{"wep.txt", source}},
       {{"wepshop.dat", wepOld}},
       true,
       103,
       {{"wepshop.dat", wepOld}}},
      {"no source: 2, data kept",
       WEPMAKE_PATH,
       wepshopDatRecordSize,
       {},
       {{"wepshop.dat", wepOld}},
       false,
       2,
       {{"wepshop.dat", wepOld}}},
      {"a bad number: 106, data kept",
       WEPMAKE_PATH,
       wepshopDatRecordSize,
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
    // The tool runs from a copy in the temporary directory, because the file it changes is the one
    // beside the program. Started from where it was built, it would look for the data file there,
    // and the cases would share it.
    const std::string program = dir / ("program/" + fs::path(c.tool).filename().string());
    copyFile(c.tool, program);
    for (const auto& [name, bytes] : c.work) writeFile(dir / ("work/" + name), bytes);
    for (const auto& [name, bytes] : c.program) writeFile(dir / ("program/" + name), bytes);
    // Takes the first name of the map, so a row that sets the flag must have a file in its program
    // field. With an empty map there would be nothing for begin() to refer to.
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
    // The snapshot also holds the tool that was copied in. It is erased by its file name, which
    // includes the extension on Windows, so that the rows can list data files alone.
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
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // checks that the help begins with the word. The same form is used for other prefixes in these
    // tests.
    EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u) << help.out;
    // The last line says where the rest is told: the manual page, or on Windows, which has no
    // manual pages, the texts of the tool's page and of its text format in the zip.
    const std::string name = fs::path(tool).stem().string();
#ifdef _WIN32
    const bool npcTool = name.rfind("npc", 0) == 0;
    const bool dumper = name.find("dump") != std::string::npos;
    // The two shops share their pages, so the armour tools name those of the weapon shop. For
    // armdump this gives "wepdump-manual.txt and shop-text-format.txt", for npcmake
    // "npcmake-manual.txt and npc-text-format.txt".
    const std::string where = std::string(npcTool ? "npc" : "wep") + (dumper ? "dump" : "make") +
                              "-manual.txt and " + (npcTool ? "npc" : "shop") +
                              "-text-format.txt in the zip\n";
#else
    const std::string where = "man " + name + "\n";
#endif
    const std::string last = "The options, files, exit statuses and warnings: " + where;
    // The test has to stop here if the help is too short. The subtraction below would wrap round
    // to a huge position, and substr would throw instead of reporting a plain failure.
    ASSERT_GE(help.out.size(), last.size());
    EXPECT_EQ(help.out.substr(help.out.size() - last.size()), last) << help.out;
    // Line ends are written as they are: LF, never turned into CR LF.
    EXPECT_EQ(help.out.find('\r'), std::string::npos);
    ProcessRun version = runProgram(tool, dir.path(), {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out.find('\r'), std::string::npos);
    // The parentheses around the map are needed: the preprocessor does not know template brackets,
    // and the comma between the two types would split the macro's arguments.
    EXPECT_EQ(filesIn(dir.path()), (std::map<std::string, std::string>{{"npc.txt", bobSource}}));
  }
}

// "/?", the help switch of Windows programs, is --help for all seven programs, on every system;
// the help and the version of all seven end their lines alike, with LF.
TEST(EndToEnd, TheHelpSwitchIsHelpAndEveryHelpEndsItsLinesAlike) {
  for (const char* tool : {NPCMAKE_PATH, WEPMAKE_PATH, ARMMAKE_PATH, NPCDUMP_PATH, WEPDUMP_PATH,
                           ARMDUMP_PATH, LANGUAGE_SERVER_PATH}) {
    SCOPED_TRACE(tool);
    TempDir dir;
    writeFile(dir / "npc.txt", bobSource);
    const ProcessRun help = runProgram(tool, dir.path(), {"--help"});
    // The switch is compared with the output of --help from the same tool, so the wording of the
    // help can change without touching this test.
    const ProcessRun slash = runProgram(tool, dir.path(), {"/?"});
    EXPECT_EQ(slash.exitStatus, 0) << slash.err;
    EXPECT_EQ(slash.out, help.out);
    EXPECT_EQ(slash.err, "");
    const ProcessRun version = runProgram(tool, dir.path(), {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    for (const std::string& out : {help.out, slash.out, version.out}) {
      // Calling back() on an empty string is undefined, so the test ends here if a run printed
      // nothing.
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.back(), '\n');
      EXPECT_EQ(out.find('\r'), std::string::npos) << out;
    }
    // Given to a tool with another argument, it is a usage error as --help is.
    if (std::string(tool) != std::string(LANGUAGE_SERVER_PATH)) {
      // The switch counts as help when it is the sole argument. Followed by a second one it must
      // end with 64, the status these tests expect for wrong usage. The language server is left
      // out of this check.
      EXPECT_EQ(runProgram(tool, dir.path(), {"/?", "--version"}).exitStatus, 64);
    }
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
  // Asserted rather than expected, here and below, since the remaining steps all work on the file
  // this run makes and would only repeat the same failure.
  ASSERT_EQ(runProgram(NPCMAKE_PATH, dir / "game").exitStatus, 0);
  const std::string npcData = readFile(dir / "game/npc.dat");
  ASSERT_EQ(npcData, bobRecord());

  // Run from the directory above, with a folder in the argument and the name in capitals, although
  // npcmake made the file in small letters.
  ProcessRun dump = runProgram(NPCDUMP_PATH, dir.path(), {"game/NPC.DAT"});
  EXPECT_EQ(dump.exitStatus, 0) << dump.err;
  EXPECT_EQ(dump.err, "");
  EXPECT_NE(dump.out.find("#@Bob\r\n"), std::string::npos) << dump.out;
  makeDirectory(dir / "again");
  // The dump goes into a second directory as its source text, so the rebuilt file can be compared
  // with the first one, which must stay untouched.
  writeFile(dir / "again/npc.txt", dump.out);
  ASSERT_EQ(runProgram(NPCMAKE_PATH, dir / "again").exitStatus, 0);
  EXPECT_EQ(readFile(dir / "again/npc.dat"), npcData);
  EXPECT_EQ(readFile(dir / "game/npc.dat"), npcData);  // the dumper changes nothing

  for (const ShopTools& shop : {weaponShopTools, armourShopTools}) {
    SCOPED_TRACE(shop.dataName);
    TempDir shopDir;
    makeDirectory(shopDir / "program");
    makeDirectory(shopDir / "work");
    const std::string dumper =
        shopDir / ("program/" + fs::path(shop.dumperPath).filename().string());
    const std::string maker =
        shopDir / ("program/" + fs::path(shop.updaterPath).filename().string());
    copyFile(shop.dumperPath, dumper);
    copyFile(shop.updaterPath, maker);
    // Record 0 holds what a run over the shop text would give, and record 1 holds different bytes.
    // If the dumper took its text from the second record, or the updater copied that one, the
    // final comparison with three copies of record 0 would fail.
    const std::string record = updatedShopRecord(shop.recordSize);
    writeFile(shopDir / ("program/" + std::string(shop.dataName)),
              record + oldShopRecord(shop.recordSize));
    ProcessRun text = runProgram(dumper, shopDir / "work");
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    // The dumper's standard output becomes the source text under the name the updater looks for.
    // The text carries names and numbers only; the other bytes of the record survive because the
    // updater starts from the record already in the data file.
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
  // The argument is neither an option nor wanted by npcmake, so it must end in a usage error. That
  // makes the tool repeat the argument, which is how the test sees whether the bytes came through.
  // The valid npc.txt beside it must not be used.
  ProcessRun run = runProgram(NPCMAKE_PATH, dir.path(), {argument});
  EXPECT_EQ(run.exitStatus, 64);
  EXPECT_NE(run.err.find(argument), std::string::npos) << run.err;
  EXPECT_EQ(filesIn(dir.path()), (std::map<std::string, std::string>{{"npc.txt", bobSource}}));
}

// A game directory before and after one run of a tool: the files of the current directory and
// those beside the program (a copy of the tool stands there too).
struct GameRun {
  const char* name;
  const char* tool;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> work;     // the current directory before the run
  std::map<std::string, std::string> program;  // beside the program before the run
  // The status also decides what runGame() expects on standard output: nothing for 65 and for a
  // success of an updater, the numbered message for other failures. The output of a dumper that
  // succeeds is not checked there.
  int status;
  // Lines standard error must hold, each whole; the last of them the last line.
  std::vector<std::string> errorLines;
  // Complete directories again, so a row has to repeat the files that stay as they were. For a row
  // of a refused run, before and after are therefore the same.
  std::map<std::string, std::string> workAfter;
  std::map<std::string, std::string> programAfter;
};

void runGame(const GameRun& c) {
  SCOPED_TRACE(c.name);
  TempDir dir;
  makeDirectory(dir / "work");
  makeDirectory(dir / "program");
  const std::string toolName = fs::path(c.tool).filename().string();
  const std::string program = dir / ("program/" + toolName);
  copyFile(c.tool, program);
  for (const auto& [name, bytes] : c.work) writeFile(dir / ("work/" + name), bytes);
  for (const auto& [name, bytes] : c.program) writeFile(dir / ("program/" + name), bytes);
  ProcessRun run = runProgram(program, dir / "work", c.arguments);
  EXPECT_EQ(run.exitStatus, c.status) << run.err;
  // Told from the file name of the tool. Rows for a dumper must expect success, as the branch
  // below looks for the message of a failed run on standard output, where a dumper does not write
  // it.
  const bool dumper = toolName.find("dump") != std::string::npos;
  // With 65 the tool declines to replace the data and explains itself on standard error, without
  // the numbered message that goes with the other failures.
  if (c.status == 65 || (c.status == 0 && !dumper)) {
    EXPECT_EQ(run.out, "");
  } else if (c.status != 0) {
    EXPECT_TRUE(isFatalMessage(run.out, c.status)) << run.out;
  }
  // The added line end lets the first line be found like the others, by a search for the text
  // between two line ends. Without it a wanted line at the very start would be missed, and without
  // the search for both ends part of a longer line would pass.
  const std::string err = "\n" + run.err;
  for (const std::string& line : c.errorLines) {
    EXPECT_NE(err.find("\n" + line + "\n"), std::string::npos) << run.err;
  }
  // A run that stops ends with its diagnostic.
  if (c.status != 0 && !c.errorLines.empty()) {
    const std::string& last = c.errorLines.back();
    // For an error text "abc" with its line end, the string with the added one in front has 5
    // characters, so the comparison starts at 5 - 3 - 1 = 1 and covers "abc" and the line end up
    // to the end of the string.
    EXPECT_EQ(err.compare(err.size() - last.size() - 1, std::string::npos, last + "\n"), 0)
        << run.err;
  }
  EXPECT_EQ(filesIn(dir / "work"), c.workAfter);
  std::map<std::string, std::string> programAfter = filesIn(dir / "program");
  programAfter.erase(toolName);
  EXPECT_EQ(programAfter, c.programAfter);
}

// Seven NPCs of the worked example.
const std::string sevenNpcs =
    bobRecord() + bobRecord() + bobRecord() + bobRecord() + bobRecord() + bobRecord() + bobRecord();

// A text that names no NPC and no item leaves a data file whose records it would empty as it
// was; --allow-empty, or a data file without a whole record (or without a named item), writes
// as every other text does.
TEST(EndToEnd, ATextWithNothingInItReplacesNothing) {
  const std::string npcRefused =
      "npcmake: npc.txt holds no NPC block (a line starting with \"#@\"); npc.dat (7 NPCs) was "
      "left as it was; give --allow-empty to write an empty npc.dat";
  // The kind of text that is left when the output of a failed program was sent into the source
  // file. It holds no line with "#@" and ends before an eighth line, so it counts as empty for
  // npcmake and wepmake alike.
  const std::string failedDump = "Runtime error 002 at D41A:00CE.\r\n";
  // Three lines, the last of them the end mark, which is why the warning of the --allow-empty row
  // names npc.txt:3.
  const std::string comments = "; the village\r\n; nobody lives here yet\r\nEOF\r\n";
  const std::string wep = updatedShopRecord(wepshopDatRecordSize);
  const std::string wepData = wep + wep + wep;
  // Built by a function that is called on the spot, so that the result can be const. It shows what
  // emptying an item means: the length byte of the name and the three numbers become 0, while the
  // old characters behind the length stay in the record.
  const std::string emptied = [&] {
    std::string record = oldShopRecord(wepshopDatRecordSize);
    for (int i = 1; i <= 15; ++i) {
      const std::size_t slot = 261 + 265 * static_cast<std::size_t>(i - 1);
      record[slot] = '\0';
      record[slot + 256] = '\0';
      for (int b = 0; b < 4; ++b) record[slot + 257 + b] = '\0';
      record[slot + 261] = '\0';
    }
    return record + record + record;
  }();
  const std::string shopRefused =
      "wepmake: wep.txt holds no item (it ends before line 8, the first item's name); "
      "wepshop.dat (15 items with a name in record 0) was left as it was; give --allow-empty to "
      "write empty items";
  // Seven lines are exactly the headings. Ending here, the text holds no item; one more line, even
  // an empty one, is the name of the first item, and then the data file is written. The two rows
  // that use this string mark that border from both sides.
  const std::string headings = "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\n";
  // Record 0 naming item 15 alone.
  std::string oneNamed(wepshopDatRecordSize, '\0');
  // Item 15 starts at 3971, the last slot. A name of one character there is enough to protect the
  // file, so a tool that looked at the first items alone would fail this row.
  oneNamed[261 + 265 * 14] = '\1';
  oneNamed[262 + 265 * 14] = 'Z';
  // One byte is too short for a record, so there is nothing to keep and the run writes three
  // records of zeros. This holds for the file found beside the program; a one-byte file named with
  // --data is refused with 103 in a later test.
  const std::string oneItem(1, 'x');
  // The rows vary the text, the old data and the options one at a time. The sizes 2185 and 2186
  // stand on either side of one record: the shorter file counts as holding no NPC and is emptied,
  // the other as holding one and is kept. A row with no error lines does not check standard error,
  // where npcmake also shows its table.
  const std::vector<GameRun> runs = {
      {"an empty npc.txt over 7 NPCs: 65",
       NPCMAKE_PATH,
       {},
       {{"npc.txt", ""}, {"npc.dat", sevenNpcs}},
       {},
       65,
       {npcRefused},
       {{"npc.txt", ""}, {"npc.dat", sevenNpcs}},
       {}},
      {"a failed dump as npc.txt: 65",
       NPCMAKE_PATH,
       {},
       {{"npc.txt", failedDump}, {"npc.dat", sevenNpcs}},
       {},
       65,
       {npcRefused},
       {{"npc.txt", failedDump}, {"npc.dat", sevenNpcs}},
       {}},
      {"comments only, names in capitals, one NPC: 65",
       NPCMAKE_PATH,
       {"--utf8"},
       {{"NPC.TXT", comments}, {"NPC.DAT", bobRecord()}},
       {},
       65,
       {"npcmake: NPC.TXT holds no NPC block (a line starting with \"#@\"); NPC.DAT (1 NPC) was "
        "left as it was; give --allow-empty to write an empty NPC.DAT"},
       {{"NPC.TXT", comments}, {"NPC.DAT", bobRecord()}},
       {}},
      {"--allow-empty writes the empty npc.dat",
       NPCMAKE_PATH,
       {"--allow-empty"},
       {{"npc.txt", comments}, {"npc.dat", sevenNpcs}},
       {},
       0,
       {"npcmake: npc.txt:3: warning: no NPC block (a line starting with \"#@\") was found; "
        "npc.dat holds no NPC"},
       {{"npc.txt", comments}, {"npc.dat", ""}},
       {}},
      {"no npc.dat before: an empty one",
       NPCMAKE_PATH,
       {},
       {{"npc.txt", comments}},
       {},
       0,
       {},
       {{"npc.txt", comments}, {"npc.dat", ""}},
       {}},
      {"an npc.dat one byte short of a record is emptied",
       NPCMAKE_PATH,
       {},
       {{"npc.txt", comments}, {"npc.dat", std::string(2185, 'o')}},
       {},
       0,
       {},
       {{"npc.txt", comments}, {"npc.dat", ""}},
       {}},
      {"an npc.dat of exactly one record is kept",
       NPCMAKE_PATH,
       {},
       {{"npc.txt", comments}, {"npc.dat", std::string(2186, 'o')}},
       {},
       65,
       {"npcmake: npc.txt holds no NPC block (a line starting with \"#@\"); npc.dat (1 NPC) was "
        "left as it was; give --allow-empty to write an empty npc.dat"},
       {{"npc.txt", comments}, {"npc.dat", std::string(2186, 'o')}},
       {}},
      {"an empty wep.txt over 15 named items: 65",
       WEPMAKE_PATH,
       {},
       {{"wep.txt", ""}},
       {{"wepshop.dat", wepData}},
       65,
       {shopRefused},
       {{"wep.txt", ""}},
       {{"wepshop.dat", wepData}}},
      {"a failed dump as wep.txt, --data: 65",
       WEPMAKE_PATH,
       {"--data", "WEPSHOP.DAT"},
       {{"wep.txt", failedDump}, {"WEPSHOP.DAT", wepData}},
       {},
       65,
       {"wepmake: wep.txt holds no item (it ends before line 8, the first item's name); "
        "WEPSHOP.DAT (15 items with a name in record 0) was left as it was; give --allow-empty "
        "to write empty items"},
       {{"wep.txt", failedDump}, {"WEPSHOP.DAT", wepData}},
       {}},
      {"the seven heading lines only, one named item: 65",
       WEPMAKE_PATH,
       {},
       {{"wep.txt", headings}},
       {{"wepshop.dat", oneNamed}},
       65,
       {"wepmake: wep.txt holds no item (it ends before line 8, the first item's name); "
        "wepshop.dat (1 item with a name in record 0) was left as it was; give --allow-empty to "
        "write empty items"},
       {{"wep.txt", headings}},
       {{"wepshop.dat", oneNamed}}},
      {"the first item's name line is there: written",
       WEPMAKE_PATH,
       {},
       {{"wep.txt", headings + "\r\n"}},
       {{"wepshop.dat", oldShopRecord(wepshopDatRecordSize)}},
       0,
       {},
       {{"wep.txt", headings + "\r\n"}},
       {{"wepshop.dat", emptied}}},
      {"--allow-empty empties the items",
       WEPMAKE_PATH,
       {"--allow-empty"},
       {{"wep.txt", ""}},
       {{"wepshop.dat", oldShopRecord(wepshopDatRecordSize)}},
       0,
       {},
       {{"wep.txt", ""}},
       {{"wepshop.dat", emptied}}},
      {"a record 0 without a named item is written",
       WEPMAKE_PATH,
       {},
       {{"wep.txt", ""}},
       {{"wepshop.dat", std::string(wepshopDatRecordSize, '\0')}},
       0,
       {},
       {{"wep.txt", ""}},
       {{"wepshop.dat", std::string(3 * wepshopDatRecordSize, '\0')}}},
      {"a data file shorter than a record becomes three",
       WEPMAKE_PATH,
       {},
       {{"wep.txt", ""}},
       {{"wepshop.dat", oneItem}},
       0,
       {},
       {{"wep.txt", ""}},
       {{"wepshop.dat", std::string(3 * wepshopDatRecordSize, '\0')}}},
  };
  for (const GameRun& run : runs) runGame(run);
}

// A text saved as UTF-16, with its byte-order mark or without, is refused before any file is
// written, also when it is read as UTF-8.
TEST(EndToEnd, UTF16WithoutItsMarkIsRefusedWith106) {
  // The length is given because the text contains zero bytes; built from the literal alone, the
  // string would end after the first character. Seven characters of two bytes make 14, and none of
  // the three samples starts with a byte-order mark.
  const std::string littleEndian("#\0@\0B\0o\0b\0\r\0\n\0", 14);
  const std::string bigEndian("\0#\0@\0B\0o\0b\0\r\0\n", 14);
  const std::string wepLittle("h\0\r\0\n\0", 6);
  const std::string wep = updatedShopRecord(wepshopDatRecordSize);
  std::vector<GameRun> runs;
  // Both ways of reading the text go through the same three rows, as the refusal must not depend
  // on the option. Just the advice in the message differs.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--utf8"}}) {
    // Read as UTF-8 on request, the text is to be saved as that.
    const std::string saveAs = arguments.empty() ? "plain text (code page 437 or ASCII)" : "UTF-8";
    runs.push_back(
        {"npc.txt little-endian",
         NPCMAKE_PATH,
         arguments,
         {{"npc.txt", littleEndian}, {"npc.dat", sevenNpcs}},
         {},
         106,
         {"npcmake: npc.txt is UTF-16 text; save it as " + saveAs + " (invalid numeric format)"},
         {{"npc.txt", littleEndian}, {"npc.dat", sevenNpcs}},
         {}});
    runs.push_back(
        {"npc.txt big-endian, no npc.dat",
         NPCMAKE_PATH,
         arguments,
         {{"npc.txt", bigEndian}},
         {},
         106,
         {"npcmake: npc.txt is UTF-16 text; save it as " + saveAs + " (invalid numeric format)"},
         {{"npc.txt", bigEndian}},
         {}});
    runs.push_back(
        {"wep.txt little-endian",
         WEPMAKE_PATH,
         arguments,
         {{"wep.txt", wepLittle}},
         {{"wepshop.dat", wep}},
         106,
         {"wepmake: wep.txt is UTF-16 text; save it as " + saveAs + " (invalid numeric format)"},
         {{"wep.txt", wepLittle}},
         {{"wepshop.dat", wep}}});
  }
  for (const GameRun& run : runs) runGame(run);
}

// Two spellings of a name side by side cannot be made through Windows, which finds a name in
// any letter case (under Wine as well), so these runs are POSIX ones.
#ifndef _WIN32
// A file beside another spelling of its name: the exact name is used, and one warning names the
// other, for each of the files a tool reads or writes.
TEST(EndToEnd, TwoSpellingsOfANameAreNamed) {
  const std::string wep = oldShopRecord(wepshopDatRecordSize);
  const std::string updated = updatedShopRecord(wepshopDatRecordSize);
  const std::string source = shopSource();
  // The file with the other spelling has different contents wherever using it by mistake would
  // change the result: a source text that names another NPC, or the word "other". Both files must
  // still be there afterwards, and the one not chosen must be unchanged.
  const std::vector<GameRun> runs = {
      {"npc.txt beside NPC.TXT and Npc.txt, npc.dat beside NPC.DAT",
       NPCMAKE_PATH,
       {},
       {{"npc.txt", bobSource},
        {"NPC.TXT", "#@Other\r\n0\r\n0\r\nEOF\r\n"},
        {"Npc.txt", "EOF\r\n"},
        {"npc.dat", oldData},
        {"NPC.DAT", oldData}},
       {},
       0,
       {"npcmake: warning: NPC.TXT and Npc.txt are here too; npc.txt is the one read",
        "npcmake: warning: NPC.DAT is here too; npc.dat is the one rebuilt"},
       {{"npc.txt", bobSource},
        {"NPC.TXT", "#@Other\r\n0\r\n0\r\nEOF\r\n"},
        {"Npc.txt", "EOF\r\n"},
        {"npc.dat", bobRecord()},
        {"NPC.DAT", oldData}},
       {}},
      {"wep.txt beside WEP.TXT, wepshop.dat beside WEPSHOP.DAT",
       WEPMAKE_PATH,
       {},
       {{"wep.txt", source}, {"WEP.TXT", "other"}},
       {{"wepshop.dat", wep}, {"WEPSHOP.DAT", wep}},
       0,
       {"wepmake: warning: WEPSHOP.DAT is here too; wepshop.dat is the one updated",
        "wepmake: warning: WEP.TXT is here too; wep.txt is the one read"},
       {{"wep.txt", source}, {"WEP.TXT", "other"}},
       {{"wepshop.dat", updated + updated + updated}, {"WEPSHOP.DAT", wep}}},
      {"the data file named with --data",
       ARMMAKE_PATH,
       {"--data", "armshop.dat"},
       {{"arm.txt", source},
        {"armshop.dat", oldShopRecord(armshopDatRecordSize)},
        {"ArmShop.dat", "other"}},
       {},
       0,
       {"armmake: warning: ArmShop.dat is here too; armshop.dat is the one updated"},
       {{"arm.txt", source},
        {"armshop.dat", updatedShopRecord(armshopDatRecordSize) +
                            updatedShopRecord(armshopDatRecordSize) +
                            updatedShopRecord(armshopDatRecordSize)},
        {"ArmShop.dat", "other"}},
       {}},
      {"npcdump reads the exact name",
       NPCDUMP_PATH,
       {},
       {{"npc.dat", bobRecord()}, {"NPC.DAT", oldData}},
       {},
       0,
       {"npcdump: warning: NPC.DAT is here too; npc.dat is the one read"},
       {{"npc.dat", bobRecord()}, {"NPC.DAT", oldData}},
       {}},
      {"the shop dumper reads the exact name",
       WEPDUMP_PATH,
       {},
       {},
       {{"wepshop.dat", updated}, {"WEPSHOP.DAT", wep}},
       0,
       {"wepdump: warning: WEPSHOP.DAT is here too; wepshop.dat is the one read"},
       {},
       {{"wepshop.dat", updated}, {"WEPSHOP.DAT", wep}}},
  };
  for (const GameRun& run : runs) runGame(run);
}

// Several spellings of the data file and none exact (on Windows a case-sensitive folder): the
// run stops with 103 naming them and writes nothing.
TEST(EndToEnd, SeveralSpellingsOfTheDataFileAndNoneExactAreNamed) {
  TempDir dir;
  makeDirectory(dir / "work");
  makeDirectory(dir / "program");
  // Copied by hand and not through runGame(), because the diagnostic is checked by its ending; the
  // text in front of it is left open.
  const std::string program = dir / ("program/" + fs::path(WEPMAKE_PATH).filename().string());
  copyFile(WEPMAKE_PATH, program);
  const std::string wep = oldShopRecord(wepshopDatRecordSize);
  writeFile(dir / "program/WEPSHOP.DAT", wep);
  // One byte longer than the other file, so the two can be told apart after the run. Neither name
  // is the exact wepshop.dat, so the tool has no ground to prefer one and must not pick by
  // directory order.
  writeFile(dir / "program/Wepshop.dat", wep + "x");
  writeFile(dir / "work/wep.txt", shopSource());
  ProcessRun run = runProgram(program, dir / "work");
  EXPECT_EQ(run.exitStatus, 103) << run.err;
  EXPECT_NE(run.err.find("several names differ only in letter case (WEPSHOP.DAT, Wepshop.dat) "
                         "(file not open)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(readFile(dir / "program/WEPSHOP.DAT"), wep);
  EXPECT_EQ(readFile(dir / "program/Wepshop.dat"), wep + "x");
}
#endif

// A shop tool installed away from the game, run in the game directory: the 103 tells of --data.
TEST(EndToEnd, AnInstalledShopToolNamesDataForTheFileWhereTheUserStands) {
  const std::string wep = oldShopRecord(wepshopDatRecordSize);
  const std::string source = shopSource();
  struct Case {
    const char* name;
    const char* tool;
    std::map<std::string, std::string> work;
    std::string tail;  // the end of the diagnostic
  };
  // The tails differ in what the user can do next. Where the file lies in the current directory,
  // the advice repeats its name as it is spelled there, WEPSHOP.DAT; where there is none, it
  // speaks of FILE in general.
  const Case cases[] = {
      {"wepmake in a game directory copied from DOS",
       WEPMAKE_PATH,
       {{"WEP.TXT", source}, {"WEPSHOP.DAT", wep}},
       ": it is only in the current directory, and it must lie beside the program; give --data "
       "WEPSHOP.DAT to use it (file not open)\n"},
      {"wepdump there",
       WEPDUMP_PATH,
       {{"WEPSHOP.DAT", wep}},
       ": it is only in the current directory, and it must lie beside the program; give --data "
       "WEPSHOP.DAT to use it (file not open)\n"},
      {"armmake where there is no data file",
       ARMMAKE_PATH,
       {{"arm.txt", source}},
       ": it is neither there nor in the current directory; give --data FILE to name the data "
       "file (file not open)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    makeDirectory(dir / "work");
    makeDirectory(dir / "program");
    const std::string program = dir / ("program/" + fs::path(c.tool).filename().string());
    copyFile(c.tool, program);
    for (const auto& [name, bytes] : c.work) writeFile(dir / ("work/" + name), bytes);
    ProcessRun run = runProgram(program, dir / "work");
    EXPECT_EQ(run.exitStatus, 103) << run.err;
    // Comparing with a std::string compares the characters; two plain pointers would be compared
    // by address. The flag tells the helper that the tool is a dumper, which reports its failure
    // in another place than an updater.
    EXPECT_TRUE(stoppedWithMessage(run, 103, c.tool == std::string(WEPDUMP_PATH))) << run.out;
    ASSERT_GE(run.err.size(), c.tail.size()) << run.err;
    // Only the end is compared, since the message starts with the tool's name and the place it
    // searched, which lies in a temporary directory.
    EXPECT_EQ(run.err.substr(run.err.size() - c.tail.size()), c.tail) << run.err;
    EXPECT_EQ(filesIn(dir / "work"), c.work);
  }
}

// --data naming a device (on Windows the names every directory holds) is refused with 103.
TEST(EndToEnd, ADeviceAsTheDataFileIsRefusedWith103) {
#ifdef _WIN32
  // The Windows names cover several ways to reach a device: the plain name, small letters, an
  // extension behind it, a folder in front of it and the device namespace.
  const std::vector<std::string> devices{"NUL",    "COM1",    "CON",  "\\\\.\\NUL", "PRN",
                                         "CONIN$", "CONOUT$", "lpt9", "aux.dat",    "C:\\COM9"};
#else
  const std::vector<std::string> devices{"/dev/null", "/dev/zero"};
#endif
  for (const char* tool : {WEPMAKE_PATH, WEPDUMP_PATH, ARMMAKE_PATH, ARMDUMP_PATH}) {
    for (const std::string& device : devices) {
      SCOPED_TRACE(std::string(tool) + " --data " + device);
      TempDir dir;
      // The text is there for the weapon shop alone, yet armmake must also stop with 103. A
      // missing source text gives 2, so this row shows that the data file is checked before the
      // source is looked for.
      writeFile(dir / "wep.txt", shopSource());
      ProcessRun run = runProgram(tool, dir.path(), {"--data", device});
      EXPECT_EQ(run.exitStatus, 103) << run.err;
      const bool dumper = std::string(tool).find("dump") != std::string::npos;
      EXPECT_TRUE(stoppedWithMessage(run, 103, dumper)) << run.out;
      EXPECT_NE(run.err.find(": the data file \"" + device +
                             "\" could not be opened: it is a device (file not open)\n"),
                std::string::npos)
          << run.err;
      EXPECT_EQ(filesIn(dir.path()),
                (std::map<std::string, std::string>{{"wep.txt", shopSource()}}));
    }
  }
}

TEST(EndToEnd, ADivideFaultEndsWith200) {
  TempDir dir;
  // The program run here exists for this test: it divides by zero, and the fault must be turned
  // into the numbered message and a single diagnostic line instead of ending the process in the
  // system's own way.
  ProcessRun run = runProgram(DIVIDE_FAULT_PATH, dir.path());
  EXPECT_EQ(run.exitStatus, 200);
  EXPECT_TRUE(isFatalMessage(run.out, 200)) << run.out;
  EXPECT_EQ(run.err, "divider: a division by zero stopped the run (division by zero)\n");
}

// ---------------------------------------------------------------------------------------------
// The dumpers between runs: a failed dump writes no text, --output replaces a file only with a
// finished text, a reader that goes away ends the dump, and a file of other records is named.

// The first line of a text: up to its CR LF.
std::string firstLineOf(const std::string& text) {
  // Without a CR LF in the text, find gives npos and substr returns the whole text, so a wrong
  // line end shows up as a failed comparison and not as an exception.
  return text.substr(0, text.find("\r\n"));
}

// A game directory with the dumpers and updaters beside their data files ("program") and the
// directory the user works in ("work").
struct GameDirectory {
  // Must be declared before anything that uses its path; the constructor builds in it. The
  // directory belongs to this object, so the paths handed out below are good only while the object
  // lives.
  TempDir root;
  GameDirectory() {
    makeDirectory(root / "program");
    makeDirectory(root / "work");
    for (const char* tool : {WEPDUMP_PATH, ARMDUMP_PATH, WEPMAKE_PATH, ARMMAKE_PATH}) {
      copyFile(tool, program(fs::path(tool).filename().string()));
    }
  }
  // With an empty name this gives the program directory itself, which is how the tests take a
  // snapshot of it. Such a snapshot includes the four copied tools, so it has to be compared with
  // an earlier one and not with a list of data files.
  std::string program(const std::string& name) const { return root / ("program/" + name); }
  std::string work(const std::string& name = "") const {
    return name.empty() ? root / "work" : root / ("work/" + name);
  }
  // Picks what to start for a tool path. The npc tools work in the current directory and can run
  // from where they are; the shop tools must be the copies beside their data files. The choice
  // goes by the start of the file name.
  std::string tool(const char* path) const {
    const std::string name = fs::path(path).filename().string();
    return name.rfind("npc", 0) == 0 ? std::string(path) : program(name);
  }
};

struct FailedDump {
  const char* name;
  const char* tool;
  std::vector<std::string> arguments;
  int status;
  const char* why;  // in the line behind the numbered message
};

TEST(EndToEnd, AFailedDumpWritesItsNumberedMessageOnStandardErrorOnly) {
  // Each row fails for a reason the setup below provides: npc.dat exists but nps.dat is asked for,
  // wepshop.dat is not written at all, and armshop.dat holds one record, number 0, so there is no
  // record 3.
  const FailedDump rows[] = {
      {"npcdump: a name mistyped", NPCDUMP_PATH, {"nps.dat"}, 2, "nps.dat: cannot open the file"},
      {"wepdump: no data file beside the program", WEPDUMP_PATH, {}, 103, "wepshop.dat"},
      {"armdump: no such record", ARMDUMP_PATH, {"--record", "3"}, 100, "so no record 3"},
  };
  for (const FailedDump& row : rows) {
    SCOPED_TRACE(row.name);
    GameDirectory game;
    writeFile(game.work("npc.dat"), bobRecord());
    writeFile(game.program("armshop.dat"), oldShopRecord(armshopDatRecordSize));
    const auto workBefore = filesIn(game.work());
    const auto programBefore = filesIn(game.program(""));
    ProcessRun run = runProgram(game.tool(row.tool), game.work(), row.arguments);
    EXPECT_EQ(run.exitStatus, row.status);
    EXPECT_EQ(run.out, "") << "standard output carries only the text";
    // The numbered message ends in CR LF and is the first line on standard error. The test splits
    // there, checks that line on its own, and looks for the reason only behind it, so the two must
    // come in this order.
    const std::size_t end = run.err.find("\r\n");
    ASSERT_NE(end, std::string::npos) << run.err;
    EXPECT_TRUE(isFatalMessage(run.err.substr(0, end + 2), row.status)) << run.err;
    EXPECT_NE(run.err.find(row.why, end), std::string::npos) << run.err;
    EXPECT_EQ(filesIn(game.work()), workBefore);
    EXPECT_EQ(filesIn(game.program("")), programBefore);
  }
}

struct OutputCase {
  const char* name;
  const char* tool;
  std::map<std::string, std::string> work;  // the current directory before the run
  std::vector<std::string> arguments;
  int status;
  std::map<std::string, std::string> workAfter;  // "TEXT" stands for the dump's text
  std::string told;  // the lines the run adds on standard error to those of a plain dump
};

TEST(EndToEnd, OutputFileIsReplacedOnlyByAFinishedDump) {
  std::string problemRecord = bobRecord();
  // Offset 2184 is the keyword count, 1 in Bob's record. With 6 the dump is complete but has a
  // problem to report, which separates status 1, where the output file is replaced, from the
  // failures that must leave it alone.
  problemRecord[2184] = 6;  // a keyword count above 5: exit status 1, the text is still written
  const std::string oldText = "an old text\r\n";
  const std::string text = "TEXT";
  // Successful rows keep the previous text under its name with "~" added; failed ones leave
  // neither a changed text nor such a copy. The rows with npc.dat as output protect the input in
  // both spellings, and the one with NPC.TXT shows that an existing file in other letter case is
  // replaced under its own name.
  const std::vector<OutputCase> rows = {
      {"npcdump -o replaces the old text",
       NPCDUMP_PATH,
       {{"npc.dat", bobRecord()}, {"npc.txt", oldText}},
       {"-o", "npc.txt"},
       0,
       {{"npc.dat", bobRecord()}, {"npc.txt", text}, {"npc.txt~", oldText}},
       "npcdump: the old npc.txt is kept as npc.txt~\n"},
      {"npcdump --output makes a new file",
       NPCDUMP_PATH,
       {{"npc.dat", bobRecord()}},
       {"--output", "new.txt"},
       0,
       {{"npc.dat", bobRecord()}, {"new.txt", text}},
       ""},
      {"npcdump --output=FILE",
       NPCDUMP_PATH,
       {{"npc.dat", bobRecord()}},
       {"--output=new.txt"},
       0,
       {{"npc.dat", bobRecord()}, {"new.txt", text}},
       ""},
      {"a dump that reached its end with status 1 is written",
       NPCDUMP_PATH,
       {{"npc.dat", problemRecord}, {"npc.txt", oldText}},
       {"-o", "npc.txt"},
       1,
       {{"npc.dat", problemRecord}, {"npc.txt", text}, {"npc.txt~", oldText}},
       "npcdump: the old npc.txt is kept as npc.txt~\n"},
      {"a missing data file leaves the text as it was",
       NPCDUMP_PATH,
       {{"npc.txt", oldText}},
       {"-o", "npc.txt", "nps.dat"},
       2,
       {{"npc.txt", oldText}},
       ""},
      {"the data file itself is refused",
       NPCDUMP_PATH,
       {{"npc.dat", bobRecord()}},
       {"-o", "npc.dat"},
       5,
       {{"npc.dat", bobRecord()}},
       ""},
      {"the data file in other letter case is refused too",
       NPCDUMP_PATH,
       {{"npc.dat", bobRecord()}},
       {"-o", "NPC.DAT"},
       5,
       {{"npc.dat", bobRecord()}},
       ""},
      {"an output file in capitals is the one replaced",
       NPCDUMP_PATH,
       {{"npc.dat", bobRecord()}, {"NPC.TXT", oldText}},
       {"-o", "npc.txt"},
       0,
       {{"npc.dat", bobRecord()}, {"NPC.TXT", text}, {"NPC.TXT~", oldText}},
       "npcdump: -o npc.txt replaces NPC.TXT\nnpcdump: the old NPC.TXT is kept as NPC.TXT~\n"},
      {"wepdump -o",
       WEPDUMP_PATH,
       {{"wep.txt", oldText}},
       {"-o", "wep.txt"},
       0,
       {{"wep.txt", text}, {"wep.txt~", oldText}},
       "wepdump: the old wep.txt is kept as wep.txt~\n"},
      {"wepdump: a record the file does not hold leaves the text",
       WEPDUMP_PATH,
       {{"wep.txt", oldText}},
       {"-o", "wep.txt", "--record", "5"},
       100,
       {{"wep.txt", oldText}},
       ""},
      {"armdump --output", ARMDUMP_PATH, {}, {"--output", "arm.txt"}, 0, {{"arm.txt", text}}, ""},
  };
  for (const OutputCase& row : rows) {
    SCOPED_TRACE(row.name);
    GameDirectory game;
    writeFile(game.program("wepshop.dat"), updatedShopRecord(wepshopDatRecordSize));
    writeFile(game.program("armshop.dat"), updatedShopRecord(armshopDatRecordSize));
    for (const auto& [name, bytes] : row.work) writeFile(game.work(name), bytes);
    const auto programBefore = filesIn(game.program(""));
    // The same arguments without the output option and its file, for a run that prints the text.
    // From "-o npc.txt nps.dat" the data file nps.dat is left, from "-o wep.txt --record 5" the
    // record option. The inner step skips the value; the form with "=" is a single argument and is
    // dropped alone.
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < row.arguments.size(); ++i) {
      if (row.arguments[i] == "-o" || row.arguments[i] == "--output") {
        ++i;
      } else if (row.arguments[i].rfind("--output=", 0) != 0) {
        plain.push_back(row.arguments[i]);
      }
    }
    // A plain run of the same tool supplies the expected text and messages, so the rows do not
    // have to spell out a dump. It writes to standard output, and the comparison of the
    // directories at the end covers both runs.
    const ProcessRun expected = runProgram(game.tool(row.tool), game.work(), plain);
    ProcessRun run = runProgram(game.tool(row.tool), game.work(), row.arguments);
    EXPECT_EQ(run.exitStatus, row.status) << run.err;
    EXPECT_EQ(run.out, "");
    if (row.status <= 1) {
      // The output option may add its own lines behind those of the plain dump but may not change
      // or drop any. For a failed run the messages can differ, so just the status and the files
      // are compared.
      EXPECT_EQ(run.err, expected.err + row.told);
    }
    std::map<std::string, std::string> after = row.workAfter;
    for (auto& [name, bytes] : after) {
      // Puts the printed text in place of the marker before comparing, so a file written with -o
      // must hold the same bytes as the dump on standard output.
      if (bytes == text) bytes = expected.out;
    }
    // Nothing else is left behind, no new file of a failed run above all.
    EXPECT_EQ(filesIn(game.work()), after);
    EXPECT_EQ(filesIn(game.program("")), programBefore);
  }
}

TEST(EndToEnd, AReaderThatGoesAwayEndsTheDumpSilently) {
  for (const char* tool : {NPCDUMP_PATH, WEPDUMP_PATH, ARMDUMP_PATH}) {
    SCOPED_TRACE(tool);
    GameDirectory game;
    writeFile(game.work("npc.dat"), bobRecord());
    writeFile(game.program("wepshop.dat"), updatedShopRecord(wepshopDatRecordSize));
    writeFile(game.program("armshop.dat"), updatedShopRecord(armshopDatRecordSize));
    const auto workBefore = filesIn(game.work());
    const auto programBefore = filesIn(game.program(""));
    ProcessRun run = runProgramWithoutReader(game.tool(tool), game.work());
#ifdef _WIN32
    // Windows has no signal to end the process, so the tool leaves with a status of its own. The
    // value is 128 + 13, the number a POSIX shell shows for a process ended by signal 13. On the
    // other systems the signal itself is checked.
    EXPECT_EQ(run.exitStatus, 141);
#else
    EXPECT_EQ(run.signal, 13) << "ended by SIGPIPE; status " << run.exitStatus;
#endif
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(filesIn(game.work()), workBefore);
    EXPECT_EQ(filesIn(game.program("")), programBefore);
  }
}

// A device named as a source text (the text a check reads), as a file to dump or as the file of
// -o is refused with 5 before anything is opened or written, every device of the system alike:
// on Windows the names every folder holds, in any letter case, with a folder or an extension,
// and the paths of the device namespace.
TEST(EndToEnd, ADeviceAsATextADumpFileOrAnOutputIsRefusedWith5) {
#ifdef _WIN32
  const std::vector<std::string> devices{
      "NUL",         "nul",     "CON",     "PRN",      "AUX",    "COM1",    "COM9",
      "LPT1",        "LPT9",    "Com5",    "lpt3",     "CONIN$", "CONOUT$", "\\\\.\\NUL",
      "\\\\.\\COM1", "NUL.txt", "con.dat", "sub\\NUL", "C:\\aux"};
#else
  const std::vector<std::string> devices{"/dev/null", "/dev/zero", "/dev/full"};
#endif
  struct Use {
    const char* tool;
    std::vector<std::string> before;  // the arguments in front of the device
    // What the tool was about to do with the device, as its message says it. It differs between a
    // text to check, a file to dump and a file to create.
    const char* step;
  };
  const Use uses[] = {
      {NPCMAKE_PATH, {"--check"}, "cannot open the text"},
      {WEPMAKE_PATH, {"--check"}, "cannot open the text"},
      {NPCDUMP_PATH, {}, "cannot open the file"},
      {ARMDUMP_PATH, {}, "cannot open the file"},
      {NPCDUMP_PATH, {"-o"}, "cannot create the file"},
      {WEPDUMP_PATH, {"--output"}, "cannot create the file"},
      {ARMDUMP_PATH, {"-o"}, "cannot create the file"},
  };
  for (const Use& use : uses) {
    for (const std::string& device : devices) {
      SCOPED_TRACE(std::string(use.tool) + " " + (use.before.empty() ? "" : use.before[0]) + " " +
                   device);
      GameDirectory game;
      // The data files are all in place, so a run with an output device could otherwise finish its
      // dump. What stops it is the device alone, and it must do so with nothing on standard
      // output.
      writeFile(game.work("npc.dat"), bobRecord());
      writeFile(game.program("wepshop.dat"), updatedShopRecord(wepshopDatRecordSize));
      writeFile(game.program("armshop.dat"), updatedShopRecord(armshopDatRecordSize));
      const auto workBefore = filesIn(game.work());
      // A copy, because the device goes behind the fixed arguments and the same row is used again
      // for the next device.
      std::vector<std::string> arguments = use.before;
      arguments.push_back(device);
      ProcessRun run = runProgram(game.tool(use.tool), game.work(), arguments);
      EXPECT_EQ(run.exitStatus, 5) << run.err;
      const bool dumper = std::string(use.tool).find("dump") != std::string::npos;
      EXPECT_TRUE(stoppedWithMessage(run, 5, dumper)) << run.out;
      EXPECT_NE(run.err.find(": " + device + ": " + use.step +
                             ": it is a device, not a regular file (access denied)\n"),
                std::string::npos)
          << run.err;
      if (dumper) {
        EXPECT_EQ(run.out, "");
      }
      EXPECT_EQ(filesIn(game.work()), workBefore);
    }
  }
}

// A file name outside ASCII is shown as its characters in the first line of a dump, UTF-8 in a
// file or a pipe, whatever the text's own encoding; a control character, and a byte that is no
// part of UTF-8 where the system allows one in a name, as "?".
TEST(EndToEnd, TheFirstLineOfADumpShowsTheCharactersOfTheFileName) {
  struct Case {
    std::string name;
    std::string shown;
    std::vector<std::string> options;
  };
  // The file names are given as bytes. A hexadecimal escape takes in all hexadecimal digits that
  // follow it, so the character after one must not be a digit or a letter from a to f unless the
  // literal is split. In these names it is another letter, a space or a dot.
  std::vector<Case> cases = {
      {"J\xC3\xBCrgen.dat", "J\xC3\xBCrgen.dat", {}},
      {"J\xC3\xBCrgen.dat", "J\xC3\xBCrgen.dat", {"--utf8"}},
      {"\xE2\x96\x88 \xF0\x9F\x98\x80.dat", "\xE2\x96\x88 \xF0\x9F\x98\x80.dat", {}},
  };
#ifndef _WIN32
  cases.push_back({"x\xFFy.dat", "x?y.dat", {}});
  cases.push_back({"tab\there.dat", "tab?here.dat", {}});
  // The three bytes are one valid character, the mark that turns the direction of the text. It is
  // shown as three question marks, one for each byte, and not as one.
  cases.push_back({"rlo\xE2\x80\xAEtxt.dat", "rlo???txt.dat", {}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TempDir dir;
    {
      // By its UTF-8 name on every system (a plain string is in the code page on Windows).
      std::ofstream file(fs::u8path(dir / c.name), std::ios::binary);
      // The stream is closed at the end of this block, so the record is in the file before the
      // tool opens it.
      file << bobRecord();
    }
    std::vector<std::string> arguments = c.options;
    arguments.push_back(c.name);
    ProcessRun run = runProgram(NPCDUMP_PATH, dir.path(), arguments);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out.rfind("npc.txt written by npcdump from " + c.shown + ": 1 record\r\n", 0), 0u)
        << run.out;
    // The second run writes to a file instead of a pipe. The option goes in front, and the reading
    // options and the name stay behind it; the first line must be the same both ways.
    arguments.insert(arguments.begin(), {"-o", "out.txt"});
    run = runProgram(NPCDUMP_PATH, dir.path(), arguments);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(dir / "out.txt")
                  .rfind("npc.txt written by npcdump from " + c.shown + ": 1 record\r\n", 0),
              0u);
  }
}

struct OtherRecords {
  const char* name;
  const char* tool;
  std::size_t bytes;  // of the file named with --data (or the operand of npcdump)
  int status;
  std::string told;  // behind "tool: FILE: "
};

TEST(EndToEnd, AFileOfOtherRecordsIsRefusedByTheUpdatersAndToldByTheDumpers) {
  // The three texts carry the record sizes as fixed numbers, so the messages are checked against
  // them and not against the constants used to build the files. A change of a record size has to
  // be made here too.
  const std::string wep = " bytes are not a whole number of 6916-byte records";
  const std::string arm = " bytes are not a whole number of 6889-byte records";
  const std::string npc = " bytes are not a whole number of 2186-byte records";
  // A hint at another file is expected only when the size divides evenly: 3 * 6889 = 20667 may be
  // armshop.dat, while 6917 gets none. Three NPCs are 6558 bytes, less than a weapon record, and
  // still get the hint; one byte more loses it. An empty file is accepted by the updaters and
  // filled.
  const OtherRecords rows[] = {
      {"wepmake: the armour shop's file", WEPMAKE_PATH, 3 * armshopDatRecordSize, 103,
       "its 20667" + wep + "; they are 3 records of 6889 bytes, so it may be armshop.dat"},
      {"armmake: the weapon shop's file", ARMMAKE_PATH, 3 * wepshopDatRecordSize, 103,
       "its 20748" + arm + "; they are 3 records of 6916 bytes, so it may be wepshop.dat"},
      {"wepmake: an npc.dat", WEPMAKE_PATH, 7 * 2186, 103,
       "its 15302" + wep + "; they are 7 records of 2186 bytes, so it may be npc.dat"},
      {"wepmake: one record and a byte, no hint", WEPMAKE_PATH, wepshopDatRecordSize + 1, 103,
       "its 6917" + wep},
      {"wepmake: one record", WEPMAKE_PATH, wepshopDatRecordSize, 0, ""},
      {"wepmake: a byte short of one record", WEPMAKE_PATH, wepshopDatRecordSize - 1, 103,
       "its 6915 bytes are less than one 6916-byte record and it is not empty, so it is no data "
       "file"},
      {"wepmake: a file of notes", WEPMAKE_PATH, 18, 103,
       "its 18 bytes are less than one 6916-byte record and it is not empty, so it is no data "
       "file"},
      {"armmake: one byte", ARMMAKE_PATH, 1, 103,
       "its 1 byte is less than one 6889-byte record and it is not empty, so it is no data file"},
      {"wepmake: an empty file", WEPMAKE_PATH, 0, 0, ""},
      {"armmake: an empty file", ARMMAKE_PATH, 0, 0, ""},
      {"wepmake: an npc.dat of three NPCs, less than one record", WEPMAKE_PATH, 3 * 2186, 103,
       "its 6558 bytes are less than one 6916-byte record; they are 3 records of 2186 bytes, so "
       "it may be npc.dat"},
      {"wepmake: a byte more than three NPCs", WEPMAKE_PATH, 3 * 2186 + 1, 103,
       "its 6559 bytes are less than one 6916-byte record and it is not empty, so it is no data "
       "file"},
      {"wepmake: one armour record", WEPMAKE_PATH, armshopDatRecordSize, 103,
       "its 6889 bytes are less than one 6916-byte record; they are 1 record of 6889 bytes, so it "
       "may be armshop.dat"},
      {"armmake: an npc.dat of one NPC", ARMMAKE_PATH, 2186, 103,
       "its 2186 bytes are less than one 6889-byte record; they are 1 record of 2186 bytes, so it "
       "may be npc.dat"},
      {"wepdump: the armour shop's file", WEPDUMP_PATH, 3 * armshopDatRecordSize, 1,
       "its 20667" + wep + "; they are 3 records of 6889 bytes, so it may be armshop.dat"},
      {"armdump: one armour record", ARMDUMP_PATH, armshopDatRecordSize, 0, ""},
      {"armdump: one weapon record", ARMDUMP_PATH, wepshopDatRecordSize, 1,
       "its 6916" + arm + "; they are 1 record of 6916 bytes, so it may be wepshop.dat"},
      {"npcdump: the weapon shop's file", NPCDUMP_PATH, 3 * wepshopDatRecordSize, 1,
       "its 20748" + npc + "; they are 3 records of 6916 bytes, so it may be wepshop.dat"},
      {"npcdump: two records", NPCDUMP_PATH, 2 * 2186, 0, ""},
  };
  for (const OtherRecords& row : rows) {
    SCOPED_TRACE(row.name);
    GameDirectory game;
    // The contents are all zeros, and the name OTHER.DAT says nothing about the kind, so any hint
    // must come from the size.
    std::string data = std::string(row.bytes, '\0');
    const bool npcdump = std::string(row.tool) == NPCDUMP_PATH;
    writeFile(game.work("OTHER.DAT"), data);
    // Both source texts are written for every row, so an updater cannot stop for want of its text
    // and the status tells about the data file alone.
    writeFile(game.work("wep.txt"), shopSource());
    writeFile(game.work("arm.txt"), shopSource());
    const auto before = filesIn(game.work());
    std::vector<std::string> arguments{"OTHER.DAT"};
    // The dumper of npc.dat takes the file as an argument by itself; the shop tools need the
    // option in front of it.
    if (!npcdump) arguments.insert(arguments.begin(), "--data");
    ProcessRun run = runProgram(game.tool(row.tool), game.work(), arguments);
    EXPECT_EQ(run.exitStatus, row.status) << run.err;
    const std::string tool = fs::path(row.tool).stem().string();
    if (row.status == 103) {
      EXPECT_TRUE(isFatalMessage(run.out, 103)) << run.out;
      EXPECT_EQ(run.err, tool + ": OTHER.DAT: " + row.told + " (file not open)\n");
      EXPECT_EQ(filesIn(game.work()), before) << "nothing is written";
    } else if (row.status == 1) {
      // Told first on standard error and first among the problems of the text.
      EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
                tool + ": OTHER.DAT: " + row.told + "\n");
      // Skips the first line of the dump, which tells where the text came from. The problem must
      // be the very next line, worded as on standard error but with "problem: " in place of the
      // tool and file.
      const std::string text = run.out.substr(run.out.find("\r\n") + 2);
      EXPECT_EQ(text.substr(0, text.find("\r\n")), "problem: " + row.told);
      EXPECT_EQ(filesIn(game.work()), before);
    } else {
      EXPECT_EQ(run.err.find("whole number"), std::string::npos) << run.err;
    }
  }
}

TEST(EndToEnd, DumperProblemsStopShowingAtFiftyWithACount) {
  std::string record(2186, '\0');
  // The rest of the record is zero and gives no problem, so the number of records equals the
  // number of problems.
  record[2184] = 6;  // one problem: the keyword count
  // 50 is the last count that is shown in full, ending with record 49 because records are numbered
  // from 0. With 51 the closing line speaks of 1 problem, with 53 of 3 problems, so both word
  // forms are covered.
  const struct {
    int records;
    std::string last;
  } rows[] = {
      {50, "npcdump: npc.dat: record 49: keyword count: 6 is above 5; 5 keywords are written\n"},
      {51, "npcdump: 1 more problem not shown (only the first 50 are)\n"},
      {53, "npcdump: 3 more problems not shown (only the first 50 are)\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.records);
    TempDir dir;
    std::string data;
    for (int i = 0; i < row.records; ++i) data += record;
    writeFile(dir / "npc.dat", data);
    ProcessRun run = runProgram(NPCDUMP_PATH, dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    const auto lines = std::count(run.err.begin(), run.err.end(), '\n');
    // Above the limit there are the 50 shown lines and one with the count, so 51 and 53 problems
    // both give 51 lines.
    EXPECT_EQ(lines, row.records == 50 ? 50 : 51);
    // The search starts before the final line end and finds the one that closes the line before,
    // so the text behind it is the last line. With a single line it gives npos, and adding 1 wraps
    // to 0, the start.
    const std::size_t last = run.err.rfind('\n', run.err.size() - 2);
    EXPECT_EQ(run.err.substr(last + 1), row.last);
    // The text keeps a comment line for every problem, above its record.
    std::size_t comments = 0;
    // Moving on by one after a match keeps the search from finding the same place again. The CR LF
    // in front makes it count lines that start with the word, and the limit of 50 must not apply
    // to them.
    for (std::size_t at = 0; (at = run.out.find("\r\nproblem: ", at)) != std::string::npos; ++at) {
      ++comments;
    }
    EXPECT_EQ(comments, static_cast<std::size_t>(row.records));
    EXPECT_EQ(readFile(dir / "npc.dat"), data);
  }
}

TEST(EndToEnd, TheFirstLineNamesTheFileRead) {
  GameDirectory game;
  writeFile(game.work("NPC.DAT"), bobRecord());
  writeFile(game.program("WEPSHOP.DAT"), updatedShopRecord(wepshopDatRecordSize));
  ProcessRun npc = runProgram(NPCDUMP_PATH, game.work());
  EXPECT_EQ(npc.exitStatus, 0) << npc.err;
  EXPECT_EQ(firstLineOf(npc.out), "npc.txt written by npcdump from NPC.DAT: 1 record");
  // The argument is in small letters and the file in capitals: the folder is shown as it was given
  // and the file by its name on disk. The later run with "../program/wepshop.dat" checks the same
  // for --data.
  ProcessRun named = runProgram(NPCDUMP_PATH, game.root.path(), {"work/npc.dat"});
  EXPECT_EQ(firstLineOf(named.out), "npc.txt written by npcdump from work/NPC.DAT: 1 record");
  ProcessRun wep = runProgram(game.tool(WEPDUMP_PATH), game.work());
  EXPECT_EQ(wep.exitStatus, 0) << wep.err;
  const std::string first = firstLineOf(wep.out);
  // Without --data the line may hold the path to the program's directory, which is different in
  // each run, so the comparison covers the file name and the record number at its end.
  const std::string end = "WEPSHOP.DAT, record 0";
  ASSERT_GE(first.size(), end.size()) << first;
  EXPECT_EQ(first.substr(first.size() - end.size()), end) << first;
  ProcessRun data =
      runProgram(game.tool(WEPDUMP_PATH), game.work(), {"--data", "../program/wepshop.dat"});
  EXPECT_EQ(firstLineOf(data.out),
            "wep.txt written by wepdump from ../program/WEPSHOP.DAT, record 0");
}

}  // namespace
