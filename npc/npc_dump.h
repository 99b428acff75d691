#pragma once

#include <cstdint>
#include <string>

#include "common/record_file.h"
#include "common/run.h"
#include "npc/npc_record.h"

// The working state of a run of npcdump, one of each for the whole run, reused for every record.
struct NpcDump : Run {
  explicit NpcDump(Host& host) : Run(host, "npcdump") {}
  ~NpcDump() {
    if (data.open) host.close(data.handle);
  }

  NpcRecord record{};
  RecordFile data{};
  std::string fileName;    // as the letter-case rule found it ("NPC.DAT")
  std::string outputName;  // the file the text goes into, or empty for standard output
  bool utf8 = false;       // the text is written as UTF-8
  std::int64_t recordNumber = 0;
  std::uint32_t problems = 0;     // what the text could not hold, over the whole run
  bool strayBytes = false;        // a byte behind a string length is not zero
  unsigned char line[2 + 255]{};  // the line being written
};

// Writes to standard output (or into the file outputName, put in place only when the text is
// complete) the npc.txt from which npcmake rebuilds the file fileName, with CR LF line ends.
// Ends the run: 0 when the text holds every record whole; 1 when it could not (each thing it
// could not hold is said on standard error and in a comment line above its record, a size that
// is no whole number of records first of all); through fatalStop when a file step fails.
void dumpNpcData(NpcDump& dump, const std::string& fileName, bool utf8);
