/*
 * Lays the input files in the current directory, runs the tool in process on the harness host, and
 * returns its status, its output and npc.dat as read back afterwards.
 */
#include "tests/fuzz/npc_runs.h"

#include <memory>

#include "host/host.h"
#include "npc/compile_run.h"
#include "npc/npc_dump.h"

NpcRunResult runNpcDump(const std::string& data, bool utf8) {
  writeFile("npc.dat", data);
  clearRunOutput();
  NpcRunResult result{-1, {}, {}};
  {
    // The run object lives only in this block, so it is destroyed before the output is copied and
    // the file read back.
    const auto dump = std::make_unique<NpcDump>(harnessHost());
    dumpNpcData(*dump, "npc.dat", utf8);
    result.status = dump->status;
  }
  result.output = runOutput;
  result.data = readFile("npc.dat");
  return result;
}

NpcRunResult runNpcMake(const std::string& source, bool utf8, const std::string& oldData) {
  writeFile("npc.txt", source);
  writeFile("npc.dat", oldData);
  clearRunOutput();
  NpcRunResult result{-1, {}, {}};
  {
    const auto run = std::make_unique<NpcRun>(harnessHost());
    run->source.utf8 = utf8;
    run->host.consoleOpen();
    compileNpcText(*run);
    result.status = run->status;
  }
  result.output = runOutput;
  result.data = readFile("npc.dat");
  return result;
}
