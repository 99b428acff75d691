// The server's own reader of the three text formats: each line's role by its position, as the
// compile and the update take it (with the lines left unread behind a count that stops the run
// or a shop number that is no number), the outline, the folds and the fixes. It tells no
// findings: those come from the tools' own run on the text.

#include <cstring>

#include "common/code_page_437.h"
#include "common/number_token.h"
#include "common/source_text.h"
#include "editors/gamedata-ls/analysis.h"
#include "npc/count_line.h"
#include "npc/npc_record.h"
#include "npc/npc_text.h"
#include "shop/shop_record.h"

namespace {

// The fields' lengths and counts are the records' own: a short string holds its length byte and
// at most one character less than its field.
constexpr std::uint32_t nameLimit = sizeof(NpcRecord::name) - 1;
constexpr std::uint32_t huhLimit = sizeof(NpcRecord::huhLines[0]) - 1;
constexpr std::uint32_t keywordLimit = sizeof(KeywordEntry::keyword) - 1;
constexpr std::uint32_t answerLimit = sizeof(KeywordEntry::lines[0]) - 1;
constexpr std::int32_t mostHuhLines = sizeof(NpcRecord::huhLines) / sizeof(NpcRecord::huhLines[0]);
constexpr std::int32_t mostKeywords = sizeof(NpcRecord::keywords) / sizeof(NpcRecord::keywords[0]);
constexpr std::int32_t mostAnswerLines =
    sizeof(KeywordEntry::lines) / sizeof(KeywordEntry::lines[0]);
constexpr std::uint32_t countLineLimit = sizeof(ShortString::chars);  // a count line's characters
constexpr std::uint32_t itemNameLimit = sizeof(ShopItem::itemName) - 1;
constexpr std::uint32_t headingLines = shopHeadingLines;
constexpr std::uint32_t shopItems = shopItemCount;
constexpr std::uint32_t longestToken = numberTokenMaximum;

// Bytes of a line kept by a field of limit characters: bytes, or UTF-8 characters (a byte that
// is not UTF-8 counting as one) when the text is read as UTF-8.
std::uint32_t keptBytes(std::string_view line, std::uint32_t limit, bool utf8) {
  // Without UTF-8, one byte is one character, so the smaller of the line's size and the limit is
  // the answer.
  if (!utf8) return line.size() < limit ? static_cast<std::uint32_t>(line.size()) : limit;
  std::uint32_t at = 0;
  // With a limit of 3, the bytes 41 C3 A9 FF 42 give 4: one byte for the first character, two for
  // the second, and FF, which starts no UTF-8 character, taken alone as the third. A sequence
  // broken off by the line's end also goes byte by byte, so the result never passes the line's
  // size.
  for (std::uint32_t n = 0; n < limit && at < line.size(); ++n) {
    char32_t c;
    const std::size_t length =
        decodeUtf8(reinterpret_cast<const unsigned char*>(line.data()) + at, line.size() - at, c);
    at += length == 0 ? 1 : static_cast<std::uint32_t>(length);
  }
  return at;
}

// Bytes of the text as the editor shows them: code page 437 characters, or the UTF-8 as it is.
std::string shownBytes(std::string_view bytes, bool utf8) {
  return utf8 ? std::string(bytes) : utf8OfCodePage(std::string(bytes));
}

// Puts the line into a ShortString, as textToNumber takes it; characters beyond countLineLimit are
// dropped before the number is read. The buffer stays filled for the caller: roleHover hands it on
// to countLineReading.
std::int32_t countValue(std::string_view line, ShortString& buffer) {
  const std::size_t n = line.size() < countLineLimit ? line.size() : countLineLimit;
  buffer.length = static_cast<std::uint8_t>(n);
  // An empty line can be a view with a null pointer, which memcpy must not be given.
  if (n > 0) std::memcpy(buffer.chars, line.data(), n);
  return textToNumber(buffer);
}

const unsigned char* bytesOf(std::string_view line) {
  return reinterpret_cast<const unsigned char*>(line.data());
}

bool isEndLine(std::string_view line) {
  return isEndText(bytesOf(line), line.size());
}

bool startsBlock(std::string_view line) {
  return startsNpcBlock(bytesOf(line), line.size());
}

// An empty line is blank too; a line with any character besides spaces and tabs is not.
bool isBlankLine(std::string_view line) {
  for (char c : line) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// One optional "-" and the digits 0 to 9.
bool isPlainCount(std::string_view line) {
  std::size_t at = !line.empty() && line[0] == '-' ? 1 : 0;
  // Turns away the empty line and a lone "-", neither of which has a digit. "-5" passes: this test
  // judges the writing, and the range is checked in readBlock.
  if (at == line.size()) return false;
  for (; at < line.size(); ++at) {
    if (line[at] < '0' || line[at] > '9') return false;
  }
  return true;
}

std::string inQuotes(std::string_view text) {
  std::string words;
  words.reserve(text.size() + 2);
  words.push_back('\'');
  words.append(text.data(), text.size());
  words.push_back('\'');
  return words;
}

// Gives the lines of the text by number, counted from 0, through the line starts in the analysis.
// It holds only a view and a reference, so both must outlive it, and the starts must be filled in
// before the first call.
struct Lines {
  std::string_view text;
  const Analysis& analysis;
  std::uint32_t count() const { return static_cast<std::uint32_t>(analysis.lineStarts.size()); }
  // Behind the last line the reader gives empty lines.
  std::string_view at(std::uint32_t line) const {
    if (line >= count()) return {};
    return text.substr(analysis.lineStarts[line],
                       lineEndOf(analysis, text, line) - analysis.lineStarts[line]);
  }
};

// The counts of a block in the order they are read: the Huh count, the keyword count, then the
// line count of each keyword.
constexpr int countsInBlock = 7;

// What one pass of readBlock found. The first counts entries of the two arrays are filled in
// reading order, and a count that stops the run is among them, so offerCountFix can find it by its
// line. next can lie behind the last line of the text when a count asks for more lines than there
// are.
struct BlockReading {
  std::uint32_t next = 0;  // the first line behind the block
  bool stopped = false;    // a count out of range stops the run on line stopLine
  // A count replaced by a BlockOverride is left out of this test, since its text is not what is
  // tried.
  bool plain = true;       // every count line read is a plain number
  std::uint32_t stopLine = 0;
  int counts = 0;
  std::uint32_t countLines[countsInBlock] = {};
  std::int32_t countValues[countsInBlock] = {};
};

// Replaces one count of a block by value for a trial reading, leaving the text alone. ordinal is
// the count's place in reading order; the default -1 matches no count, so the block is read as
// written.
struct BlockOverride {
  int ordinal = -1;
  std::int32_t value = 0;
};

// Reads the block whose "#@" line is start. With out, the roles, outline and fixes go there.
BlockReading readBlock(const Lines& lines, std::uint32_t start, BlockOverride change,
                       const AnalysisSettings& settings, Analysis* out) {
  BlockReading reading;
  ShortString buffer;
  const std::string_view nameLine = lines.at(start);
  // substr throws on a line shorter than two bytes, so start must be a line for which startsBlock
  // holds.
  const std::string_view fullName = nameLine.substr(2);
  const std::uint32_t nameKept = keptBytes(fullName, nameLimit, settings.utf8);
  std::uint32_t line = start + 1;
  Symbol* symbol = nullptr;

  // A count may lead the block past the end of the text, while roles has one entry for each line
  // there is; roles for lines behind the end are dropped. A trial reading without out sets none.
  auto setRole = [&](std::uint32_t at, Role role, std::uint8_t number, std::uint32_t owner) {
    if (out == nullptr || at >= lines.count()) return;
    out->roles[at] = LineRole{role, number, false, owner};
  };
  // Reads a count: false when it is outside 0..limit and the run stops.
  auto readCount = [&](std::int32_t limit, std::int32_t& value) {
    // The count's line is used up even when its value stops the run, so next then stands right
    // behind stopLine.
    const std::uint32_t at = line++;
    const std::string_view text = lines.at(at);
    value = countValue(text, buffer);
    const int ordinal = reading.counts;
    if (change.ordinal == ordinal) {
      value = change.value;
    } else {
      reading.plain = reading.plain && isPlainCount(text);
    }
    // The arrays hold countsInBlock entries; a count beyond them would still steer the reading but
    // not be recorded.
    if (ordinal >= 0 && ordinal < countsInBlock) {
      reading.countLines[ordinal] = at;
      reading.countValues[ordinal] = value;
      reading.counts = ordinal + 1;
    }
    if (value < 0 || value > limit) {
      reading.stopped = true;
      reading.stopLine = at;
      return false;
    }
    return true;
  };

  if (out != nullptr) {
    out->roles[start] = LineRole{Role::npcName, 0, false, start};
    // The fix replaces the whole line, so the cut text takes the two bytes of "#@" along with the
    // kept part of the name.
    if (nameKept < fullName.size()) {
      // The editor's characters of the bytes kept: each byte of the code page is one.
      std::string cut = shownBytes(nameLine.substr(0, 2 + nameKept), settings.utf8);
      out->nameCuts.push_back(LineFix{
          start, std::move(cut), "Cut the name to its " + std::to_string(nameLimit) + " characters",
          start, false});
    }
    // The third value is the index in keywordSymbols where this block's keywords begin; the
    // fourth, raised for each keyword below, says how many follow there. endLine is only a start
    // value here, and readNpcText sets it when the block is read.
    out->symbols.push_back(Symbol{start, start,
                                  static_cast<std::uint32_t>(out->keywordSymbols.size()), 0,
                                  OutlineKind::npc, 0});
    // The pointer stays good because the rest of this function adds nothing to symbols; a push
    // there could move the entries.
    symbol = &out->symbols.back();
  }

  std::int32_t huhCount = 0;
  const std::uint32_t huhCountLine = line;
  setRole(huhCountLine, Role::huhCount, 0, start);
  if (!readCount(mostHuhLines, huhCount)) {
    reading.next = line;
    return reading;
  }
  // The count alone decides which lines are Huh lines. Their text is not looked at, so with too
  // large a count even a "#@" or EOF line is taken in as one of them, and all that follows shifts
  // with it.
  for (std::int32_t k = 1; k <= huhCount; ++k) {
    setRole(line, Role::huhLine, static_cast<std::uint8_t>(k), start);
    ++line;
  }
  std::int32_t keywordCount = 0;
  setRole(line, Role::keywordCount, 0, start);
  if (!readCount(mostKeywords, keywordCount)) {
    reading.next = line;
    return reading;
  }
  for (std::int32_t j = 1; j <= keywordCount; ++j) {
    const std::uint32_t keywordLine = line++;
    const std::string_view keyword = lines.at(keywordLine);
    const std::uint32_t kept = keptBytes(keyword, keywordLimit, settings.utf8);
    setRole(keywordLine, Role::keyword, static_cast<std::uint8_t>(j), start);
    if (out != nullptr && keywordLine < lines.count() && kept < keyword.size()) {
      out->nameCuts.push_back(
          LineFix{keywordLine, shownBytes(keyword.substr(0, kept), settings.utf8),
                  "Cut the keyword to its " + std::to_string(keywordLimit) + " characters",
                  keywordLine, false});
    }
    std::int32_t lineCount = 0;
    // Line counts and answer lines have the keyword's line as owner, while Huh lines, keywords and
    // the two block counts have the "#@" line. The code that names an owner must therefore skip
    // "#@" for the latter and nothing for the former.
    setRole(line, Role::lineCount, static_cast<std::uint8_t>(j), keywordLine);
    if (!readCount(mostAnswerLines, lineCount)) {
      reading.next = line;
      return reading;
    }
    for (std::int32_t i = 1; i <= lineCount; ++i) {
      setRole(line, Role::answerLine, static_cast<std::uint8_t>(i), keywordLine);
      ++line;
    }
    // The entry is made after the keyword's lines are passed, when its last line is known; a
    // keyword whose line count stops the run gets none. Entries of one block stand side by side,
    // as the block's symbol needs.
    if (symbol != nullptr) {
      out->keywordSymbols.push_back(
          Symbol{keywordLine, line - 1, 0, 0, OutlineKind::keyword, static_cast<std::uint8_t>(j)});
      ++symbol->children;
    }
  }
  reading.next = line;
  return reading;
}

// Gives every line from from onward the role notRead, with owner as the line that explains it.
// When from lies behind the last line, nothing is changed.
void markNotRead(Analysis& out, std::uint32_t from, std::uint32_t owner) {
  for (std::uint32_t i = from; i < out.roles.size(); ++i) {
    out.roles[i] = LineRole{Role::notRead, 0, false, owner};
  }
}

// Walks the text from block to block. Lines between blocks keep their default role, and the walk
// ends at the EOF line, at a count that stops the run, or at the end of the text.
void readNpcText(const Lines& lines, const AnalysisSettings& settings, Analysis& out) {
  std::uint32_t line = 0;
  while (line < lines.count()) {
    const std::string_view text = lines.at(line);
    if (isEndLine(text)) {
      out.roles[line] = LineRole{Role::end, 0, false, line};
      markNotRead(out, line + 1, line);
      return;
    }
    if (!startsBlock(text)) {
      ++line;
      continue;
    }
    const std::uint32_t start = line;
    const BlockReading reading = readBlock(lines, start, BlockOverride{}, settings, &out);
    // Holds the block's last line inside the text: in a text of 10 lines, a block whose next is 12
    // ends on line index 9.
    const std::uint32_t last = (reading.next < lines.count() ? reading.next : lines.count()) - 1;
    out.symbols.back().endLine = last > start ? last : start;
    if (last > start) out.folds.push_back(Fold{start, last});
    // A stop ends the whole reading, not just this block: later blocks are marked as not read too,
    // with the stopping count as their owner.
    if (reading.stopped) {
      markNotRead(out, reading.stopLine + 1, reading.stopLine);
      return;
    }
    // readBlock passes at least the name line and the Huh count line, so next is always greater
    // than start and the loop moves on.
    line = reading.next;
  }
}

// Reads a fixed layout: the heading lines, then for each item a name line, three numbers and a
// separator line. line may run past the end of a short text, hence the check before each role is
// set.
void readShopText(const Lines& lines, Analysis& out) {
  std::uint32_t line = 0;
  for (std::uint32_t k = 1; k <= headingLines; ++k, ++line) {
    if (line < lines.count())
      out.roles[line] = LineRole{Role::heading, static_cast<std::uint8_t>(k), false, line};
  }
  const Role numberRoles[] = {Role::firstNumber, Role::secondNumber, Role::thirdNumber};
  for (std::uint32_t item = 1; item <= shopItems; ++item) {
    const std::uint8_t number = static_cast<std::uint8_t>(item);
    if (line < lines.count()) {
      out.roles[line] = LineRole{Role::itemName, number, false, line};
      out.symbols.push_back(Symbol{line, line, 0, 0, OutlineKind::item, number});
    }
    // Kept to tell, after the numbers have moved line on, whether this item had a name line and so
    // a symbol.
    const std::uint32_t itemLine = line;
    ++line;
    for (int n = 0; n < 3; ++n) {
      // A number is the next token, which may stand on a later line; the rest of the line it
      // stands on is passed over.
      std::uint32_t at = line;
      std::uint32_t column = 0;
      bool found = false;
      while (at < lines.count()) {
        const std::string_view text = lines.at(at);
        while (column < text.size() && static_cast<unsigned char>(text[column]) <= 32) ++column;
        if (column < text.size()) {
          found = true;
          break;
        }
        ++at;
        column = 0;
      }
      for (std::uint32_t crossed = line; crossed < at && crossed < lines.count(); ++crossed) {
        out.roles[crossed] = LineRole{numberRoles[n], number, true, at};
      }
      // The text ran out, so at is the line count; the remaining numbers and items find nothing
      // either and set no roles.
      if (!found) {
        line = at;
        continue;
      }
      // The role is set before the token is tested, so a token that is no number still lies on a
      // number line, where roleHover can explain the stop.
      out.roles[at] = LineRole{numberRoles[n], number, false, at};
      const std::string_view text = lines.at(at);
      std::uint32_t tokenEnd = column;
      while (tokenEnd < text.size() && static_cast<unsigned char>(text[tokenEnd]) > 32) ++tokenEnd;
      const std::string_view token = text.substr(column, tokenEnd - column);
      // Only the first longestToken bytes are judged. roleHover cuts the token in the same way, so
      // the two agree on what is a number.
      const std::size_t taken = token.size() < longestToken ? token.size() : longestToken;
      std::int32_t value = 0;
      // The update stops on a token that is no number.
      if (!tokenValue(reinterpret_cast<const unsigned char*>(token.data()), taken, value)) {
        markNotRead(out, at + 1, at);
        return;
      }
      line = at + 1;
    }
    if (line < lines.count()) out.roles[line] = LineRole{Role::separator, number, false, line};
    ++line;
    if (itemLine < lines.count()) {
      // By now line is behind the separator, so the item's range takes the separator in, or ends
      // with the text if that comes first.
      out.symbols.back().endLine = (line < lines.count() ? line : lines.count()) - 1;
    }
  }
  // Here the first line left over is its own owner, since no line stopped the reading; roleLabel
  // and roleHover tell it by that.
  markNotRead(out, line, line);
}

std::string stored(std::string_view kept, const AnalysisSettings& settings) {
  return inQuotes(settings.utf8 ? std::string(kept) : utf8OfCodePage(std::string(kept)));
}

std::string plural(std::int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Declared ahead because offerCountFix calls it; the definition is in the unnamed namespace
// further down, which is the same one within this file.
std::string ownerName(const Analysis& analysis, std::string_view text, std::uint32_t owner,
                      std::uint32_t skip, std::uint32_t limit);

// The first line behind start that begins a block or ends the text.
std::uint32_t nextBoundary(const Lines& lines, std::uint32_t start) {
  // Goes by the text alone and pays no heed to the counts. This makes it a measure for them: it
  // tells where the block should end, whatever readBlock made of it.
  for (std::uint32_t i = start + 1; i < lines.count(); ++i) {
    const std::string_view line = lines.at(i);
    if (startsBlock(line) || isEndLine(line)) return i;
  }
  return lines.count();
}

// A block read to next ends where the text has it: the lines up to the next "#@" line or EOF
// are none, or begin with an empty line (the empty line and the comments between blocks).
bool endsAtItsPlace(const Lines& lines, const BlockReading& reading, std::uint32_t boundary) {
  if (reading.stopped || !reading.plain || reading.next > boundary) return false;
  return reading.next == boundary || isBlankLine(lines.at(reading.next));
}

// The "#@" line of the block that holds line, or UINT32_MAX.
std::uint32_t blockStartOf(const Analysis& analysis, std::uint32_t line) {
  // Counts down from line itself to 0; testing before the decrement keeps the unsigned index from
  // wrapping. line must be a valid index into roles.
  for (std::uint32_t i = line + 1; i-- > 0;) {
    if (analysis.roles[i].role == Role::npcName) return i;
  }
  return UINT32_MAX;
}

bool isCountRole(Role role) {
  return role == Role::huhCount || role == Role::keywordCount || role == Role::lineCount;
}

// The fixes of the count on line countLine that a finding on findingLine names as its cause:
// the values nearest to the count as written under which the block ends at its place, reading
// the fewest empty lines as its lines, when the block as written does not.
void offerCountFix(const Lines& lines, std::uint32_t countLine, std::uint32_t findingLine,
                   const AnalysisSettings& settings, Analysis& out) {
  // Several notes can name the same count for the same finding; its fixes are offered once.
  for (const LineFix& fix : out.countFixes) {
    if (fix.line == countLine && fix.findingLine == findingLine) return;
  }
  const std::uint32_t start = blockStartOf(out, countLine);
  if (start == UINT32_MAX) return;
  // A null out makes this and the trials below pure readings that leave roles, symbols and fixes
  // untouched.
  const BlockReading written = readBlock(lines, start, BlockOverride{}, settings, nullptr);
  const std::uint32_t boundary = nextBoundary(lines, start);
  if (endsAtItsPlace(lines, written, boundary)) return;
  int ordinal = -1;
  for (int i = 0; i < written.counts; ++i) {
    if (written.countLines[i] == countLine) ordinal = i;
  }
  // The line is not among the counts recorded for this block, so there is nothing to replace.
  if (ordinal < 0) return;
  const std::int32_t current = written.countValues[ordinal];
  const std::int32_t limit = ordinal == 0   ? mostHuhLines
                             : ordinal == 1 ? mostKeywords
                                            : mostAnswerLines;
  std::int32_t nearest = INT32_MAX;
  std::int32_t values[2] = {};
  std::uint32_t ends[2] = {};
  int found = 0;
  // Tries every value the count may have. A new value shifts which later lines are read as counts,
  // so a trial passes only if those are plain, within their limits and bring the block to its
  // boundary.
  for (std::int32_t value = 0; value <= limit; ++value) {
    if (value == current) continue;
    const BlockReading tried =
        readBlock(lines, start, BlockOverride{ordinal, value}, settings, nullptr);
    if (!endsAtItsPlace(lines, tried, boundary)) continue;
    // A block that reads an empty line as one of its lines takes in the one that stands between
    // blocks: a value under which it reads fewer comes first.
    std::int32_t emptyLines = 0;
    for (std::uint32_t at = start + 1; at < tried.next && at < lines.count(); ++at) {
      emptyLines += isBlankLine(lines.at(at)) ? 1 : 0;
    }
    // One empty line read weighs as much as 16 steps of the count. With 3 written, a 2 that reads
    // no empty line scores 1, while a 4 that reads one scores 1 + 16 = 17, so 2 is offered.
    const std::int32_t distance =
        (value > current ? value - current : current - value) + 16 * emptyLines;
    // A strictly better value drops those found before it. Equal ones are kept side by side, up to
    // the two the arrays hold: with 3 written, 2 and 4 can both score 1.
    if (distance < nearest) {
      nearest = distance;
      found = 0;
    }
    if (distance == nearest && found < 2) {
      values[found] = value;
      ends[found] = tried.next;
      ++found;
    }
  }
  const Role role = out.roles[countLine].role;
  std::string what =
      role == Role::huhCount ? "the Huh count"
      : role == Role::keywordCount
          ? "the keyword count"
          : "the line count of " +
                ownerName(out, lines.text, out.roles[countLine].owner, 0, keywordLimit);
  // When no value fits, found is 0 and no fix is offered. Lines are counted from 0 here and from 1
  // in the words shown.
  for (int i = 0; i < found; ++i) {
    const std::string where = ends[i] < lines.count()
                                  ? "right before line " + std::to_string(ends[i] + 1)
                                  : "at the end of the text";
    // The last field is true only when a single value was found, so that a choice between two is
    // not marked as the one answer.
    out.countFixes.push_back(
        LineFix{countLine, std::to_string(values[i]),
                "Set " + what + " to " + std::to_string(values[i]) + ", so the block ends " + where,
                findingLine, found == 1});
  }
}

}  // namespace

// Must run after analyze and after the findings are put into the analysis, with the same text, as
// the line starts point into it. It thins out the name cuts that analyze gathered and builds the
// count fixes anew from the findings.
void offerFixes(Analysis& analysis, std::string_view text, const AnalysisSettings& settings) {
  analysis.countFixes.clear();
  // A cut is offered where the run tells of it, and names no count as the cause: a line drawn
  // into the block by a wrong count is no name to cut.
  const Lines lines{text, analysis};
  std::vector<LineFix> cuts;
  for (LineFix& cut : analysis.nameCuts) {
    // Nor is a line of a block whose counts do not end it where the text has it.
    const std::uint32_t start = blockStartOf(analysis, cut.line);
    if (start == UINT32_MAX ||
        !endsAtItsPlace(lines, readBlock(lines, start, BlockOverride{}, settings, nullptr),
                        nextBoundary(lines, start))) {
      continue;
    }
    for (const Diagnostic& finding : analysis.findings) {
      // rfind with position 0 looks only at the start of the code, so this is a test for the
      // prefix "cut-".
      if (finding.line == cut.line && finding.code.rfind("cut-", 0) == 0 &&
          finding.related.empty()) {
        cuts.push_back(std::move(cut));
        // The cut has been moved from; leaving the loop keeps a second finding on the same line
        // from adding it again, now empty.
        break;
      }
    }
  }
  analysis.nameCuts = std::move(cuts);
  // Only NPC texts have counts; the shop kinds are done here.
  if (analysis.kind != DocumentKind::npc) return;
  const std::uint32_t lastLine = lines.count() == 0 ? 0 : lines.count() - 1;
  for (const Diagnostic& finding : analysis.findings) {
    // A finding behind the last line is asked about on the last line.
    const std::uint32_t findingLine = finding.line < lastLine ? finding.line : lastLine;
    // The counts the finding names as its cause; without one, a count written as a number that
    // stops the run is its own (a line of text read as a count was drawn in by another).
    for (const RelatedNote& note : finding.related) {
      // A note may point at any line. The size check guards the index, and lines that were not
      // read as a count are passed over.
      if (note.line < analysis.roles.size() && isCountRole(analysis.roles[note.line].role)) {
        offerCountFix(lines, note.line, findingLine, settings, analysis);
      }
    }
    if (finding.related.empty() && finding.severity == DiagnosticSeverity::error &&
        finding.line < analysis.roles.size() && isCountRole(analysis.roles[finding.line].role) &&
        isPlainCount(lines.at(finding.line))) {
      offerCountFix(lines, finding.line, findingLine, settings, analysis);
    }
  }
}

// Splits the text into lines, then lets the reader for the kind fill the roles, outline, folds and
// possible cuts. Findings and count fixes are left empty for the steps that follow.
Analysis analyze(DocumentKind kind, std::string_view text, const AnalysisSettings& settings) {
  Analysis out;
  out.kind = kind;
  out.utf8 = settings.utf8;
  // The lines are the tools' reader's own.
  TextLines lines;
  splitTextLines(bytesOf(text), static_cast<std::uint32_t>(text.size()), lines);
  out.lineStarts = std::move(lines.starts);
  // A text without a line end in lines.ends takes the end of the text instead.
  out.lastLineEnd = lines.ends.empty() ? lines.end : lines.ends.back();
  out.textEnd = lines.end;
  out.roles.resize(out.lineStarts.size());
  // reader refers to out itself, so the line starts and the roles must be in place before the
  // readers run.
  const Lines reader{text, out};
  if (kind == DocumentKind::npc) {
    readNpcText(reader, settings, out);
  } else if (kind == DocumentKind::wep || kind == DocumentKind::arm) {
    readShopText(reader, out);
  }
  return out;
}

// Finds the last line that starts at or before the offset by halving. With starts 0, 10 and 25 and
// offset 12, middle 1 raises low to 1, middle 2 lowers high to 2, and the answer is 1. An offset
// behind the text gives the last line, and an empty list gives 0.
std::uint32_t lineOfOffset(const Analysis& analysis, std::uint32_t at) {
  const auto& starts = analysis.lineStarts;
  std::uint32_t low = 0;
  std::uint32_t high = static_cast<std::uint32_t>(starts.size());
  while (high - low > 1) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (starts[middle] <= at) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

namespace {

std::string_view lineText(const Analysis& analysis, std::string_view text, std::uint32_t line) {
  if (line >= analysis.lineStarts.size()) return {};
  return text.substr(analysis.lineStarts[line],
                     lineEndOf(analysis, text, line) - analysis.lineStarts[line]);
}

// Quotes the name on the owner's line as far as its field keeps it. skip is 2 for an NPC line, to
// leave out "#@", and 0 for a keyword: "#@Tom" with skip 2 gives 'Tom'. A line shorter than skip
// gives empty quotes.
std::string ownerName(const Analysis& analysis, std::string_view text, std::uint32_t owner,
                      std::uint32_t skip, std::uint32_t limit) {
  std::string_view name = lineText(analysis, text, owner);
  name = name.size() >= skip ? name.substr(skip) : std::string_view();
  return inQuotes(shownBytes(name.substr(0, keptBytes(name, limit, analysis.utf8)), analysis.utf8));
}

}  // namespace

// Gives the outline the name as its field keeps it, cut to the limit of its kind. An empty name
// gets words in its place; for an item these carry its number, such as "(item 3)".
std::string symbolName(const Analysis& analysis, std::string_view text, const Symbol& symbol) {
  std::string_view name = lineText(analysis, text, symbol.line);
  std::uint32_t limit = itemNameLimit;
  const char* empty = nullptr;
  if (symbol.kind == OutlineKind::npc) {
    name = name.size() >= 2 ? name.substr(2) : std::string_view();
    limit = nameLimit;
    empty = "(no name)";
  } else if (symbol.kind == OutlineKind::keyword) {
    limit = keywordLimit;
    empty = "(empty keyword)";
  }
  if (name.empty()) {
    return empty != nullptr ? std::string(empty) : "(item " + std::to_string(symbol.number) + ")";
  }
  return shownBytes(name.substr(0, keptBytes(name, limit, analysis.utf8)), analysis.utf8);
}

// The short label of a line; empty for a line outside the blocks, the EOF line and a line number
// behind the text.
std::string roleLabel(const Analysis& analysis, std::string_view text, std::uint32_t line) {
  if (line >= analysis.roles.size()) return {};
  const LineRole& role = analysis.roles[line];
  const std::string n = std::to_string(role.number);
  switch (role.role) {
    case Role::outside:
    case Role::end:
      return {};
    case Role::notRead:
      // Lines behind EOF stay without a label, as does a line that is its own owner, which
      // readShopText makes of the first line behind the last item.
      return analysis.roles[role.owner].role == Role::end || role.owner == line ? std::string()
                                                                                : "not read";
    case Role::npcName:
      return "NPC";
    case Role::huhCount:
      return "Huh count";
    case Role::huhLine:
      return "Huh " + n;
    case Role::keywordCount:
      return "keywords";
    case Role::keyword:
      return "keyword " + n;
    case Role::lineCount:
      return "lines of " + ownerName(analysis, text, role.owner, 0, keywordLimit);
    case Role::answerLine:
      return "line " + n + " of " + ownerName(analysis, text, role.owner, 0, keywordLimit);
    case Role::heading:
      return "heading " + n;
    case Role::itemName:
      return "item " + n + " name";
    case Role::firstNumber:
      return role.crossed ? "empty: first number read on" : "first number";
    case Role::secondNumber:
      return role.crossed ? "empty: second number read on" : "second number";
    case Role::thirdNumber:
      return role.crossed ? "empty: third number read on" : "third number";
    case Role::separator:
      return "separator";
  }
  return {};
}

// The long form of roleLabel. It reads the line's text again, so text must be the one that was
// analyzed.
std::string roleHover(const Analysis& analysis, std::string_view text, std::uint32_t line,
                      const AnalysisSettings& settings) {
  if (line >= analysis.roles.size()) return {};
  const LineRole& role = analysis.roles[line];
  const std::string_view here = lineText(analysis, text, line);
  const std::string n = std::to_string(role.number);
  ShortString buffer;
  // Reads the count afresh, which also fills buffer for countLineReading below. For a count out of
  // range, follows is left unused, so callers may build it from any value.
  auto countText = [&](const std::string& head, std::int32_t limit, const std::string& follows) {
    const std::int32_t value = countValue(here, buffer);
    std::string words = head + ": " + std::to_string(value);
    if (value < 0 || value > limit) {
      words += ", outside 0.." + std::to_string(limit) + ": the compile stops here";
    } else {
      words += follows.empty() ? std::string() : ", so " + follows;
      (void)value;
    }
    const std::string reads = countLineReading(buffer, value);
    if (!reads.empty()) words += "\n" + reads;
    return words;
  };
  auto keptText = [&](std::string_view whole, std::uint32_t limit, const std::string& what) {
    const std::uint32_t kept = keptBytes(whole, limit, settings.utf8);
    std::string words = what + " (" + std::to_string(limit) + " characters kept)";
    if (kept < whole.size()) {
      words += "\nCut to " + std::to_string(limit) +
               " characters; stored: " + stored(whole.substr(0, kept), settings);
    } else if (!settings.utf8) {
      // Plain ASCII looks the same in either reading. Only a byte of 0x80 or more can look
      // different in code page 437, so only then are the stored characters shown.
      bool high = false;
      for (char c : whole) high = high || static_cast<unsigned char>(c) >= 0x80;
      if (high) words += "\nStored as the bytes " + stored(whole, settings) + " in code page 437";
    }
    return words;
  };
  switch (role.role) {
    case Role::outside:
      return "Ignored: a line outside the NPC blocks (a comment)";
    case Role::end:
      return "EOF: the end of the text; nothing behind it is read";
    case Role::notRead:
      if (analysis.roles[role.owner].role == Role::end) {
        return "Not read: behind the EOF line on line " + std::to_string(role.owner + 1);
      }
      if (analysis.kind != DocumentKind::npc && role.owner == line) {
        return "Not read: behind the fifteenth item";
      }
      return "Not read: the run stops on line " + std::to_string(role.owner + 1);
    case Role::npcName:
      // The role npcName is given only to lines that begin a block, so the two bytes cut off here
      // are there.
      return keptText(here.substr(2), nameLimit,
                      "NPC " + ownerName(analysis, text, line, 2, nameLimit) + ": the name");
    case Role::huhCount: {
      const std::int32_t value = countValue(here, buffer);
      return countText("Huh count of " + ownerName(analysis, text, role.owner, 2, nameLimit),
                       mostHuhLines,
                       value == 0   ? std::string("no Huh line follows")
                       : value == 1 ? std::string("the next line is a Huh line")
                                    : "the next " + std::to_string(value) + " lines are Huh lines");
    }
    case Role::huhLine:
      return keptText(
          here, huhLimit,
          "Huh line " + n + " of " + ownerName(analysis, text, role.owner, 2, nameLimit));
    case Role::keywordCount: {
      const std::int32_t value = countValue(here, buffer);
      return countText("Keyword count of " + ownerName(analysis, text, role.owner, 2, nameLimit),
                       mostKeywords,
                       value == 0 ? std::string("no keyword follows")
                                  : plural(value, "keyword follows", "keywords follow") +
                                        ", each with its line count and lines");
    }
    case Role::keyword:
      return keptText(
          here, keywordLimit,
          "Keyword " + n + " of " + ownerName(analysis, text, role.owner, 2, nameLimit));
    case Role::lineCount: {
      const std::int32_t value = countValue(here, buffer);
      return countText("Line count of " + ownerName(analysis, text, role.owner, 0, keywordLimit),
                       mostAnswerLines,
                       value == 0 ? std::string("the keyword has no answer line")
                       : value == 1
                           ? std::string("the next line is its answer")
                           : "the next " + std::to_string(value) + " lines are its answer");
    }
    case Role::answerLine:
      return keptText(
          here, answerLimit,
          "Line " + n + " of " + ownerName(analysis, text, role.owner, 0, keywordLimit));
    case Role::heading:
      return "Heading line " + n + " of 7: skipped";
    case Role::itemName:
      return keptText(here, itemNameLimit, "Name of item " + n);
    case Role::firstNumber:
    case Role::secondNumber:
    case Role::thirdNumber: {
      const char* which = role.role == Role::firstNumber    ? "first"
                          : role.role == Role::secondNumber ? "second"
                                                            : "third";
      if (role.crossed) {
        return std::string("Empty: the ") + which + " number of item " + n +
               " is read on from line " + std::to_string(role.owner + 1) +
               ", and every later line shifts into the role of the one before it";
      }
      // Finds the token as readShopText does, with bytes up to 32 as gaps; the two must stay
      // alike, or the hover would explain another token than the one that was read.
      std::size_t column = 0;
      while (column < here.size() && static_cast<unsigned char>(here[column]) <= 32) ++column;
      std::size_t end = column;
      while (end < here.size() && static_cast<unsigned char>(here[end]) > 32) ++end;
      const std::string_view token = here.substr(column, end - column);
      std::int32_t value = 0;
      const std::size_t taken = token.size() < longestToken ? token.size() : longestToken;
      if (!tokenValue(reinterpret_cast<const unsigned char*>(token.data()), taken, value)) {
        return std::string("The ") + which + " number of item " + n + ": \"" +
               shownBytes(token, settings.utf8) + "\" is not a number; the update stops here";
      }
      std::string words =
          std::string("The ") + which + " number of item " + n + ": " + std::to_string(value);
      if (role.role == Role::firstNumber) {
        words += ", stored whole";
      } else {
        // A value of 300 is shown as 300 & 0xFF = 44, and -1 as 255.
        words += ", stored as its low 8 bits: " + std::to_string(value & 0xFF);
      }
      return words;
    }
    case Role::separator:
      return "Separator of item " + n + ": skipped";
  }
  return {};
}

// Runs a full analysis and gives one label for each line, in order, so an index in the result is a
// line number; lines without a label give an empty string.
std::vector<std::string> lineRoleTexts(DocumentKind kind, std::string_view bytes,
                                       const AnalysisSettings& settings) {
  const Analysis analysis = analyze(kind, bytes, settings);
  std::vector<std::string> texts;
  texts.reserve(analysis.roles.size());
  for (std::uint32_t line = 0; line < analysis.roles.size(); ++line) {
    texts.push_back(roleLabel(analysis, bytes, line));
  }
  return texts;
}
