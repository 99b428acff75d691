#include "common/replacement_file.h"

#include <cstring>

#include "common/failure_path.h"
#include "host/host.h"

namespace {

std::string target;
std::string created;
// The new file's name for the stop cleanup, which may run inside a signal handler: a fixed
// area, empty when there is nothing to remove.
char pendingRemoval[4096];
std::string stopNote;

void removeNewFile() {
  if (pendingRemoval[0] != '\0') hostRemove(pendingRemoval);
  pendingRemoval[0] = '\0';
}

void fail(const RecordFile& file, std::uint16_t number, const char* doing) {
  failStep(number, file.name, 0, std::string(doing) + ": " + hostFailureText());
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
  HostHandle handle = noHostHandle;
  stopNote = file.name + " was left as it was";
  // Held until the cleanup knows the new file, so that no stop can leave it behind unnoticed.
  hostHoldSignals();
  std::uint16_t error = hostCreateReplacement(name, target, created, handle);
  if (error == 0 && created.size() < sizeof pendingRemoval) {
    std::memcpy(pendingRemoval, created.c_str(), created.size() + 1);
    hostSetStopCleanup(removeNewFile, stopNote.c_str());
  }
  hostReleaseSignals();
  if (error != 0) {
    fail(file, error, "cannot create the file");
    return;
  }
  file.handle = handle;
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
  // it (the new one is in place and nothing is removed).
  hostHoldSignals();
  if (std::uint16_t error = hostReplace(created, target)) {
    fail(file, error, "cannot put the new file in the place of the old one");
  } else {
    pendingRemoval[0] = '\0';
    hostSetStopCleanup(nullptr, nullptr);
  }
  hostReleaseSignals();
}
