#pragma once

// The fixed areas that the stop and fault handlers of both system hosts read: what the run
// handed over for its events and its stop cleanup, copied in when it is handed over, so that a
// handler (a signal handler, a console event's thread, the steps of the process's end) reads
// storage that stays as it is until the process has gone and allocates nothing. Nothing outside
// host/ includes this.

#include <csignal>
#include <cstddef>

#include "host/host.h"

struct StopAreas {
  char toolName[64];
  volatile std::sig_atomic_t echoBreak;
  volatile std::sig_atomic_t endOnReaderGone;
  char divideFaultOutput[64];
  std::size_t divideFaultOutputLength;
  char divideFaultError[1024];
  std::size_t divideFaultErrorLength;
  int divideFaultStatus;
  char removal[4096];  // the file the stop cleanup removes; empty for none
  char note[16384];    // what the stop line says of the files; empty for none
};
extern StopAreas stopAreas;

// Copies what events hands over into the areas.
void keepEvents(const HostEvents& events);
// Copies the removal and the note into the areas (either may be null); a note too long is cut in
// front of the UTF-8 character that would not fit whole, a removal too long is not kept. The
// caller holds every stop off meanwhile.
void keepStopCleanup(const char* removal, const char* note);
// The one line that tells what stopped the run and what became of the files: the tool's name,
// then how, what and after, then "; " and the note when there is one, then the line end, each
// piece given to write in turn. write must be safe where the caller is (a signal handler, a
// console event's thread); nothing here allocates or calls the system.
void sayStopLine(void (*write)(const char* text), const char* how, const char* what,
                 const char* after);
