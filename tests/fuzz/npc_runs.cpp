#include "tests/fuzz/npc_runs.h"

#include <cstring>

#include "common/failure_path.h"
#include "host/host.h"
#include "npc/compile_run.h"
#include "npc/npc_dump.h"

namespace {

void resetRuns() {
  NpcRun& run = npcRun;
  if (run.source.open) hostClose(run.source.handle);
  if (run.data.open) hostClose(run.data.handle);
  if (npcDump.data.open) hostClose(npcDump.data.handle);
  run.source.open = false;
  run.source.utf8 = false;
  run.data.open = false;
  npcDump.data.open = false;
  std::memset(&run.record, 0, sizeof run.record);
  std::memset(&run.line, 0, sizeof run.line);
  run.endFlag = false;
  resetModule();
}

}  // namespace

NpcRunResult runNpcDump(const std::string& data, bool utf8) {
  writeFile("npc.dat", data);
  resetRuns();
  toolName = "npcdump";
  NpcRunResult result{-1, {}, {}};
  try {
    dumpNpcData("npc.dat", utf8);
  } catch (const RunEnded& end) {
    result.status = end.status;
  }
  result.output = runOutput;
  resetRuns();
  result.data = readFile("npc.dat");
  return result;
}

NpcRunResult runNpcMake(const std::string& source, bool utf8, const std::string& oldData) {
  writeFile("npc.txt", source);
  writeFile("npc.dat", oldData);
  resetRuns();
  toolName = "npcmake";
  npcRun.source.utf8 = utf8;
  NpcRunResult result{-1, {}, {}};
  try {
    hostConsoleOpen();
    compileNpcText();
    programEnd();
  } catch (const RunEnded& end) {
    result.status = end.status;
  }
  result.output = runOutput;
  resetRuns();
  result.data = readFile("npc.dat");
  return result;
}
