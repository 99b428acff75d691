#pragma once

// What a compile keeps, besides the record, of the blocks it reads: their count, the place of
// the count that probably drew lines of other roles into the block being read, the lines behind
// a block that look like its keywords, and whether the table is still shown. One for the whole
// run.

#include <cstdint>
#include <string>

#include "common/findings.h"
#include "npc/npc_record.h"

// Where a count of the block stands, for the warnings about the lines it made be read.
struct CountPlace {
  const char* what;  // "Huh count"
  std::uint32_t line;
  std::uint8_t count;
  const KeywordEntry* entry;  // the keyword of a line count; none for the other counts
};

// The lines behind a block, up to the next "#@" or "EOF" line, looked at for keywords: a line, a
// line of one count, that many lines, once or more, with nothing but empty lines behind them. They
// would have been keywords of the block had its keyword count been higher.
struct BlockTail {
  enum class Step : std::uint8_t { none, keyword, count, lines, blanks };
  Step step;
  std::uint8_t linesLeft;          // answer lines still to come
  std::uint32_t keywords;          // whole keywords seen
  std::uint32_t firstLine;         // of the first keyword
  std::uint32_t lastLine;          // of the last whole keyword's last line
  unsigned char firstKeyword[16];  // as a keyword would store it
  unsigned char name[16];          // of the NPC of the block
  std::uint32_t countLine;         // the block's keyword count and its line
  std::uint8_t keywordCount;
  // The first line behind the block, when it is not empty (no empty line stands between): the
  // compile passes over it, so it is told unless it begins keywords behind the block.
  bool nextIsDirect;
  std::uint32_t directLine;  // 0: none
  unsigned char directText[256];
};

struct BlockReading {
  std::uint64_t blocksFound;  // NPC blocks begun in this run
  // The keyword slot being read, which the warnings about its lines name.
  const KeywordEntry* entryBeingRead;
  // Set once the table could not be written to standard error: the rest of it is not shown.
  bool tableGivenUp;
  // The count that probably drew lines of other roles into the block being read: the first count
  // among whose lines one reads as a count line. Every later problem of the block names it.
  CountPlace drawingCount;
  bool drawingCountKnown;
  // Of an "EOF" line read as a line of a block: what the warning about the missing end line
  // adds.
  std::string endLineDrawnIn;
  RelatedPlace endLineCause;  // the count named there
  BlockTail blockTail;
  // A count that drew lines into the block is the likelier cause of keywords left behind it:
  // its place and what is said of it (no message when there is none).
  RelatedPlace tailCause;
  // The count of the block that probably left a line behind it, too low (no message when none
  // can be named).
  RelatedPlace directCause;
  // The count whose lines come right before the count line being read, when it could be too low
  // (below its maximum): a count line that holds text instead of a number was then probably a
  // line of that count's.
  CountPlace countBefore;
  bool countBeforeKnown;
  // A line of the block being read starts with "#@": the block ran on into the next NPC, which
  // is told already.
  bool blockMarkInside;
  // A count of the block being read was named as too low already: the lines it left behind the
  // block are told with that.
  bool tooLowTold;
};
