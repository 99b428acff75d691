#pragma once

#include <string>

#include "common/record_file.h"
#include "common/run.h"
#include "common/short_string.h"
#include "common/source_text.h"
#include "npc/block_reading.h"
#include "npc/npc_record.h"

// The working state of a run of npcmake, one of each for the whole run, reused for every NPC:
// the record is cleared for each line outside a block, and a block's keywords are read into its
// slots.
struct NpcRun : Run {
  explicit NpcRun(Host& host) : Run(host, "npcmake") { source.run = this; }
  ~NpcRun() {
    if (source.open) host.close(source.handle);
    if (data.open) host.close(data.handle);
  }

  NpcRecord record{};
  ShortString line{};
  bool endFlag = false;
  SourceText source{};
  RecordFile data{};
  bool allowEmpty = false;  // a text without an NPC block may replace an npc.dat that holds records
  bool tableWanted = true;  // false where no one sees the table: nothing of it is made then
  BlockReading reading{};
  std::string sourceName;  // the text compiled; empty for npc.txt
};

constexpr const char* npcSourceName = "npc.txt";
constexpr const char* npcDataName = "npc.dat";

// Rebuilds npc.dat from npc.txt in the current directory, one record per NPC block, with one
// table line per NPC on the console, to the "EOF" line or the end of the text. Ends the run:
// completely (programEnd), or through fatalStop at a failed step or a count out of range.
void compileNpcText(NpcRun& run);
