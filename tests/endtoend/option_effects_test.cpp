// Each option of each tool does its own thing and no other's: one fixture that shows every
// option's effect at once, run with each option alone, and what the run did to its files, its
// output and its diagnostics told in one line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/built_path.h"
#include "tests/support/process_run.h"
#include "tests/support/record_bytes.h"
#include "tests/support/shop_texts.h"
#include "tests/support/temp_dir.h"

namespace {

// "B" and e acute: as UTF-8 in a text, and as the code page 437 byte a --utf8 run stores.
const std::string utf8Name = "B\xC3\xA9";
const std::string storedName = "B\x82";

// How the diagnostics on standard error were written: json when a line is a JSON object, text
// when a line starts with the tool's name, none otherwise.
std::string diagnosticsOf(const std::string& err, const std::string& tool) {
  const std::string lines = "\n" + err;
  if (lines.find("\n{") != std::string::npos) return "json";
  if (lines.find("\n" + tool + ": ") != std::string::npos) return "text";
  return "none";
}

// What a data file holds after the run, against what it held before.
std::string dataStateOf(const TempDir& dir, const std::string& name, const std::string& before) {
  if (!fileExists(dir / name)) return "absent";
  const std::string after = readFile(dir / name);
  if (after == before) return "unchanged";
  if (after.find(storedName) != std::string::npos) return "converted";
  if (after.find(utf8Name) != std::string::npos) return "unconverted";
  return "rewritten";
}

// What a dumper's text shows of the name: the stored byte, or its UTF-8 form.
std::string textStateOf(const std::string& text) {
  if (text.empty()) return "empty";
  if (text.find(storedName) != std::string::npos) return "cp437";
  if (text.find(utf8Name) != std::string::npos) return "utf8";
  return "other";
}

struct OptionCase {
  const char* fixture;  // which of the tool's fixtures
  std::vector<std::string> arguments;
  const char* outcome;  // what the run did to its files, its text and its diagnostics
};

void expectNpcmake(const OptionCase& c) {
  SCOPED_TRACE(std::string(c.fixture) + " with " +
               (c.arguments.empty() ? std::string("no option") : c.arguments.front()));
  TempDir dir;
  // "block": one NPC whose name is written in UTF-8, no npc.dat yet. "empty": a text without an
  // NPC block over an npc.dat of one record.
  const bool block = std::string(c.fixture) == "block";
  const std::string before = block ? std::string() : std::string(npcDatRecordSize, 'o');
  writeFile(dir / "npc.txt", block ? "#@" + utf8Name + "\r\n0\r\n0\r\nEOF\r\n" : "EOF\r\n");
  if (!block) writeFile(dir / "npc.dat", before);
  const ProcessRun run = runProgram(NPCMAKE_PATH, dir.path(), c.arguments);
  const std::string outcome = std::to_string(run.exitStatus) + " npc.dat " +
                              dataStateOf(dir, "npc.dat", block ? "-" : before) + ", diagnostics " +
                              diagnosticsOf(run.err, "npcmake");
  EXPECT_EQ(outcome, c.outcome) << run.err;
}

TEST(OptionEffects, npcmake) {
  const OptionCase cases[] = {
      {"block", {}, "0 npc.dat unconverted, diagnostics text"},
      {"block", {"--utf8"}, "0 npc.dat converted, diagnostics none"},
      {"block", {"--allow-empty"}, "0 npc.dat unconverted, diagnostics text"},
      {"block", {"--check"}, "0 npc.dat absent, diagnostics text"},
      {"block", {"--diagnostics", "json"}, "0 npc.dat unconverted, diagnostics json"},
      {"empty", {}, "65 npc.dat unchanged, diagnostics text"},
      {"empty", {"--utf8"}, "65 npc.dat unchanged, diagnostics text"},
      {"empty", {"--allow-empty"}, "0 npc.dat rewritten, diagnostics text"},
      {"empty", {"--check"}, "65 npc.dat unchanged, diagnostics text"},
      {"empty", {"--diagnostics", "json"}, "65 npc.dat unchanged, diagnostics json"},
  };
  for (const OptionCase& c : cases) expectNpcmake(c);
}

void expectWepmake(const OptionCase& c) {
  SCOPED_TRACE(std::string(c.fixture) + " with " +
               (c.arguments.empty() ? std::string("no option") : c.arguments.front()));
  TempDir dir;
  // The program beside its data file, and in the directory the user works in a text (the first
  // item named in UTF-8, or nothing at all) and another data file for --data.
  makeDirectory(dir / "program");
  makeDirectory(dir / "work");
  copyFile(WEPMAKE_PATH, dir / "program/wepmake");
  const std::string before = oldRecords(3);
  writeFile(dir / "program/wepshop.dat", before);
  writeFile(dir / "work/other.dat", before);
  std::string text = shopSource();
  text.replace(text.find("Item 1\r\n"), 6, utf8Name);
  const bool items = std::string(c.fixture) == "items";
  writeFile(dir / "work/wep.txt", items ? text : std::string());
  const ProcessRun run = runProgram(dir / "program/wepmake", dir / "work", c.arguments);
  const std::string outcome = std::to_string(run.exitStatus) + " beside " +
                              dataStateOf(dir, "program/wepshop.dat", before) + ", other " +
                              dataStateOf(dir, "work/other.dat", before) + ", diagnostics " +
                              diagnosticsOf(run.err, "wepmake");
  EXPECT_EQ(outcome, c.outcome) << run.err;
}

TEST(OptionEffects, wepmake) {
  const OptionCase cases[] = {
      {"items", {}, "0 beside unconverted, other unchanged, diagnostics text"},
      {"items", {"--utf8"}, "0 beside converted, other unchanged, diagnostics none"},
      {"items", {"--data", "other.dat"}, "0 beside unchanged, other unconverted, diagnostics text"},
      {"items", {"--allow-empty"}, "0 beside unconverted, other unchanged, diagnostics text"},
      {"items", {"--check"}, "0 beside unchanged, other unchanged, diagnostics text"},
      {"items",
       {"--diagnostics", "json"},
       "0 beside unconverted, other unchanged, diagnostics json"},
      {"empty", {}, "65 beside unchanged, other unchanged, diagnostics text"},
      {"empty", {"--utf8"}, "65 beside unchanged, other unchanged, diagnostics text"},
      {"empty", {"--data", "other.dat"}, "65 beside unchanged, other unchanged, diagnostics text"},
      {"empty", {"--allow-empty"}, "0 beside rewritten, other unchanged, diagnostics text"},
      {"empty", {"--check"}, "65 beside unchanged, other unchanged, diagnostics text"},
      {"empty",
       {"--diagnostics", "json"},
       "65 beside unchanged, other unchanged, diagnostics json"},
  };
  for (const OptionCase& c : cases) expectWepmake(c);
}

// One NPC record whose name holds the code page 437 byte of e acute, as npcmake --utf8 stores it.
std::string storedNpcRecord() {
  TempDir dir;
  writeFile(dir / "npc.txt", "#@" + utf8Name + "\r\n0\r\n0\r\nEOF\r\n");
  runProgram(NPCMAKE_PATH, dir.path(), {"--utf8"});
  return readFile(dir / "npc.dat");
}

TEST(OptionEffects, npcdump) {
  const std::string record = storedNpcRecord();
  ASSERT_EQ(record.size(), npcDatRecordSize);
  const OptionCase cases[] = {
      {"record", {}, "0 standard output cp437, out.txt absent"},
      {"record", {"--utf8"}, "0 standard output utf8, out.txt absent"},
      {"record", {"--output", "out.txt"}, "0 standard output empty, out.txt cp437"},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string("no option") : c.arguments.front());
    TempDir dir;
    writeFile(dir / "npc.dat", record);
    const ProcessRun run = runProgram(NPCDUMP_PATH, dir.path(), c.arguments);
    const std::string outcome =
        std::to_string(run.exitStatus) + " standard output " + textStateOf(run.out) + ", out.txt " +
        (fileExists(dir / "out.txt") ? textStateOf(readFile(dir / "out.txt")) : "absent");
    EXPECT_EQ(outcome, c.outcome) << run.err;
  }
}

TEST(OptionEffects, wepdump) {
  // Records 0 to 2 as wepmake --utf8 writes them, then record 1 with its first item renamed "Z"
  // and e acute; other.dat in the working directory with that name in record 0.
  std::string data;
  {
    TempDir dir;
    makeDirectory(dir / "program");
    copyFile(WEPMAKE_PATH, dir / "program/wepmake");
    writeFile(dir / "program/wepshop.dat", oldRecords(3));
    std::string text = shopSource();
    text.replace(text.find("Item 1\r\n"), 6, utf8Name);
    writeFile(dir / "wep.txt", text);
    runProgram(dir / "program/wepmake", dir.path(), {"--utf8"});
    data = readFile(dir / "program/wepshop.dat");
  }
  ASSERT_EQ(data.size(), 3 * wepshopDatRecordSize);
  const std::size_t firstName = 262;  // the first character of item 1's name
  ASSERT_EQ(data.substr(firstName, 2), storedName);
  std::string renamed = data;
  renamed[wepshopDatRecordSize + firstName] = 'Z';
  const std::string other =
      renamed.substr(wepshopDatRecordSize) + renamed.substr(0, wepshopDatRecordSize);
  // What the text shows: the name of record 0 (B), of record 1 (Z), in which code.
  auto shown = [](const std::string& text) {
    if (text.empty()) return std::string("empty");
    const bool z =
        text.find("Z\x82") != std::string::npos || text.find("Z\xC3\xA9") != std::string::npos;
    return std::string(z ? "Z " : "B ") +
           textStateOf(z ? "B" + text.substr(text.find('Z') + 1) : text);
  };
  const OptionCase cases[] = {
      {"records", {}, "0 standard output B cp437, out.txt absent"},
      {"records", {"--utf8"}, "0 standard output B utf8, out.txt absent"},
      {"records", {"--record", "1"}, "0 standard output Z cp437, out.txt absent"},
      {"records", {"--data", "other.dat"}, "0 standard output Z cp437, out.txt absent"},
      {"records", {"--output", "out.txt"}, "0 standard output empty, out.txt B cp437"},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string("no option") : c.arguments.front());
    TempDir dir;
    makeDirectory(dir / "program");
    makeDirectory(dir / "work");
    copyFile(WEPDUMP_PATH, dir / "program/wepdump");
    writeFile(dir / "program/wepshop.dat", renamed);
    writeFile(dir / "work/other.dat", other);
    const ProcessRun run = runProgram(dir / "program/wepdump", dir / "work", c.arguments);
    const std::string outcome =
        std::to_string(run.exitStatus) + " standard output " + shown(run.out) + ", out.txt " +
        (fileExists(dir / "work/out.txt") ? shown(readFile(dir / "work/out.txt")) : "absent");
    EXPECT_EQ(outcome, c.outcome) << run.err;
  }
}

}  // namespace
