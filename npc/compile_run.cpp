#include "npc/compile_run.h"

#include <cstring>
#include <string>

#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/replacement_file.h"
#include "host/host.h"
#include "npc/npc_text.h"

NpcRun npcRun;

namespace {

ShortString textOf(const char* chars) {
  ShortString text{};
  text.length = static_cast<std::uint8_t>(std::strlen(chars));
  std::memcpy(text.chars, chars, text.length);
  return text;
}

ShortString joined(const ShortString& a, const ShortString& b) {
  ShortString text = a;
  for (std::uint8_t i = 0; i < b.length && text.length < 255; ++i) {
    text.chars[text.length++] = b.chars[i];
  }
  return text;
}

// Set once the table could not be written to standard error: the rest of it is not shown.
bool tableGivenUp = false;

// One console line, written with its CR LF in one piece. A terminal that fails stops the run;
// standard error, which stands in when there is no terminal, only stops the table.
void printLine(const ShortString& text) {
  if (tableGivenUp) return;
  unsigned char bytes[257];
  std::memcpy(bytes, text.chars, text.length);
  bytes[text.length] = '\r';
  bytes[text.length + 1] = '\n';
  if (std::uint16_t error = hostConsoleWrite(bytes, text.length + 2u)) {
    if (hostConsoleIsStandardError()) {
      tableGivenUp = true;
      warnUser("", 0,
               ("the table cannot be shown on standard error (" + hostFailureText() +
                "); the compile goes on without it")
                   .c_str());
      return;
    }
    failStep(error, "console", 0, "cannot show the table: " + hostFailureText());
  }
}

bool isEndLine(const ShortString& line) {
  ShortString upper = upperCopy(line);
  return upper.length == 3 && std::memcmp(upper.chars, "EOF", 3) == 0;
}

// A count outside 0..maximum would overrun the fixed record: it ends the run with 201.
std::uint8_t takeCount(std::int32_t value, std::int32_t maximum, const char* what) {
  if (value < 0 || value > maximum) {
    ShortString shown = numberToText(value);
    failStep(errorNumber::rangeCheckError, npcSourceName, npcRun.source.itemLine,
             std::string(what) + " " +
                 std::string(reinterpret_cast<char*>(shown.chars), shown.length) +
                 " is outside 0.." + std::to_string(maximum));
  }
  return static_cast<std::uint8_t>(value & 0xFF);
}

std::uint8_t readCount(std::int32_t maximum, const char* what) {
  NpcRun& run = npcRun;
  readLine(run.source, 255, run.line);
  checkIo();
  std::uint8_t count = takeCount(textToNumber(run.line), maximum, what);
  checkIo();
  return count;
}

void printSummary(const NpcRecord& record) {
  ShortString name{};
  name.length = record.name[0];
  std::memcpy(name.chars, record.name + 1, name.length);
  ShortString line = joined(padRight(name, 17), padRight(numberToText(record.huhCount), 17));
  printLine(joined(line, numberToText(record.keywordCount)));
}

void readBlock() {
  NpcRun& run = npcRun;
  storeShortString(run.record.name, 15, run.line.chars + 2, run.line.length - 2u);

  run.record.huhCount = readCount(3, "Huh count");
  for (int k = 0; k < run.record.huhCount; ++k) {
    readLine(run.source, 60, run.record.huhLines[k]);
    checkIo();
  }

  run.record.keywordCount = readCount(5, "keyword count");
  for (int j = 0; j < run.record.keywordCount; ++j) {
    resetEntry(run.entry);
    readLine(run.source, 15, run.entry.keyword);
    checkIo();
    run.entry.lineCount = readCount(5, "line count");
    for (int i = 0; i < run.entry.lineCount; ++i) {
      readLine(run.source, 75, run.entry.lines[i]);
      checkIo();
    }
    std::memcpy(&run.record.keywords[j], &run.entry, sizeof run.entry);
  }

  printSummary(run.record);
  checkIo();

  std::int32_t n = recordCount(run.data);
  checkIo();
  seekTo(run.data, n);
  checkIo();
  writeNext(run.data, &run.record);
  checkIo();
}

}  // namespace

void compileNpcText() {
  NpcRun& run = npcRun;
  hostSetStopCleanup(nullptr, "npc.dat was left as it was");
  // The source is opened first, so a run without one leaves an existing npc.dat as it was.
  openText(run.source, npcSourceName);
  checkIo();
  // Records written over the source would destroy it: npc.dat must be another file.
  if (isFileOfText(run.source, npcDataName)) {
    failStep(errorNumber::accessDenied, npcDataName, 0,
             "npc.dat is npc.txt itself (a link to it), and writing it would destroy the source");
  }
  checkIo();
  // The records go into a new file, which takes npc.dat's place only when the run ends well.
  createReplacement(run.data, npcDataName, npcRecordSize);
  checkIo();
  run.endFlag = false;

  printLine(textOf("NPC Name        #Huh?          #Words"));
  checkIo();
  printLine(textOf("-------------------------------------"));
  checkIo();

  do {
    resetEntry(run.entry);
    resetRecord(run.record);
    if (atEndOfText(run.source)) {
      checkIo();
      warnUser(npcSourceName, run.source.line, "the text ends without an \"EOF\" line");
      run.endFlag = true;
      continue;
    }
    readLine(run.source, 255, run.line);
    checkIo();
    if (isEndLine(run.line)) {
      run.endFlag = true;
    } else if (run.line.length >= 2 && run.line.chars[0] == '#' && run.line.chars[1] == '@') {
      readBlock();
    }
  } while (!run.endFlag);

  closeText(run.source);
  checkIo();
  commitReplacement(run.data);
  checkIo();
}
