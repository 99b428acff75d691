// npcmake --check against the real run, and the findings as JSON against the text lines: over
// generated texts the same exit status, standard output and standard error, with no table and no
// file created or changed; the text named as a file, read from standard input, and an empty text
// over an npc.dat that holds records.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

// Runs the npcmake program in temporary directories and compares its exit status, output streams
// and files between modes: --check against a real run, and JSON findings against text findings.
// Most tests write npc.txt into a TempDir, start the tool through runNpcmakeWith and compare the
// captured ToolRun. generatedText supplies repeatable faulty texts for the two broad comparisons,
// and linesOf splits standard error so that findings can be paired by index. The remaining tests
// use hand-written tables that fix places, causes, codes and exit statuses. A real run may write
// npc.dat, so comparisons that need an untouched directory give each mode its own.
ToolRun runNpcmakeWith(const TempDir& dir, std::vector<std::string> arguments = {}) {
  RunOptions options;
  options.directory = dir.path();
  options.arguments = std::move(arguments);
  return runTool(NPCMAKE_PATH, options);
}

// A text made of the pieces a modder's text holds and the mistakes it may hold: counts in and
// out of range and not plain numbers, long names and lines, blocks cut short, no "EOF".
std::string generatedText(std::uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so a seed gives the same text on each platform. A
  // failing seed can be replayed, and the bounds on the number of failing runs below stay stable.
  // Seed 0 starts from state 1.
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&](std::uint32_t below) {
    // The order of the draws is part of the result: adding, removing or moving one call of next
    // changes the rest of the text for that seed.
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the draw is taken from the
    // upper 16. The bound must not be 0, and values above 65535 cannot come out.
    return (state >> 16) % below;
  };
  const char* const pieces[] = {"#@Bob",
                                "#@A name far longer than fifteen",
                                "0",
                                "1",
                                "2",
                                "3",
                                "5",
                                "6",
                                "-1",
                                "3 ",
                                "1A",
                                "job",
                                "Hello there.",
                                "",
                                "EOF",
                                "eof",
                                "#@Ann",
                                "x",
                                "12345678901"};
  const std::uint32_t count = sizeof pieces / sizeof pieces[0];
  // Most lines of a text read well: small counts and plain lines.
  const char* const likely[] = {"0", "0", "1", "1", "job", "Hello there."};
  const std::uint32_t likelyCount = sizeof likely / sizeof likely[0];
  const char* const ends[] = {"\r\n", "\n", "\r\n"};
  // One line end is drawn for the whole text, CR LF in two of three cases. The "Villagers" line
  // below has a fixed CR LF, so in front of LF lines it gives a text with mixed line ends.
  const char* end = ends[next(3)];
  std::string text = next(4) == 0 ? "Villagers\r\n" : "";
  // Gives 0 to 39 lines. With 0 the text is empty or holds the "Villagers" line alone, so texts
  // without a block are compared too.
  const std::uint32_t lines = next(40);
  for (std::uint32_t i = 0; i < lines; ++i) {
    // The first generated line opens a block, because without one the later lines would be read as
    // mere text outside a block. For it the short circuit skips the draw of next(6).
    if (i == 0 || next(6) == 0) {
      text += "#@Bob";
    } else {
      // Two lines in three come from the likely list. Drawn from pieces alone, a text would soon
      // hit a bad count, and few runs would get through to the end.
      text += next(3) != 0 ? likely[next(likelyCount)] : pieces[next(count)];
    }
    text += end;
  }
  return text;
}

TEST(NpcmakeCheck, AgreesWithTheRealRunOverGeneratedTextsAndWritesNothing) {
  // Counts the real runs that end with a non-zero status. Of the 60 seeds, 5 to 55 must fail;
  // otherwise the comparison would hardly exercise one of the two outcomes.
  int failing = 0;
  for (std::uint32_t seed = 0; seed < 60; ++seed) {
    const std::string text = generatedText(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
    TempDir real;
    writeFile(real / "npc.txt", text);
    const ToolRun made = runNpcmakeWith(real);
    // The check gets a directory of its own. In the one used by the real run an npc.dat may
    // already lie, and the list of entries below could not show that the check wrote nothing.
    TempDir checked;
    writeFile(checked / "npc.txt", text);
    const ToolRun check = runNpcmakeWith(checked, {"--check"});
    EXPECT_EQ(check.exitStatus, made.exitStatus);
    EXPECT_EQ(check.out, made.out);
    EXPECT_EQ(check.err, made.err);
    // The table of a real run goes to the terminal, so an empty terminal shows that the check
    // prints none.
    EXPECT_EQ(check.terminal, "");
    EXPECT_EQ(directoryEntries(checked.path()), std::vector<std::string>{"npc.txt"});
    EXPECT_EQ(readFile(checked / "npc.txt"), text);
    if (made.exitStatus != 0) ++failing;
  }
  // The texts take both ends.
  EXPECT_GT(failing, 4);
  EXPECT_LT(failing, 56);
}

// A directory copied from a system that ignores letter case holds the text and npc.dat under two
// spellings each: the check warns of both as the real run does.
TEST(NpcmakeCheck, WarnsOfOtherSpellingsAsTheRealRun) {
  // The four names are four files only on a file system that tells letter case apart. Elsewhere
  // the second write of each pair would replace the first, and there would be no other spelling to
  // warn of.
  TempDir dir;
  writeFile(dir / "npc.txt", "#@Bob\n0\n0\nEOF\n");
  writeFile(dir / "NPC.TXT", "#@Old\n0\n0\nEOF\n");
  // 2186 bytes are the size of one NPC record, so both data files hold one whole record of zero
  // bytes.
  writeFile(dir / "npc.dat", std::string(2186, '\0'));
  writeFile(dir / "NPC.DAT", std::string(2186, '\0'));
  // The check goes first because both runs share this directory and the real run rewrites npc.dat.
  // In this order both meet the same set of names.
  const ToolRun check = runNpcmakeWith(dir, {"--check"});
  EXPECT_EQ(check.exitStatus, 0);
  EXPECT_EQ(check.err,
            "npcmake: warning: NPC.TXT is here too; npc.txt is the one read\n"
            "npcmake: warning: NPC.DAT is here too; npc.dat is the one rebuilt\n");
  const ToolRun real = runNpcmakeWith(dir);
  EXPECT_EQ(real.exitStatus, 0);
  EXPECT_EQ(real.err, check.err);
}

TEST(NpcmakeCheck, TheTextFromAFileOrStandardInput) {
  const std::string text = "#@A name far longer than fifteen\n0\n0\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    // The name the findings carry: the file as given on the command line, or "-" for standard
    // input.
    const char* shownName;
  };
  // No npc.txt lies here, so the findings can come only from the text that the arguments name.
  TempDir dir;
  writeFile(dir / "other.txt", text);
  // The shell is there for the redirection of standard input. Its exec replaces it with npcmake,
  // so the captured exit status is that of the tool, and the quotes keep a path with blanks in one
  // piece.
  const std::string program = NPCMAKE_PATH;
  const Case cases[] = {
      {"a file", {"--check", "other.txt"}, "other.txt"},
      {"a file after =", {"--check=other.txt"}, "other.txt"},
      {"standard input", {"-c", "exec \"" + program + "\" --check - < other.txt"}, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.directory = dir.path();
    options.arguments = c.arguments;
    const ToolRun check = runTool(c.arguments[0] == "-c" ? "/bin/sh" : NPCMAKE_PATH, options);
    EXPECT_EQ(check.exitStatus, 0);
    EXPECT_EQ(check.err,
              std::string("npcmake: ") + c.shownName +
                  ":1: warning: the name of NPC 'A name far long' is cut to 15 of its 30 "
                  "characters\n" +
                  "npcmake: " + c.shownName +
                  ":4: warning: the text ends without an \"EOF\" line\n");
    EXPECT_EQ(check.terminal, "");
    EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"other.txt"});
  }
}

TEST(NpcmakeCheck, AnEmptyTextOverRecordsEndsAsTheRealRunWouldAndLeavesThemAlone) {
  // Two whole records. A real run over a text without blocks would leave npc.dat empty, which is
  // refused with status 65 unless --allow-empty is given.
  const std::string records(2 * 2186, 'r');
  struct Case {
    const char* dataName;
    // Null means that the option is not passed.
    const char* allowEmpty;
    int status;
  };
  const Case cases[] = {
      {"npc.dat", nullptr, 65},
      {"NPC.DAT", nullptr, 65},
      {"npc.dat", "--allow-empty", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataName);
    std::vector<std::string> arguments = {"--check"};
    if (c.allowEmpty != nullptr) arguments.push_back(c.allowEmpty);
    TempDir real;
    writeFile(real / "npc.txt", "no block here\n");
    writeFile(real / c.dataName, records);
    const ToolRun made =
        runNpcmakeWith(real, c.allowEmpty != nullptr ? std::vector<std::string>{c.allowEmpty}
                                                     : std::vector<std::string>{});
    TempDir checked;
    writeFile(checked / "npc.txt", "no block here\n");
    writeFile(checked / c.dataName, records);
    const ToolRun check = runNpcmakeWith(checked, arguments);
    EXPECT_EQ(made.exitStatus, c.status);
    EXPECT_EQ(check.exitStatus, c.status);
    EXPECT_EQ(check.err, made.err);
    // This matters most for the --allow-empty case: the check ends with 0 there, as the real run
    // does, yet must not empty the file.
    EXPECT_EQ(readFile(checked / c.dataName), records);
    // The text and the data file, and no third file left by the check.
    EXPECT_EQ(directoryEntries(checked.path()).size(), 2u);
  }
}

// The lines of a run's standard error.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // Text behind the last line feed is dropped: "a\nb" gives only "a". Empty lines between line
    // feeds are kept, so they still count when two outputs are paired by index.
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Each JSON row parsed says what its text line says: the place, the message, the severity; and
// the row has a code and a range that starts on its line and ends behind where it starts.
TEST(NpcmakeFindings, EachJsonRowIsItsTextLine) {
  // Counts the compared rows. Without the lower bound at the end, the test would pass even if no
  // text led to a finding.
  int rows = 0;
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    const std::string text = generatedText(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + text);
    TempDir dir;
    writeFile(dir / "npc.txt", text);
    const ToolRun asText = runNpcmakeWith(dir, {"--check"});
    const ToolRun asJson = runNpcmakeWith(dir, {"--check", "--diagnostics=json"});
    EXPECT_EQ(asJson.exitStatus, asText.exitStatus);
    EXPECT_EQ(asJson.out, asText.out);
    const std::vector<std::string> textLines = linesOf(asText.err);
    const std::vector<std::string> jsonLines = linesOf(asJson.err);
    // Stops the test here on a difference, since the loop indexes both lists with the same i.
    ASSERT_EQ(jsonLines.size(), textLines.size()) << asJson.err;
    for (std::size_t i = 0; i < jsonLines.size(); ++i) {
      // The last argument turns exceptions off: a malformed line gives a discarded value that is
      // no object, so the assertion below fails and shows the line.
      const nlohmann::json row = nlohmann::json::parse(jsonLines[i], nullptr, false);
      ASSERT_TRUE(row.is_object()) << jsonLines[i];
      const std::string file = row.value("file", "?");
      const unsigned line = row.value("line", 0u);
      std::string rebuilt = "npcmake: ";
      if (!file.empty()) {
        rebuilt += file;
        if (line != 0) rebuilt += ":" + std::to_string(line);
        rebuilt += ": ";
      }
      rebuilt += row.value("message", "");
      EXPECT_EQ(rebuilt, textLines[i]);
      const std::string severity = row.value("severity", "");
      // The message keeps its "warning: " prefix in JSON as well. rfind from position 0 finds it
      // only at the start, and a message without it must be an error.
      EXPECT_EQ(severity,
                row.value("message", "").rfind("warning: ", 0) == 0 ? "warning" : "error");
      EXPECT_FALSE(row.value("code", "").empty()) << jsonLines[i];
      // The fallback 99 makes a missing member differ from the 0 that a finding without a line
      // must have.
      const unsigned column = row.value("column", 99u);
      const unsigned endLine = row.value("endLine", 99u);
      const unsigned endColumn = row.value("endColumn", 99u);
      if (line == 0) {
        EXPECT_EQ(column + endLine + endColumn, 0u) << jsonLines[i];
      } else {
        EXPECT_GE(column, 1u) << jsonLines[i];
        // The end is exclusive. A range either stays on its line and ends at a greater column,
        // such as 16 to 18, or takes in the line end as well and stops at column 1 of the next
        // line.
        EXPECT_TRUE(endLine == line + 1 ? endColumn == 1 : endLine == line && endColumn > column)
            << jsonLines[i];
      }
      // A row without related causes may leave the member out; the empty array then skips the
      // loop.
      for (const nlohmann::json& related : row.value("related", nlohmann::json::array())) {
        // A cause is named in the message by its line.
        const unsigned causeLine = related.value("line", 0u);
        EXPECT_GE(causeLine, 1u) << jsonLines[i];
        EXPECT_NE(row.value("message", "").find("line " + std::to_string(causeLine)),
                  std::string::npos)
            << jsonLines[i];
      }
      ++rows;
    }
  }
  EXPECT_GT(rows, 40);
}

// Where a finding is, to the column, and the causes it names with their lines.
TEST(NpcmakeFindings, PlacesAndCausesAreThoseOfTheText) {
  struct Related {
    unsigned line;
    const char* message;
  };
  struct Case {
    const char* name;
    const char* text;
    // Lines and columns count from 1, and the end column is the one behind the last character. All
    // four are 0 for a finding that belongs to no line.
    unsigned line, column, endLine, endColumn;
    std::vector<Related> related;
  };
  const Case cases[] = {
      {"a cut name: the characters behind the 15 kept",
       "#@A name far longer than fifteen\n0\n0\nEOF\n",
       1,
       18,
       1,
       33,
       {}},
      {"a cut keyword", "#@Bob\n0\n1\nabcdefghijklmnopq\n0\nEOF\n", 4, 16, 4, 18, {}},
      {"a count out of range: its whole line", "#@Bob\n4\nEOF\n", 2, 1, 2, 2, {}},
      {"a count drawn in by the Huh count",
       "#@Anna\n3\nHm?\n2\nEOF\njob\n1\nx\n",
       6,
       1,
       6,
       4,
       {{2, "the Huh count 3 of 'Anna' on line 2 is probably too high"}}},
      {"keywords behind the block: the keyword count is the cause",
       "#@Bob\n0\n0\njob\n1\nHello.\nEOF\n",
       4,
       1,
       5,
       1,
       {{3, "the keyword count 0 of 'Bob' on line 3 is probably too low"}}},
      {"a character of no code page byte: that character",
       "#@B\xE2\x82\xAC"
       "b\n0\n0\nEOF\n",
       1,
       4,
       1,
       5,
       {}},
      {"a finding of no line: the refusal to empty npc.dat", "EOF\n", 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "npc.txt", c.text);
    // One whole record, needed by the last case: a text without blocks is refused only when there
    // are records to lose.
    writeFile(dir / "npc.dat", std::string(2186, '\0'));
    // The case name decides whether --utf8 is passed, so renaming the code page case without
    // changing this search would drop the option.
    const std::vector<std::string> args =
        std::string(c.name).find("code page") != std::string::npos
            ? std::vector<std::string>{"--check", "--diagnostics=json", "--utf8"}
            : std::vector<std::string>{"--check", "--diagnostics=json"};
    const ToolRun run = runNpcmakeWith(dir, args);
    const std::vector<std::string> rows = linesOf(run.err);
    ASSERT_FALSE(rows.empty());
    // Only the first finding is compared; a text may lead to more behind it.
    const nlohmann::json row = nlohmann::json::parse(rows.front(), nullptr, false);
    ASSERT_TRUE(row.is_object()) << rows.front();
    EXPECT_EQ(row.value("line", 99u), c.line) << rows.front();
    EXPECT_EQ(row.value("column", 99u), c.column) << rows.front();
    EXPECT_EQ(row.value("endLine", 99u), c.endLine) << rows.front();
    EXPECT_EQ(row.value("endColumn", 99u), c.endColumn) << rows.front();
    const nlohmann::json related = row.value("related", nlohmann::json::array());
    ASSERT_EQ(related.size(), c.related.size()) << rows.front();
    for (std::size_t i = 0; i < c.related.size(); ++i) {
      EXPECT_EQ(related[i].value("line", 0u), c.related[i].line);
      EXPECT_EQ(related[i].value("message", ""), c.related[i].message);
    }
  }
}

TEST(NpcmakeFindings, EveryKindHasItsCode) {
  struct Case {
    const char* text;
    // The codes of all findings in the order they are printed. The whole list is compared, so an
    // extra finding fails a case too.
    std::vector<std::string> codes;
    int status;
  };
  // A blank in a count line reads as the digit 0, so "1 " is the Huh count 10 and stops the run
  // with 201. In the "block-mark-in-block" text the Huh count 1 takes "#@Ann" as its line. The
  // letter b behind \xB6 is written \x62, because a plain b would be read as one more hexadecimal
  // digit of the escape.
  const Case cases[] = {
      {"#@Bob\n0\n0\nEOF\n", {}, 0},
      {"#@Bob\n4\nEOF\n", {"range-check-error"}, 201},
      {"#@Bob\n0\n0\n", {"missing-eof"}, 0},
      {"#@A name far longer than fifteen\n0\n0\nEOF\n", {"cut-name"}, 0},
      {"#@ Bob\n0\n0\nEOF\n", {"blanks-around-name"}, 0},
      {"#@Bob\n1\n#@Ann\n0\nEOF\n", {"block-mark-in-block"}, 0},
      {"#@Bob\n1 \nEOF\n", {"range-check-error"}, 201},
      {"#@Bob\nx\n0\nEOF\n", {"count-not-plain-number"}, 0},
      {"#@Bob\n0\n1\n job\n0\nEOF\n", {"blanks-around-keyword"}, 0},
      {"#@Bob\n0\n0\njob\n1\nHello.\nEOF\n", {"keywords-behind-block"}, 0},
      {"#@Bob\r\n0\r\n0\r\n\r\nnote\nmore\r\nEOF\r\n", {"mixed-line-ends"}, 0},
      {"#@Bob\n0\n0\nHello.\nEOF\n", {"line-behind-block"}, 0},
      {"#@Bob\n0\n0\n\x1a#@Ann\n0\n0\nEOF\n", {"ctrl-z-end"}, 0},
      {"\xEF\xBB\xBF#@Bob\n0\n0\nEOF\n", {"byte-order-mark"}, 0},
      {"#@B\xC3\xB6\x62\n0\n0\nEOF\n", {"utf8-text"}, 0},
      {"no block\nEOF\n", {"no-npc-block"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    writeFile(dir / "npc.txt", c.text);
    // Here the format is an argument of its own; the other tests join it with "=". Both spellings
    // must work.
    const ToolRun run = runNpcmakeWith(dir, {"--check", "--diagnostics", "json"});
    EXPECT_EQ(run.exitStatus, c.status);
    std::vector<std::string> codes;
    for (const std::string& line : linesOf(run.err)) {
      const nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
      ASSERT_TRUE(row.is_object()) << line;
      codes.push_back(row.value("code", ""));
    }
    EXPECT_EQ(codes, c.codes) << run.err;
  }
  TempDir dir;
  writeFile(dir / "npc.txt", "no block\nEOF\n");
  writeFile(dir / "npc.dat", std::string(2186, 'r'));
  // A real run, not a check: the refusal must come as JSON there too.
  const ToolRun refused = runNpcmakeWith(dir, {"--diagnostics=json"});
  EXPECT_EQ(refused.exitStatus, 65);
  // Parses all of standard error as one JSON value, so the refusal must be the only row.
  const nlohmann::json row = nlohmann::json::parse(refused.err, nullptr, false);
  EXPECT_EQ(row.value("code", ""), "empty-text-refused") << refused.err;
  EXPECT_EQ(row.value("severity", ""), "error");
  // An unknown format ends the run with 64. Only the start of the message is compared, so more
  // text may follow it.
  const ToolRun wrong = runNpcmakeWith(dir, {"--diagnostics=xml"});
  EXPECT_EQ(wrong.exitStatus, 64);
  EXPECT_EQ(wrong.err.rfind("npcmake: option \"--diagnostics\" takes text or json\n", 0), 0u)
      << wrong.err;
}

}  // namespace
