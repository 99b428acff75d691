#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/host.h"

// What a break (Ctrl-C) leaves of the data file a run writes. The run keeps it up to date, and
// the break handler of the host turns it into the one line it writes on standard error.
enum class BreakStage : std::uint8_t {
  untouched,   // the data file is as it was before the run
  rebuilding,  // the data file was emptied; it holds the whole records written since
  updating,    // the data file is being rewritten in place; records written so far are updated
};

// Names the data file (once, when the run knows it) and the stage it is in. While it is being
// rebuilt, the whole records in it are counted from its size (handle, recordSize) at the break.
void noteBreakFile(const std::string& name, BreakStage stage, HostHandle handle = noHostHandle,
                   std::uint16_t recordSize = 0);
// One more updated record is in the data file.
void noteRecordWritten();

// Formats "tool: the run was broken off (Ctrl-C); ..." with a line end into out; gives the
// length. Safe to call in a signal handler.
std::size_t formatBreakReport(char* out, std::size_t size);
