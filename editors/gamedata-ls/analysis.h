#pragma once

// What the language server needs to know of a text: its findings, which come from the tools'
// own run on it, the role each line is read in, its outline, its folds and the fixes it offers.
// Lines and columns count from 0; columns are bytes of the text. The text is the file's bytes;
// what the server shows of them is in code page 437, or UTF-8 with the utf8 setting. The lines are
// those of the tools' reader (the first line end decides between CR and LF, a Ctrl-Z ends the
// text), which the server maps onto the editor's lines.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class DocumentKind : std::uint8_t { none, npc, wep, arm };

struct AnalysisSettings {
  bool utf8 = false;  // the text is read as UTF-8 and stored in code page 437, as with --utf8
};

enum class DiagnosticSeverity : std::uint8_t { error = 1, warning = 2 };

struct RelatedNote {
  std::uint32_t line;
  std::string message;
};

struct Diagnostic {
  std::uint32_t line;
  std::uint32_t column;
  std::uint32_t endLine;
  std::uint32_t endColumn;
  DiagnosticSeverity severity;
  std::string code;
  std::string message;
  std::vector<RelatedNote> related;
};

// The role a line is read in. number is the Huh line, keyword, answer line, heading or item it
// is (from 1); owner the line whose name it belongs to (the "#@" line, or the keyword's line for
// a line count and the answer lines); crossed marks an empty line that a shop number is read
// across to the token on a later line.
enum class Role : std::uint8_t {
  outside,  // ignored between NPC blocks
  end,      // the EOF line
  notRead,  // behind the end, or behind the stop of a run
  npcName,
  huhCount,
  huhLine,
  keywordCount,
  keyword,
  lineCount,
  answerLine,
  heading,
  itemName,
  firstNumber,
  secondNumber,
  thirdNumber,
  separator,
};

struct LineRole {
  Role role = Role::outside;
  std::uint8_t number = 0;
  bool crossed = false;
  std::uint32_t owner = 0;
};

enum class OutlineKind : std::uint8_t { npc, keyword, item };

// An item of the outline: an NPC with its keywords, a keyword, or a shop item. Its name is the
// characters of its line that its field keeps, taken from the text when it is shown (symbolName).
struct Symbol {
  std::uint32_t line;
  std::uint32_t endLine;
  std::uint32_t firstChild = 0;  // of an NPC: its keywords, in Analysis::keywordSymbols
  std::uint16_t children = 0;
  OutlineKind kind;
  std::uint8_t number = 0;  // of an item, from 1
};

struct Fold {
  std::uint32_t startLine;
  std::uint32_t endLine;
};

// A fix: the whole line becomes newText. It is offered on line and on the line of the finding it
// answers.
struct LineFix {
  std::uint32_t line;
  std::string newText;
  std::string title;
  std::uint32_t findingLine = 0;
  bool preferred = false;
};

struct Analysis {
  DocumentKind kind = DocumentKind::none;
  bool utf8 = false;  // of the settings it was made with
  // Byte offsets of the start of each line (lineEndOf finds the end of its characters from the
  // next line's start) and of the end of the last line's characters; the text's reader stops at
  // textEnd (a Ctrl-Z, or the text's end).
  std::vector<std::uint32_t> lineStarts;
  std::uint32_t lastLineEnd = 0;
  std::uint32_t textEnd = 0;
  std::vector<LineRole> roles;         // one per line
  std::vector<Diagnostic> findings;    // of the tools' run; analyze() leaves them empty
  std::vector<Symbol> symbols;         // the NPCs or the items, in the order of the text
  std::vector<Symbol> keywordSymbols;  // the keywords of every NPC, in the order of the text
  std::vector<Fold> folds;
  std::vector<LineFix> countFixes;  // made by offerFixes
  std::vector<LineFix> nameCuts;
};

// Reads text for the roles, outline, folds and fixes; the findings are left to the tools' run.
Analysis analyze(DocumentKind kind, std::string_view text, const AnalysisSettings& settings);

// The fixes of the findings: a count that a finding names as its probable cause (or a count out
// of range that stops the run, when nothing is named) is set to the value nearest to it under
// which its block ends where the text has it (right before the empty line, the comments or the
// "#@" line behind it); a name or keyword the run cuts is cut in the editor's text. Nothing is
// offered where the run finds nothing.
void offerFixes(Analysis& analysis, std::string_view text, const AnalysisSettings& settings);

// The name of a symbol as the outline shows it: what the field keeps, in the editor's characters;
// "(no name)", "(empty keyword)" or "(item 4)" for an empty one.
std::string symbolName(const Analysis& analysis, std::string_view text, const Symbol& symbol);

// The byte offset behind the characters of a line of text, its line end left out. A line that
// is not the last ends right before the next one's start, less the CR, LF or CR LF that ends it
// (an LF ends a line alone only where it is no character: behind a CR it is the CR LF's).
inline std::uint32_t lineEndOf(const Analysis& analysis, std::string_view text,
                               std::uint32_t line) {
  if (line + 1 >= analysis.lineStarts.size()) return analysis.lastLineEnd;
  std::uint32_t end = analysis.lineStarts[line + 1] - 1;
  if (text[end] == '\n' && end > analysis.lineStarts[line] && text[end - 1] == '\r') --end;
  return end;
}

// The line that holds byte offset at (the last line for an offset behind them).
std::uint32_t lineOfOffset(const Analysis& analysis, std::uint32_t at);

// The role text of each of the reader's lines of a text's bytes, as the inlay hints show it ("Huh
// count", "keyword 2", "lines of 'job'", "item 4 name"); empty for a line without one. Needs
// neither the server nor the tools' run.
std::vector<std::string> lineRoleTexts(DocumentKind kind, std::string_view bytes,
                                       const AnalysisSettings& settings);

// The short label of a line's role for an inlay hint; empty for a line without one.
std::string roleLabel(const Analysis& analysis, std::string_view text, std::uint32_t line);
// The role of a line in words, with the value as read and what is stored.
std::string roleHover(const Analysis& analysis, std::string_view text, std::uint32_t line,
                      const AnalysisSettings& settings);
