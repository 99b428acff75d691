/*
 * Checks with GoogleTest how the analysis gives each line of an NPC or shop text its role, and
 * what it derives from the roles: labels, hovers, outline names, folds and suggested fixes. A test
 * builds a text in memory, passes it to analyze or analyzeWithFindings, and then hands the result
 * and the same text to helpers such as roleLabel, roleHover and symbolName. Line indexes in the
 * results count from 0, while line numbers inside hover messages count from 1. Two tests compare
 * the analysis with other code instead of fixed values: one with the tools' line reader, one with
 * the errors of the run. The tests share only constants and small helpers, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/code_page_437.h"
#include "common/run.h"
#include "common/source_text.h"
#include "editors/gamedata-ls/analysis.h"
#include "editors/gamedata-ls/compile_findings.h"
#include "host/memory_host.h"
#include "tests/editors/stop_agreement.h"

namespace {

// Asks roleLabel for one line at a time, so the index in the result is the line's index in the
// text. An empty label stands for a line that has no role to show, such as the words before the
// first block.
std::vector<std::string> labelsOf(DocumentKind kind, const std::string& text,
                                  const AnalysisSettings& settings = {}) {
  const Analysis analysis = analyze(kind, text, settings);
  std::vector<std::string> labels;
  for (std::uint32_t line = 0; line < analysis.roles.size(); ++line) {
    labels.push_back(roleLabel(analysis, text, line));
  }
  return labels;
}

// Keeps only the role of each line and drops its owner, so that a case can be written as a plain
// list of roles.
std::vector<Role> rolesOf(DocumentKind kind, const std::string& text) {
  const Analysis analysis = analyze(kind, text, {});
  std::vector<Role> roles;
  for (const LineRole& role : analysis.roles) roles.push_back(role.role);
  return roles;
}

// By index: 0 is outside a block, 1 names the NPC, 2 to 4 are the Huh count and its two lines, 5
// to 9 are one keyword with two answer lines, 10 ends the text and 11 lies behind it. The
// lower-case "eof" is deliberate input: it has to end the text just as "EOF" does. Tests below use
// these indexes, so a line added here moves their expectations.
const std::string worked =
    "Town folk\r\n#@Bob\r\n2\r\nWhat?\r\nSay again?\r\n1\r\njob\r\n2\r\nI forge swords.\r\n"
    "Ask about iron.\r\neof\r\nbehind\r\n";

TEST(TextReading, RolesOfAnNpcBlock) {
  // The function that labels the whole text at once must give the same result as roleLabel called
  // line by line.
  EXPECT_EQ(lineRoleTexts(DocumentKind::npc, worked, {}), labelsOf(DocumentKind::npc, worked));
  EXPECT_EQ(
      labelsOf(DocumentKind::npc, worked),
      (std::vector<std::string>{"", "NPC", "Huh count", "Huh 1", "Huh 2", "keywords", "keyword 1",
                                "lines of 'job'", "line 1 of 'job'", "line 2 of 'job'", "", ""}));
  const Analysis analysis = analyze(DocumentKind::npc, worked, {});
  EXPECT_EQ(roleHover(analysis, worked, 2, {}),
            "Huh count of 'Bob': 2, so the next 2 lines are Huh lines");
  EXPECT_EQ(roleHover(analysis, worked, 10, {}),
            "EOF: the end of the text; nothing behind it is read");
  EXPECT_EQ(roleHover(analysis, worked, 11, {}), "Not read: behind the EOF line on line 11");
  // ASSERT leaves the test when the size is wrong, so that the indexing below it never reaches
  // past the end of the vector.
  ASSERT_EQ(analysis.symbols.size(), 1u);
  EXPECT_EQ(symbolName(analysis, worked, analysis.symbols[0]), "Bob");
  // The block ends on its last answer line, index 9. The EOF line at index 10 is not part of it,
  // and the fold below covers the same range.
  EXPECT_EQ(analysis.symbols[0].endLine, 9u);
  ASSERT_EQ(analysis.symbols[0].children, 1u);
  ASSERT_EQ(analysis.keywordSymbols.size(), 1u);
  // Keywords of all blocks lie in one shared vector. A block's symbol holds the index of its first
  // keyword there and the number of them.
  EXPECT_EQ(symbolName(analysis, worked, analysis.keywordSymbols[analysis.symbols[0].firstChild]),
            "job");
  ASSERT_EQ(analysis.folds.size(), 1u);
  EXPECT_EQ(analysis.folds[0].startLine, 1u);
  EXPECT_EQ(analysis.folds[0].endLine, 9u);
}

TEST(TextReading, LineEndsDecideTheLines) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t lines;
  };
  // The same bytes make different lines depending on the line ends around them. In
  // "#@A\r0\n0\rEOF\r" the LF stays inside the second line, which gives 3 lines, while in
  // "#@A\n0\r0\nEOF" the lone CR does split, which gives 4. A line end at the very end of the text
  // starts no further empty line.
  const std::vector<Case> cases = {
      {"LF", "#@A\n0\n0\nEOF\n", 4},
      {"CR LF", "#@A\r\n0\r\n0\r\nEOF\r\n", 4},
      {"CR: an LF alone is a character", "#@A\r0\n0\rEOF\r", 3},
      {"LF: a CR alone ends a line too", "#@A\n0\r0\nEOF", 4},
      {"a byte-order mark is no part of the first line", "\xEF\xBB\xBF#@A\n0\n0\nEOF\n", 4},
      {"Ctrl-Z ends the text", "#@A\n0\n0\x1A\nEOF\n", 3},
      {"no line end", "EOF", 1},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(analyze(DocumentKind::npc, c.text, {}).roles.size(), c.lines) << c.name;
  }
  // A line count cannot show whether the mark was left in the first line. The label can, because
  // the line is an NPC line only when it begins with "#@".
  EXPECT_EQ(labelsOf(DocumentKind::npc, "\xEF\xBB\xBF#@A\n0\n0\nEOF\n")[0], "NPC");
}

// The server's lines are the ones the tools' reader reads, line for line and byte for byte, for
// every kind of line end, their mixes and a Ctrl-Z: the reader's lines are read one by one from
// a file of the text until it says the text has ended.
TEST(TextReading, LinesAreTheToolsReadersLines) {
  struct Case {
    const char* name;
    std::string text;
  };
  // In the case with Ctrl-Z at a line's start the literal is written in two pieces, because a hex
  // escape takes in every hex digit that follows: "\x1A0" would be one escape and not Ctrl-Z
  // followed by the character 0.
  const std::vector<Case> cases = {
      {"LF", "#@A\n0\n\n0\nEOF\n"},
      {"CR LF", "#@A\r\n0\r\n\r\n0\r\nEOF\r\n"},
      {"CR", "#@A\r0\r\r0\rEOF\r"},
      {"CR: an LF alone is a character", "#@A\r0\n0\n\rEOF\r"},
      {"CR: CR LF is one line end", "#@A\r0\r\n0\rEOF\r\n"},
      {"LF: a CR alone ends a line too", "#@A\n0\r0\r\rEOF\n"},
      {"LF: CR LF is one line end", "#@A\n0\r\n0\nEOF\r\n"},
      {"CR LF with an LF-only line", "#@A\r\n0\n0\r\nEOF\r\n"},
      {"a CR ends the last line", "#@A\n0\r"},
      {"a byte-order mark is no part of the first line", "\xEF\xBB\xBF#@A\r\n0\r\n"},
      {"a byte-order mark alone", "\xEF\xBB\xBF"},
      {"Ctrl-Z in a line", "#@A\n0\n0\x1A\nEOF\n"},
      {"Ctrl-Z at a line's start",
       "#@A\r\n0\r\n\x1A"
       "0\r\n"},
      {"Ctrl-Z between CR and LF", "#@A\r\x1A\nEOF\n"},
      {"Ctrl-Z first", "\x1A#@A\n"},
      {"no line end", "EOF"},
      {"line ends only", "\r\n\n\r"},
      {"a tab and other controls are characters", "#@\tA\x01\x7F\n0\x1B\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    const Analysis analysis = analyze(DocumentKind::npc, c.text, {});
    std::vector<std::string> server;
    for (std::size_t line = 0; line < analysis.lineStarts.size(); ++line) {
      // Cuts the line out of the original bytes, from its start offset up to its end without the
      // line end, so that a byte lost or added shows in the comparison.
      server.push_back(c.text.substr(analysis.lineStarts[line], lineEndOf(analysis, c.text, line) -
                                                                    analysis.lineStarts[line]));
    }
    MemoryHost memory(systemHost());
    memory.putFile("text.txt", c.text);
    ::Run run{memory, "test"};
    SourceText text{};
    // Reading makes sense only from a text that was opened, so a failure here leaves the whole
    // test and the remaining cases do not run.
    ASSERT_EQ(openText(run, text, "text.txt").pendingError, 0) << c.name;
    std::vector<std::string> reader;
    // The size check keeps a reader that never reports the end from looping for ever. A text of n
    // bytes has at most n lines, so a correct reader is not cut short, and a faulty one stops
    // after n + 1 lines and fails the comparison below.
    while (!atEndOfText(text) && reader.size() <= c.text.size()) {
      // A short string holds at most 255 characters. The lines of the cases are far shorter, so
      // the limit passed to readLine cuts none of them.
      ShortString read{};
      (void)readLine(text, 255, read);
      // The length is passed along with the pointer, so the string is built from exactly the
      // characters read and does not depend on a terminating zero.
      reader.push_back(std::string(reinterpret_cast<const char*>(read.chars), read.length));
    }
    EXPECT_EQ(run.pendingError, 0) << c.name;
    EXPECT_EQ(server, reader) << c.name;
    // The reader stops where the server's text ends: at the Ctrl-Z, or behind the last byte.
    const std::size_t ctrlZ = c.text.find('\x1A');
    // The end is the offset of the Ctrl-Z itself, which is no longer part of the text. For
    // "#@A\n0\n0\x1A\nEOF\n" that is 7, although the text has more bytes behind it.
    EXPECT_EQ(analysis.textEnd, ctrlZ == std::string::npos ? c.text.size() : ctrlZ) << c.name;
    EXPECT_EQ(text.endedAtCtrlZ, ctrlZ != std::string::npos) << c.name;
    (void)closeText(text);
  }
}

// The outline's names: what the field keeps (15 characters of a name or keyword, 255 of an
// item's name), in the editor's characters, and a placeholder for an empty one.
TEST(TextReading, OutlineNames) {
  // Exactly 15 characters long, so one more letter, the "f" or "X" below, must be cut off and give
  // the same name again.
  const std::string fifteen = "Bob the Smith o";
  // Three blocks separated by CR: one without a name that has an empty keyword and a full-length
  // one, one whose name and keyword are both a character too long, and one with the code page byte
  // 0x82, which the outline must show as é.
  const std::string npc = "#@\r0\r2\r\r0\r" + fifteen + "\r0\r#@" + fifteen + "f\r0\r1\r" +
                          fifteen + "X\r0\r#@P\x82ll\r0\r0\rEOF\r";
  const Analysis analysis = analyze(DocumentKind::npc, npc, {});
  std::vector<std::string> names;
  for (const Symbol& symbol : analysis.symbols) {
    names.push_back(symbolName(analysis, npc, symbol));
    for (std::uint32_t k = 0; k < symbol.children; ++k) {
      // The two blanks mark a keyword, so the flat list also shows which block each keyword
      // belongs to.
      names.push_back("  " +
                      symbolName(analysis, npc, analysis.keywordSymbols[symbol.firstChild + k]));
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"(no name)", "  (empty keyword)", "  " + fifteen,
                                             fifteen, "  " + fifteen, "P\xC3\xA9ll"}));
  // Read as UTF-8, a name is cut after 15 characters, not bytes.
  const std::string accented = "#@" + std::string(14, 'a') + "\xC3\xA9\xC3\xA9\n0\n0\nEOF\n";
  // The name is 16 characters in 18 bytes. Keeping 15 characters leaves fourteen "a" and one é,
  // which is 16 bytes; a cut after 15 bytes would leave half an é.
  const Analysis utf8 = analyze(DocumentKind::npc, accented, AnalysisSettings{true});
  EXPECT_EQ(symbolName(utf8, accented, utf8.symbols.at(0)), std::string(14, 'a') + "\xC3\xA9");

  std::string shop;
  for (int k = 0; k < 7; ++k) shop += "heading\n";
  const std::string longName(256, 'n');
  // An empty name, one that just fits into 255 characters and one that is a character too long.
  // The other twelve items get an ordinary name, so that the shop has its full fifteen.
  const std::string itemNames[] = {"", std::string(255, 'm'), longName};
  for (int item = 0; item < 15; ++item) {
    shop += (item < 3 ? itemNames[item] : "Sword") + "\n1\n2\n3\n-\n";
  }
  const Analysis items = analyze(DocumentKind::wep, shop, {});
  ASSERT_EQ(items.symbols.size(), 15u);
  EXPECT_EQ(symbolName(items, shop, items.symbols[0]), "(item 1)");
  EXPECT_EQ(symbolName(items, shop, items.symbols[1]), std::string(255, 'm'));
  EXPECT_EQ(symbolName(items, shop, items.symbols[2]), std::string(255, 'n'));
  EXPECT_EQ(symbolName(items, shop, items.symbols[14]), "Sword");
}

// A count outside its range stops the run: every line behind it is not read.
TEST(TextReading, CountsAtTheirLimits) {
  using enum Role;
  struct Case {
    const char* name;
    std::string text;
    std::vector<Role> roles;
  };
  // The cases show the limits 0 to 3 for the Huh count and 0 to 5 for the keyword and line counts,
  // each with the last value allowed and the first one beyond it. A blank before the digit is
  // accepted and an empty count line reads as 0, but a blank behind the digit stops the reading.
  // Inside a block the counts alone decide the roles, so even "#@B" is a Huh line when a count
  // asks for one.
  const std::vector<Case> cases = {
      {"Huh count 3",
       "#@A\n3\na\nb\nc\n0\nEOF\n",
       {npcName, huhCount, huhLine, huhLine, huhLine, keywordCount, end}},
      {"Huh count 4",
       "#@A\n4\na\nb\nc\nd\n0\nEOF\n",
       {npcName, huhCount, notRead, notRead, notRead, notRead, notRead, notRead}},
      {"Huh count -1", "#@A\n-1\n0\nEOF\n", {npcName, huhCount, notRead, notRead}},
      {"keyword count 5",
       "#@A\n0\n5\nk1\n0\nk2\n0\nk3\n0\nk4\n0\nk5\n0\nEOF\n",
       {npcName, huhCount, keywordCount, keyword, lineCount, keyword, lineCount, keyword, lineCount,
        keyword, lineCount, keyword, lineCount, end}},
      {"keyword count 6", "#@A\n0\n6\nEOF\n", {npcName, huhCount, keywordCount, notRead}},
      {"line count 5",
       "#@A\n0\n1\nk\n5\n1\n2\n3\n4\n5\nEOF\n",
       {npcName, huhCount, keywordCount, keyword, lineCount, answerLine, answerLine, answerLine,
        answerLine, answerLine, end}},
      {"line count 6",
       "#@A\n0\n1\nk\n6\nEOF\n",
       {npcName, huhCount, keywordCount, keyword, lineCount, notRead}},
      {"a count of a blank behind the digit",
       "#@A\n0\n3 \nEOF\n",
       {npcName, huhCount, keywordCount, notRead}},
      {"a count that is not plain but in range",
       "#@A\n 1\nx\n0\nEOF\n",
       {npcName, huhCount, huhLine, keywordCount, end}},
      {"an empty count line", "#@A\n\n0\nEOF\n", {npcName, huhCount, keywordCount, end}},
      {"no EOF line: read to the end", "#@A\n0\n0\n", {npcName, huhCount, keywordCount}},
      {"no block", "just words\nEOF\n", {outside, end}},
      {"a #@ line read inside a block",
       "#@A\n1\n#@B\n0\nEOF\n",
       {npcName, huhCount, huhLine, keywordCount, end}},
  };
  for (const Case& c : cases) {
    // Comparing whole lists also checks the number of lines, so a line too many or too few fails
    // as well.
    EXPECT_EQ(rolesOf(DocumentKind::npc, c.text), c.roles) << c.name;
  }
}

TEST(TextReading, AStopLeavesTheRestUnread) {
  // The keyword count 7 at index 2 is out of range. It keeps its own role, and the lines behind
  // it, the EOF line among them, become "not read".
  const std::string text = "#@A\n0\n7\nk\n1\nline\nEOF\n";
  const Analysis analysis = analyze(DocumentKind::npc, text, {});
  EXPECT_EQ(labelsOf(DocumentKind::npc, text),
            (std::vector<std::string>{"NPC", "Huh count", "keywords", "not read", "not read",
                                      "not read", "not read"}));
  EXPECT_EQ(roleHover(analysis, text, 2, {}),
            "Keyword count of 'A': 7, outside 0..5: the compile stops here");
  EXPECT_EQ(roleHover(analysis, text, 6, {}), "Not read: the run stops on line 3");
}

TEST(TextReading, HowACountLineThatIsNoPlainNumberReads) {
  // The count is worked out digit by digit, with "A" taken as 10: 1 * 10 + 10 = 20. The hover must
  // explain this, since nobody would see a 20 in "1A".
  const std::string text = "#@Anna\n1A\nx\nEOF\n";
  const Analysis analysis = analyze(DocumentKind::npc, text, {});
  EXPECT_EQ(roleHover(analysis, text, 1, {}),
            "Huh count of 'Anna': 20, outside 0..3: the compile stops here\n"
            "the count line \"1A\" reads as 20: \"A\" counts as the digit 10");
}

TEST(TextReading, CountFixes) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> fixes;  // "line:new text"
  };
  const std::vector<Case> cases = {
      {"keyword count one too high", "#@A\n0\n2\njob\n1\nI work.\n#@B\n0\n0\nEOF\n", {"2:1"}},
      // The compile tells of a line right behind the block, and names the count as too low.
      {"line count one too low: the line behind the block is text",
       "#@A\n0\n1\njob\n1\none\ntwo\n#@B\n0\n0\nEOF\n",
       {"4:2"}},
      {"keyword count one too high over an empty line and a comment",
       "#@A\n0\n2\njob\n1\nI work.\n\n-- the smith --\n#@B\n0\n0\nEOF\n",
       {"2:1"}},
      // The empty line is taken as the second answer line, and the comment behind it is told of
      // as a line behind the block: the fix reads no empty line into the block.
      {"line count one too high over an empty line and a comment",
       "#@A\n0\n1\njob\n2\nI work.\n\n-- the smith --\n#@B\n0\n0\nEOF\n",
       {"4:1"}},
      {"line count one too high over an empty line and the next block",
       "#@A\n0\n1\njob\n3\nI work.\n\n#@B\n0\n0\nEOF\n",
       {"4:1"}},
      {"right block, an empty line and a comment behind it",
       "#@A\n0\n1\njob\n1\nI work.\n\n-- the smith --\n#@B\n0\n0\nEOF\n",
       {}},
      {"line count two too low, lines behind the block",
       "#@A\n0\n1\njob\n0\nI work.\nmore\n\n#@B\n0\n0\nEOF\n",
       {"4:2"}},
      // "I work." is read as a line count; the compile does not know which count drew it in.
      {"a count of text drawn in is not its own cause",
       "#@A\n0\n2\njob\n0\nI work.\n\n#@B\n0\n0\nEOF\n",
       {}},
      {"blank lines behind a block need no fix", "#@A\n0\n0\n\n \n#@B\n0\n0\nEOF\n", {}},
      {"a comment line behind a right block: no single count fits", "#@A\n0\n0\nhello\nEOF\n", {}},
      {"right as it is", "#@A\n1\nhuh\n0\nEOF\n", {}},
      {"Huh count out of range, one value fits", "#@A\n9\nhuh\n0\nEOF\n", {"1:1"}},
      // A Huh count of 3 would end the block right too, but read "I work." as the keyword count.
      {"only values under which every count line is a plain number",
       "#@A\n0\n2\njob\n1\nI work.\n#@B\n0\n0\nEOF\n",
       {"2:1"}},
  };
  for (const Case& c : cases) {
    // The fixes build on what the compile reports, so these cases need the analysis with findings
    // and not analyze alone.
    const Analysis analysis = analyzeWithFindings(DocumentKind::npc, c.text, {});
    std::vector<std::string> fixes;
    for (const LineFix& fix : analysis.countFixes) {
      fixes.push_back(std::to_string(fix.line) + ":" + fix.newText);
    }
    EXPECT_EQ(fixes, c.fixes) << c.name;
  }
}

TEST(TextReading, CutsAtTheFieldLength) {
  struct Case {
    const char* name;
    std::string text;
    bool utf8;
    std::vector<std::string> cuts;
  };
  const std::string fifteen = "abcdefghijklmno";
  const std::string e15;  // fifteen é
  std::string e = "";
  // Each é takes two bytes, so the string has 15 characters but 30 bytes. It fits the field when
  // read as UTF-8 and is twice too long when read as code page bytes.
  for (int i = 0; i < 15; ++i) e += "\xC3\xA9";
  // A fix holds the whole new line, so a cut name keeps its "#@" in front, while a keyword stands
  // alone. The 15 characters are counted without the "#@". In the case read as bytes, 15 bytes are
  // seven whole é and the first byte of the eighth, and the expected text turns them into the
  // characters the editor shows.
  const std::vector<Case> cases = {
      {"name of 15", "#@" + fifteen + "\n0\n0\nEOF\n", false, {}},
      {"name of 16", "#@" + fifteen + "p\n0\n0\nEOF\n", false, {"0:#@" + fifteen}},
      {"keyword of 15", "#@A\n0\n1\n" + fifteen + "\n0\nEOF\n", false, {}},
      {"keyword of 16", "#@A\n0\n1\n" + fifteen + "p\n0\nEOF\n", false, {"3:" + fifteen}},
      // Read as code page bytes, the UTF-8 of é is two characters of the code page, and the cut
      // keeps the first 15 of them.
      {"fifteen é as bytes",
       "#@" + e + "\n0\n0\nEOF\n",
       false,
       {"0:#@" + utf8OfCodePage(e.substr(0, 15))}},
      {"fifteen é as UTF-8", "#@" + e + "\n0\n0\nEOF\n", true, {}},
      {"sixteen é as UTF-8", "#@" + e + "\xC3\xA9\n0\n0\nEOF\n", true, {"0:#@" + e}},
  };
  for (const Case& c : cases) {
    AnalysisSettings settings;
    settings.utf8 = c.utf8;
    const Analysis analysis = analyzeWithFindings(DocumentKind::npc, c.text, settings);
    std::vector<std::string> cuts;
    for (const LineFix& fix : analysis.nameCuts) {
      cuts.push_back(std::to_string(fix.line) + ":" + fix.newText);
    }
    EXPECT_EQ(cuts, c.cuts) << c.name;
  }
}

TEST(TextReading, StoredTextInCodePage437) {
  // The same bytes are read in both ways. As code page bytes the name has five characters and the
  // hover adds a line on how it is stored; as UTF-8 it has four and the hover has only its first
  // line.
  const std::string text = "#@Ren\xC3\xA9\n0\n0\nEOF\n";
  const Analysis bytes = analyze(DocumentKind::npc, text, {});
  // As bytes, the two bytes of é show as the code page's characters of 0xC3 and 0xA9.
  EXPECT_EQ(roleHover(bytes, text, 0, {}),
            "NPC 'Ren\xE2\x94\x9C\xE2\x8C\x90': the name (15 characters kept)\n"
            "Stored as the bytes 'Ren\xE2\x94\x9C\xE2\x8C\x90' in code page 437");
  AnalysisSettings utf8;
  utf8.utf8 = true;
  EXPECT_EQ(roleHover(analyze(DocumentKind::npc, text, utf8), text, 0, utf8),
            "NPC 'Ren\xC3\xA9': the name (15 characters kept)");
}

std::string shopText(const std::vector<std::string>& itemLines) {
  std::string text;
  for (int i = 1; i <= 7; ++i) text += "heading\n";
  for (const std::string& line : itemLines) text += line + "\n";
  return text;
}

TEST(TextReading, ShopRoles) {
  std::vector<std::string> lines;
  for (int item = 1; item <= 15; ++item) {
    // An item is five lines, so item n has its name at index 7 + 5 * (n - 1). For item 15 that is
    // 77, and its separator is at 81.
    lines.insert(lines.end(), {"Sword", "150", "3", "1", "----"});
  }
  lines.push_back("behind");
  const std::string text = shopText(lines);
  const std::vector<std::string> labels = labelsOf(DocumentKind::wep, text);
  // 7 headings, 15 items of 5 lines and the one line behind them make 83. That last line, at index
  // 82, has no label, because reading ends with the fifteenth item.
  ASSERT_EQ(labels.size(), 83u);
  EXPECT_EQ(labels[0], "heading 1");
  EXPECT_EQ(labels[6], "heading 7");
  EXPECT_EQ(labels[7], "item 1 name");
  EXPECT_EQ(labels[8], "first number");
  EXPECT_EQ(labels[9], "second number");
  EXPECT_EQ(labels[10], "third number");
  EXPECT_EQ(labels[11], "separator");
  EXPECT_EQ(labels[77], "item 15 name");
  EXPECT_EQ(labels[81], "separator");
  EXPECT_EQ(labels[82], "");
  // The same text is now read as the other shop kind, which must find the same fifteen items.
  const Analysis analysis = analyze(DocumentKind::arm, text, {});
  EXPECT_EQ(analysis.symbols.size(), 15u);
  EXPECT_EQ(roleHover(analysis, text, 9, {}),
            "The second number of item 1: 3, stored as its low 8 bits: 3");
}

// A shop number that is no number stops the update there; any other is read, its hover telling
// what is stored.
TEST(TextReading, ShopNumbers) {
  using enum Role;
  const std::vector<Role> read = {itemName, firstNumber, secondNumber, thirdNumber, separator};
  // The line with the bad number keeps its role, and only the lines behind it are not read.
  const std::vector<Role> stopped = {itemName, firstNumber, notRead, notRead, notRead};
  struct Case {
    const char* name;
    std::vector<std::string> item;
    std::vector<Role> roles;  // of the item's lines
    std::uint32_t hoverLine;  // of the item's lines
    std::string hover;
  };
  // The second and third numbers keep only their low 8 bits, so 256 becomes 0 and -1 becomes 255
  // without a stop. The first number is stored whole, and 2147483648 is one more than 32 signed
  // bits hold, so it stops the update. A blank ends a number, which is why "12 swords" reads as 12
  // while "12swords" is no number. "$1F4" is 1 * 256 + 15 * 16 + 4 = 500.
  const std::vector<Case> cases = {
      {"in range",
       {"Axe", "-2147483648", "255", "0", "--"},
       read,
       2,
       "The second number of item 1: 255, stored as its low 8 bits: 255"},
      {"second number 256",
       {"Axe", "1", "256", "0", "--"},
       read,
       2,
       "The second number of item 1: 256, stored as its low 8 bits: 0"},
      {"third number -1",
       {"Axe", "1", "0", "-1", "--"},
       read,
       3,
       "The third number of item 1: -1, stored as its low 8 bits: 255"},
      {"first number beyond 32 bits",
       {"Axe", "2147483648", "0", "0", "--"},
       stopped,
       1,
       "The first number of item 1: \"2147483648\" is not a number; the update stops here"},
      {"12swords",
       {"Axe", "12swords", "0", "0", "--"},
       stopped,
       1,
       "The first number of item 1: \"12swords\" is not a number; the update stops here"},
      {"12 swords",
       {"Axe", "12 swords", "0", "0", "--"},
       read,
       1,
       "The first number of item 1: 12, stored whole"},
      {"hexadecimal",
       {"Axe", "$1F4", "0", "0", "--"},
       read,
       1,
       "The first number of item 1: 500, stored whole"},
  };
  for (const Case& c : cases) {
    const std::string text = shopText(c.item);
    const std::vector<Role> roles = rolesOf(DocumentKind::wep, text);
    // Leaves out the seven heading roles, so that the expected lists name only the item's five
    // lines.
    EXPECT_EQ(std::vector<Role>(roles.begin() + 7, roles.end()), c.roles) << c.name;
    EXPECT_EQ(roleHover(analyze(DocumentKind::wep, text, {}), text, 7 + c.hoverLine, {}), c.hover)
        << c.name;
  }
}

TEST(TextReading, AnEmptyShopNumberLineShiftsTheRoles) {
  // The empty line at index 8 is skipped in the search for the first number, so 150 becomes the
  // first number, 3 the second and 1 the third. "Mace", meant as the next item's name, is used up
  // as the separator.
  const std::string text = shopText({"Axe", "", "150", "3", "1", "Mace"});
  const std::vector<std::string> labels = labelsOf(DocumentKind::wep, text);
  EXPECT_EQ(labels[8], "empty: first number read on");
  EXPECT_EQ(labels[9], "first number");
  EXPECT_EQ(labels[10], "second number");
  EXPECT_EQ(labels[11], "third number");
  EXPECT_EQ(labels[12], "separator");
  const Analysis analysis = analyze(DocumentKind::wep, text, {});
  EXPECT_EQ(roleHover(analysis, text, 8, {}),
            "Empty: the first number of item 1 is read on from line 10, and every later line "
            "shifts into the role of the one before it");
}

}  // namespace

namespace {

// The reading stops where the compile and the update stop: every value of each count on both
// sides of its limit, in each count of a block, and shop numbers that are and are not numbers.
TEST(TextReading, TheReadingStopsWhereTheRunStops) {
  std::vector<std::pair<DocumentKind, std::string>> texts;
  for (int which = 0; which < 3; ++which) {
    for (const char* value : {"-1", "0", "1", "3", "4", "5", "6", "x", "2 ", "#@B"}) {
      // Two counts stay at 1, which fits the block, and one takes the tested value. A changed
      // count can also move what the later ones read: with a Huh count of 0, the line "huh" is
      // read as the keyword count.
      std::string counts[3] = {"1", "1", "1"};
      counts[which] = value;
      texts.emplace_back(DocumentKind::npc, "#@A\r\n" + counts[0] + "\r\nhuh\r\n" + counts[1] +
                                                "\r\njob\r\n" + counts[2] + "\r\nI work.\r\n" +
                                                "#@B\r\n0\r\n0\r\nEOF\r\n");
    }
  }
  const std::string headings = "h\nh\nh\nh\nh\nh\nh\n";
  for (const char* number : {"12", "x", "$1F", "", "99999999999", "-5"}) {
    for (const DocumentKind kind : {DocumentKind::wep, DocumentKind::arm}) {
      // The second item gives the reading lines to go on with, so a stop at the first item's
      // number leaves lines behind it that must be marked as not read.
      texts.emplace_back(kind, headings + "Sword\n" + number + "\n3\n4\n---\nAxe\n1\n2\n3\n---\n");
    }
  }
  int stops = 0;
  for (const auto& [kind, text] : texts) {
    const Analysis analysis = analyzeWithFindings(kind, text, {});
    // An empty result means agreement, but it is also what comes back when an error of another
    // kind ended the run, so it does not prove that a stop was compared.
    EXPECT_EQ(stopDisagreement(analysis), "") << text;
    for (const Diagnostic& finding : analysis.findings) {
      stops += finding.severity == DiagnosticSeverity::error ? 1 : 0;
    }
  }
  // If the runs reported no errors, neither side would stop and every comparison above would pass
  // without testing anything. The lower bound on the errors found in the 42 texts guards against
  // that.
  EXPECT_GE(stops, 15);
}

}  // namespace
