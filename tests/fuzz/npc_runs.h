#pragma once

// Runs of npcdump and npcmake in one process, for the fuzz targets of the dump: each starts from
// the state of a fresh program and comes back with what it left.

#include <string>

#include "npc/npc_record.h"
#include "tests/fuzz/harness.h"

// The bytes of one record of npc.dat.
constexpr std::size_t npcImageSize = npcRecordSize;

struct NpcRunResult {
  int status;
  RunOutput output;
  std::string data;  // npc.dat afterwards
};

// npcdump on npc.dat holding data; the text it wrote is in output.out.
NpcRunResult runNpcDump(const std::string& data, bool utf8);
// npcmake on npc.txt holding source, over npc.dat holding oldData (nothing unless given).
NpcRunResult runNpcMake(const std::string& source, bool utf8,
                        const std::string& oldData = std::string());
