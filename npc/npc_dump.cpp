#include "npc/npc_dump.h"

#include <cstdio>
#include <cstring>

#include "common/dump_problems.h"
#include "common/failure_path.h"
#include "common/other_spellings.h"
#include "common/record_size_mismatch.h"
#include "common/text_output.h"
#include "common/warnings.h"
#include "host/host.h"
#include "npc/compile_run.h"

namespace {

constexpr unsigned char cr = 13;
constexpr unsigned char ctrlZ = 26;

// Which field of a record a report is about; put into words only when there is something to say.
struct FieldName {
  const char* kind;  // "name", "Huh line", "keyword", "line", "Huh count", ...
  int keyword;       // 1 to 5, or 0 when the field is no keyword's
  int line;          // 1 to 5 (1 to 3 for Huh lines), or 0
};

// "keyword 2, line 3", "Huh line 1", "keyword slot 4", "name".
std::string wordsOf(const FieldName& field) {
  const bool slot = std::strcmp(field.kind, "keyword slot") == 0;
  const bool keyword = std::strcmp(field.kind, "keyword") == 0;
  char words[48];
  if (slot) {
    std::snprintf(words, sizeof words, "keyword slot %d", field.keyword);
  } else if (keyword) {
    std::snprintf(words, sizeof words, "keyword %d", field.keyword);
  } else if (field.keyword != 0 && field.line != 0) {
    std::snprintf(words, sizeof words, "keyword %d, %s %d", field.keyword, field.kind, field.line);
  } else if (field.keyword != 0) {
    std::snprintf(words, sizeof words, "keyword %d, %s", field.keyword, field.kind);
  } else if (field.line != 0) {
    std::snprintf(words, sizeof words, "%s %d", field.kind, field.line);
  } else {
    std::snprintf(words, sizeof words, "%s", field.kind);
  }
  return words;
}

// One thing the text cannot hold: a line on standard error, and the same as a comment line of
// the text, above the record's block.
void report(NpcDump& dump, const FieldName& field, const std::string& what) {
  // A run that a failed write has ended tells nothing more.
  if (dump.ended) return;
  ++dump.problems;
  const std::string words = wordsOf(field);
  const std::string about = words.empty() ? what : words + ": " + what;
  tellProblem(dump, std::string(dump.toolName) + ": " + dump.fileName + ": record " +
                        std::to_string(dump.recordNumber) + ": " + about);
  (void)checkIo(dump, writeTextLine(dump, ("problem: " + about).c_str(), false),
                StopSite::npcDumpRecordProblem);
}

// Something the text cannot hold about the file as a whole, told as a comment line where it
// stands.
void reportFile(NpcDump& dump, const std::string& what) {
  if (dump.ended) return;
  ++dump.problems;
  tellProblem(dump, std::string(dump.toolName) + ": " + dump.fileName + ": " + what);
  (void)checkIo(dump, writeTextLine(dump, ("problem: " + what).c_str(), false),
                StopSite::npcDumpFileProblem);
}

std::uint8_t shownLength(const unsigned char* field, std::uint8_t maximum) {
  return field[0] < maximum ? field[0] : maximum;
}

// Reports what a short-string field of 1 + maximum bytes holds that its line cannot, and notes
// bytes behind its length that are not zero.
void checkText(NpcDump& dump, const unsigned char* field, std::uint8_t maximum,
               const FieldName& name) {
  if (field[0] > maximum) {
    report(dump, name,
           "its length " + std::to_string(field[0]) + " is above " + std::to_string(maximum) +
               "; its first " + std::to_string(maximum) + " characters are written");
  }
  const std::uint8_t length = shownLength(field, maximum);
  bool crSeen = false;
  bool ctrlZSeen = false;
  for (int i = 1; i <= length; ++i) {
    crSeen = crSeen || field[i] == cr;
    ctrlZSeen = ctrlZSeen || field[i] == ctrlZ;
  }
  if (crSeen) report(dump, name, "holds a CR, which would end its line; every CR is left out");
  if (ctrlZSeen)
    report(dump, name, "holds a Ctrl-Z, which would end the text; every Ctrl-Z is left out");
  for (int i = length + 1; i <= maximum; ++i) {
    if (field[i] != 0) dump.strayBytes = true;
  }
}

// A field above its count: it must be empty, since no line of the text can fill it.
void checkUnused(NpcDump& dump, const unsigned char* field, std::uint8_t maximum,
                 const FieldName& name, const char* count, int shown) {
  if (field[0] != 0) {
    report(dump, name,
           std::string("lies above the ") + count + " " + std::to_string(shown) +
               " but holds text; it is left out");
    return;
  }
  for (int i = 1; i <= maximum; ++i) {
    if (field[i] != 0) dump.strayBytes = true;
  }
}

std::uint8_t checkCount(NpcDump& dump, std::uint8_t value, std::uint8_t maximum,
                        const FieldName& name, const char* lines) {
  if (value <= maximum) return value;
  report(dump, name,
         std::to_string(value) + " is above " + std::to_string(maximum) + "; " +
             std::to_string(maximum) + " " + lines + " are written");
  return maximum;
}

bool slotIsEmpty(const KeywordEntry& entry) {
  if (entry.lineCount != 0 || entry.keyword[0] != 0) return false;
  for (const auto& line : entry.lines) {
    if (line[0] != 0) return false;
  }
  return true;
}

// Reports everything of the record that its block cannot hold.
void checkRecord(NpcDump& dump) {
  const NpcRecord& record = dump.record;
  checkText(dump, record.name, 15, {"name", 0, 0});
  const std::uint8_t huhCount =
      checkCount(dump, record.huhCount, 3, {"Huh count", 0, 0}, "Huh lines");
  for (int k = 0; k < 3; ++k) {
    if (k < huhCount) {
      checkText(dump, record.huhLines[k], 60, {"Huh line", 0, k + 1});
    } else {
      checkUnused(dump, record.huhLines[k], 60, {"Huh line", 0, k + 1}, "Huh count", huhCount);
    }
  }
  const std::uint8_t keywordCount =
      checkCount(dump, record.keywordCount, 5, {"keyword count", 0, 0}, "keywords");
  for (int j = 0; j < 5; ++j) {
    const KeywordEntry& entry = record.keywords[j];
    if (j >= keywordCount) {
      if (!slotIsEmpty(entry)) {
        report(dump, {"keyword slot", j + 1, 0},
               "lies above the keyword count " + std::to_string(keywordCount) +
                   " but holds data; it is left out");
        continue;
      }
      checkUnused(dump, entry.keyword, 15, {"keyword", j + 1, 0}, "keyword count", keywordCount);
      for (int i = 0; i < 5; ++i) {
        checkUnused(dump, entry.lines[i], 75, {"line", j + 1, i + 1}, "keyword count",
                    keywordCount);
      }
      continue;
    }
    checkText(dump, entry.keyword, 15, {"keyword", j + 1, 0});
    const std::uint8_t lineCount =
        checkCount(dump, entry.lineCount, 5, {"line count", j + 1, 0}, "lines");
    for (int i = 0; i < 5; ++i) {
      if (i < lineCount) {
        checkText(dump, entry.lines[i], 75, {"line", j + 1, i + 1});
      } else {
        checkUnused(dump, entry.lines[i], 75, {"line", j + 1, i + 1}, "line count", lineCount);
      }
    }
  }
}

// Writes prefix and the characters of a field that a line can hold (every CR and Ctrl-Z left
// out) as one line.
void writeText(NpcDump& dump, const char* prefix, const unsigned char* field,
               std::uint8_t maximum) {
  std::size_t count = std::strlen(prefix);
  std::memcpy(dump.line, prefix, count);
  const std::uint8_t length = shownLength(field, maximum);
  for (int i = 1; i <= length; ++i) {
    if (field[i] != cr && field[i] != ctrlZ) dump.line[count++] = field[i];
  }
  testedBelow(writeTextLine(dump, dump.line, count, dump.utf8));
}

void writeCount(NpcDump& dump, std::uint8_t value) {
  char digits[4];
  std::snprintf(digits, sizeof digits, "%u", unsigned{value});
  testedBelow(writeTextLine(dump, digits, false));
}

bool holdsLf(const unsigned char* field, std::uint8_t maximum) {
  const std::uint8_t length = shownLength(field, maximum);
  return std::memchr(field + 1, '\n', length) != nullptr;
}

// True when a line that the record's block writes holds an LF.
bool recordHoldsLf(const NpcRecord& record) {
  if (holdsLf(record.name, 15)) return true;
  const int huhCount = record.huhCount < 3 ? record.huhCount : 3;
  for (int k = 0; k < huhCount; ++k) {
    if (holdsLf(record.huhLines[k], 60)) return true;
  }
  const int keywordCount = record.keywordCount < 5 ? record.keywordCount : 5;
  for (int j = 0; j < keywordCount; ++j) {
    const KeywordEntry& entry = record.keywords[j];
    if (holdsLf(entry.keyword, 15)) return true;
    const int lineCount = entry.lineCount < 5 ? entry.lineCount : 5;
    for (int i = 0; i < lineCount; ++i) {
      if (holdsLf(entry.lines[i], 75)) return true;
    }
  }
  return false;
}

// A text that is to end its lines with LF alone keeps CR LF when a record holds an LF in a line.
void checkLineEnds(NpcDump& dump, std::int64_t count) {
  if (!dump.output.lfEnds) return;
  if (!checkIo(dump, seekTo(dump, dump.data, 0), StopSite::npcDumpLineEndSeek)) return;
  for (std::int64_t n = 0; n < count; ++n) {
    if (!checkIo(dump, readNext(dump, dump.data, &dump.record), StopSite::npcDumpLineEndRead)) {
      return;
    }
    if (recordHoldsLf(dump.record)) {
      keepCrLfForStoredLf(dump);
      return;
    }
  }
}

void writeBlock(NpcDump& dump) {
  const NpcRecord& record = dump.record;
  writeText(dump, "#@", record.name, 15);
  const std::uint8_t huhCount = record.huhCount < 3 ? record.huhCount : 3;
  writeCount(dump, huhCount);
  for (int k = 0; k < huhCount; ++k) writeText(dump, "", record.huhLines[k], 60);
  const std::uint8_t keywordCount = record.keywordCount < 5 ? record.keywordCount : 5;
  writeCount(dump, keywordCount);
  for (int j = 0; j < keywordCount; ++j) {
    const KeywordEntry& entry = record.keywords[j];
    writeText(dump, "", entry.keyword, 15);
    const std::uint8_t lineCount = entry.lineCount < 5 ? entry.lineCount : 5;
    writeCount(dump, lineCount);
    for (int i = 0; i < lineCount; ++i) writeText(dump, "", entry.lines[i], 75);
  }
}

}  // namespace

void dumpNpcData(NpcDump& dump, const std::string& fileName, bool utf8) {
  dump.fileName = fileName;
  dump.utf8 = utf8;
  dump.host.setTextEncoding(utf8 ? TextEncoding::utf8 : TextEncoding::codePage437);
  const std::uint8_t earlierMode = dump.openMode;
  dump.openMode = readSharedMode;
  testedBelow(openRecords(dump, dump.data, fileName, npcRecordSize));
  dump.openMode = earlierMode;
  if (!checkIo(dump, StopSite::npcDumpOpen)) return;
  // Beside another spelling of its name (npc.dat and NPC.DAT) the one read is named; the open
  // has decided, so a failed look at the directory only leaves the warning out.
  (void)warnOtherSpellings(dump, fileName, 0, "read");
  // The text and the messages name the file read ("NPC.DAT" for npc.dat).
  dump.fileName = dump.data.name;
  const std::int64_t size = byteCount(dump, dump.data);
  if (!checkIo(dump, StopSite::npcDumpSize)) return;
  const std::int64_t count = recordCount(dump, dump.data);
  if (!checkIo(dump, StopSite::npcDumpCount)) return;
  if (!dump.outputName.empty()) {
    // A file that is no whole number of records rebuilds nothing whole: the file it would go
    // into, perhaps a text written by hand, is worth more than such a dump.
    if (refusePartialDump(dump, size, npcRecordSize, dump.fileName, dump.outputName)) return;
    if (!checkIo(dump, sendTextToFile(dump, dump.outputName, dump.data),
                 StopSite::npcDumpOutputFile))
      return;
    checkLineEnds(dump, count);
    if (dump.ended) return;
  }

  const std::string firstLine = std::string(npcSourceName) + " written by " + dump.toolName +
                                " from " + dumpedFileName(dump.fileName) + ": " +
                                std::to_string(count) + (count == 1 ? " record" : " records");
  if (!checkIo(dump, writeNameLine(dump, firstLine, dump.utf8), StopSite::npcDumpHeading)) return;
  // A file of other records (a shop's) says so before anything it seems to hold.
  const std::string mismatch = recordSizeMismatch(size, npcRecordSize);
  if (!mismatch.empty()) reportFile(dump, mismatch);
  if (dump.ended) return;
  if (!checkIo(dump, seekTo(dump, dump.data, 0), StopSite::npcDumpSeek)) return;
  for (dump.recordNumber = 0; dump.recordNumber < count; ++dump.recordNumber) {
    if (!checkIo(dump, readNext(dump, dump.data, &dump.record), StopSite::npcDumpRead)) return;
    char heading[24];
    std::snprintf(heading, sizeof heading, "record %lld",
                  static_cast<long long>(dump.recordNumber));
    if (!checkIo(dump, writeTextLine(dump, heading, false), StopSite::npcDumpRecordHeading)) return;
    checkRecord(dump);
    writeBlock(dump);
    if (!checkIo(dump, StopSite::npcDumpBlock)) return;
  }
  const std::int64_t partial = size - count * npcRecordSize;
  if (partial > 0) {
    dump.recordNumber = count;
    report(dump, {"", 0, 0},
           "the file ends " + std::to_string(partial) + " of its " + std::to_string(npcRecordSize) +
               " bytes into it; it is left out");
    if (dump.ended) return;
  }
  testedBelow(writeTextLine(dump, "EOF", false));
  if (!checkIo(dump, flushTextOutput(dump), StopSite::npcDumpEnd)) return;
  if (!checkIo(dump, closeRecords(dump, dump.data), StopSite::npcDumpClose)) return;
  // The last step that can fail: from here on the text is in place.
  if (!checkIo(dump, finishTextOutput(dump), StopSite::npcDumpFinish)) return;
  if (dump.strayBytes) {
    warnUser(dump, "nonzero-padding", dump.fileName, 0,
             "bytes behind string lengths are not zero (a file written by another tool); "
             "npcmake writes zeros there, and the game reads none of them");
  }
  reportHiddenProblems(dump);
  programEnd(dump, dump.problems == 0 ? 0 : 1);
}
