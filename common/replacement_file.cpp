#include "common/replacement_file.h"

#include <cstring>

#include "common/failure_path.h"
#include "host/host.h"

namespace {

// The replacement of the run, filled anew by every createReplacement (the host lets go of what
// it held for the one before).
HostReplacement replacement;
// The new file's name for the stop cleanup, which may run inside a signal handler: a fixed
// area, empty when there is nothing to remove.
char pendingRemoval[4096];
// What a stop says of the file. The stop line is written by a signal handler or on the way out
// of the process, so the note is fixed storage that outlives every object of the run.
char stopNote[4096 + 160];

void removeNewFile() {
  if (pendingRemoval[0] != '\0') hostRemove(pendingRemoval);
  pendingRemoval[0] = '\0';
}

// Puts name and then the pieces into the note, cut where it would overflow.
void setNote(const std::string& name, const char* first, const std::string& second = {}) {
  std::size_t length = 0;
  auto put = [&](const char* text, std::size_t count) {
    const std::size_t room = sizeof stopNote - 1 - length;
    if (count > room) count = room;
    std::memcpy(stopNote + length, text, count);
    length += count;
  };
  put(name.data(), name.size());
  put(first, std::strlen(first));
  put(second.data(), second.size());
  stopNote[length] = '\0';
}

void fail(const RecordFile& file, std::uint16_t number, const std::string& doing) {
  failStep(number, file.name, 0, doing + ": " + hostFailureText());
}

}  // namespace

void createReplacement(RecordFile& file, const std::string& name, std::uint16_t recordSize) {
  if (file.open) closeRecords(file);
  file.recordSize = recordSize;
  // Diagnostics name the file the letter-case rule finds ("NPC.DAT").
  if (std::uint16_t error = hostNameInUse(name, file.name)) {
    fail(file, error, "cannot create the file");
    return;
  }
  setNote(file.name, " was left as it was");
  // Held until the cleanup knows the new file, so that no stop can leave it behind unnoticed.
  hostHoldSignals();
  std::uint16_t error = hostCreateReplacement(name, replacement);
  if (error == 0 && replacement.created.size() < sizeof pendingRemoval) {
    std::memcpy(pendingRemoval, replacement.created.c_str(), replacement.created.size() + 1);
    hostSetStopCleanup(removeNewFile, stopNote);
  }
  hostReleaseSignals();
  if (error != 0) {
    fail(file, error, "cannot create the file");
    return;
  }
  file.handle = replacement.handle;
  file.position = 0;
  // The new file is empty, and only this run writes it.
  file.sizeKnown = true;
  file.size = 0;
  file.open = true;
}

void commitReplacement(RecordFile& file) {
  if (file.open) {
    if (std::uint16_t error = hostFlush(file.handle)) {
      fail(file, error, "cannot flush the file to the disk");
      return;
    }
  }
  closeRecords(file);
  if (pendingError != 0) return;
  // Held across the step, so that a stop either comes before it (the old file stays) or after
  // it (the new records are in place and nothing is removed).
  hostHoldSignals();
  if (std::uint16_t error = hostReplace(replacement)) {
    if (!replacement.inPlace) {
      fail(file, error, "cannot put the new file in the place of the old one");
    } else if (replacement.restored) {
      fail(file, error, "cannot copy the new records over the file");
      failureReport.detail += "; the file holds its old records";
    } else {
      fail(file, error, "cannot copy the new records over the file");
      failureReport.detail +=
          "; the file holds part of the new records, and its old records are kept in " +
          replacement.backup;
      setNote(file.name, " holds part of the new records; its old records are kept in ",
              replacement.backup);
    }
  } else {
    pendingRemoval[0] = '\0';
    setNote(file.name, " holds the new records");
    hostSetStopCleanup(nullptr, stopNote);
  }
  hostReleaseSignals();
}
