#pragma once

// A run of one tool: everything a compile, an update or a dump works with besides its own
// records and texts, from its first step to its end. Each tool's working state (NpcRun, ShopRun,
// NpcDump, ShopDump) is a Run with the tool's own parts added; a run is made fresh for every
// run, so a process can make as many runs as it likes, one after another, and each gives what a
// fresh process gives.
//
// A run reaches the operating system only through its host. A failed step records its error in
// pendingError (failStep); checkIo then stops the run (fatalStop): the messages are written, the
// stop cleanup runs, ended is set with the exit status, and every caller returns at once, up to
// the tool's entry, which ends the process with status or, in process, hands status back.

#include <cstdint>
#include <string>
#include <vector>

#include "common/failure_path.h"
#include "common/findings.h"
#include "common/record_file.h"
#include "common/text_output.h"
#include "host/host.h"

struct SourceText;

struct Run {
  Run(Host& runHost, const char* name) : host(runHost), toolName(name) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  // Lets go of what the run still holds open (after a stop, in a process that goes on).
  ~Run();

  Host& host;
  // The name the diagnostics and warnings give the tool ("npcmake").
  const char* toolName;

  // The one error number of file steps; 0 when no error is pending.
  std::uint16_t pendingError = 0;
  FailureReport failureReport{};
  // Set once the run has ended (a stop, a refusal, its complete end), with its exit status.
  bool ended = false;
  std::uint8_t status = 0;
  // Standard output carries the tool's text and nothing else (the dumpers).
  bool textOnStandardOutput = false;

  // How findings are written, or, when collected is set, the list they are kept in instead of
  // being written (a run in process).
  FindingFormat findingFormat = FindingFormat::text;
  std::vector<Finding>* collected = nullptr;
  // The causes that the next finding names (its related places), noted while its text is made.
  std::vector<RelatedPlace> related;
  // The text the run reads, whose last line read gives a finding on it its end column.
  const SourceText* text = nullptr;

  // Warnings and a dumper's problems found in this run, shown or not; the warnings given once.
  std::uint32_t warningsFound = 0;
  std::uint32_t onceGiven = 0;  // a bit per OnceWarning
  std::uint32_t problemsFound = 0;

  // Access-and-sharing byte of the opens of existing record files (openRecords).
  std::uint8_t openMode = defaultOpenMode;
  // The rebuilt file of the run (npc.dat, a dump's output file) on its way into the old one's
  // place.
  HostReplacement replacement;
  // The text a dumper writes, held back and written in large pieces.
  TextOutput output{};
  // What the record being written replaces, kept until the write has succeeded.
  unsigned char replacedBytes[65535];
};
