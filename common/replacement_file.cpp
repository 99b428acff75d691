#include "common/replacement_file.h"

#include "common/failure_path.h"
#include "common/printable_text.h"
#include "common/run.h"
#include "common/warnings.h"

namespace {

// What a stop says of the file: its name and then the pieces. The host keeps its own copy.
std::string noteOf(const std::string& name, const char* first, const std::string& second = {}) {
  return name + first + second;
}

// One warning for each name of names (one a line) that the host removed.
void warnEachRemoved(Run& run, const std::string& names, const std::string& what) {
  for (std::size_t at = 0; at < names.size();) {
    std::size_t end = names.find('\n', at);
    if (end == std::string::npos) end = names.size();
    warnUser(run, "left-over-file", "", 0, "removed " + names.substr(at, end - at) + what);
    at = end + 1;
  }
}

}  // namespace

Step createReplacement(Run& run, RecordFile& file, const std::string& name,
                       std::uint16_t recordSize) {
  // A failed close of the file before shows in what this step gives.
  if (file.open) testedBelow(closeRecords(run, file));
  file.recordSize = recordSize;
  // Diagnostics name the file the letter-case rule finds ("NPC.DAT").
  if (std::uint16_t error = run.host.nameInUse(name, file.name)) {
    failOnRecords(run, file, error, "cannot create the file");
    return stepOf(run);
  }
  const std::string leftAsItWas = noteOf(file.name, " was left as it was");
  // Held until the cleanup knows the new file, so that no stop can leave it behind unnoticed.
  run.host.holdSignals();
  HostReplacement& replacement = run.replacement;
  // Told once the wait for another run has lasted about a second, so that a run that seems to
  // hang says why.
  replacement.waitingLine = std::string(run.toolName) +
                            ": waiting for another run to finish with " + printableText(file.name) +
                            "\n";
  std::uint16_t error = run.host.createReplacement(name, replacement);
  if (error == 0) run.host.setStopCleanup(replacement.created.c_str(), leftAsItWas.c_str());
  run.host.releaseSignals();
  if (error != 0) {
    // A file that is there is refused as one that would be replaced (read-only, say).
    PathKind kind = PathKind::missing;
    const bool there = run.host.pathKind(file.name, kind) == 0 && kind == PathKind::regular;
    failOnRecords(run, file, error, there ? "cannot replace the file" : "cannot create the file");
    return stepOf(run);
  }
  warnEachRemoved(run, replacement.leftNew,
                  ", the new file of a run that could not finish, left beside " + file.name);
  warnEachRemoved(
      run, replacement.leftOldRemoved,
      ", a copy of old records that a run which could not finish left beside " + file.name);
  if (replacement.leftOverPutBack && replacement.leftOverOverRewrite) {
    warnUser(run, "left-over-file", "", 0,
             file.name +
                 " was being rewritten by a run that could not finish: its old records "
                 "were put back from " +
                 replacement.leftOver + ", which that run left");
  } else if (replacement.leftOverPutBack) {
    warnUser(run, "left-over-file", "", 0,
             file.name + " was missing: its old records were put back from " +
                 replacement.leftOver + ", which a run that could not finish left");
  }
  file.handle = replacement.handle;
  file.position = 0;
  // The new file is empty, and only this run writes it.
  file.sizeKnown = true;
  file.size = 0;
  file.open = true;
  return stepOf(run);
}

Step commitReplacement(Run& run, RecordFile& file) {
  if (file.open) {
    if (std::uint16_t error = run.host.flush(file.handle)) {
      failOnRecords(run, file, error, "cannot flush the file to the disk");
      return stepOf(run);
    }
  }
  if (closeRecords(run, file).pendingError != 0) return stepOf(run);
  HostReplacement& replacement = run.replacement;
  // Rebuilds of the same file take turns: the lock of the file itself, whatever name or link
  // reached it, is held across the rename or the copy in place, so that two runs never mix
  // their records. A stop ends the wait as any other step.
  if (replacement.original != noHostHandle) {
    const std::string waiting = std::string(run.toolName) +
                                ": waiting for another run to finish with " +
                                printableText(file.name) + "\n";
    if (std::uint16_t error = run.host.lockExclusive(replacement.original, waiting.c_str())) {
      failOnRecords(run, file, error, "cannot lock the file");
      return stepOf(run);
    }
  }
  // Held across the step, so that a stop either comes before it (the old file stays) or after
  // it (the new records are in place and nothing is removed).
  run.host.holdSignals();
  if (std::uint16_t error = run.host.replace(replacement)) {
    if (replacement.placed) {
      failStep(run, error, file.name, 0,
               "holds the new contents, but its directory cannot be flushed to the disk: " +
                   run.host.failureText());
      run.host.setStopCleanup(nullptr, noteOf(file.name, " holds the new records").c_str());
    } else if (!replacement.inPlace && replacement.backup.empty()) {
      failOnRecords(run, file, error, "cannot put the new file in the place of the old one");
    } else if (!replacement.inPlace) {
      // The old file was moved aside and could not be put back.
      failOnRecords(run, file, error, "cannot put the new file in the place of the old one");
      run.failureReport.detail +=
          "; the file is missing, and its old records are kept in " + replacement.backup;
      const std::string note =
          noteOf(file.name, " is missing; its old records are kept in ", replacement.backup);
      run.host.setStopCleanup(replacement.created.c_str(), note.c_str());
    } else if (replacement.restored) {
      failOnRecords(run, file, error, "cannot copy the new records over the file");
      run.failureReport.detail += "; the file holds its old records";
    } else {
      failOnRecords(run, file, error, "cannot copy the new records over the file");
      run.failureReport.detail +=
          "; the file holds part of the new records, and its old records are kept in " +
          replacement.backup;
      const std::string note =
          noteOf(file.name, " holds part of the new records; its old records are kept in ",
                 replacement.backup);
      run.host.setStopCleanup(replacement.created.c_str(), note.c_str());
    }
  } else {
    run.host.setStopCleanup(nullptr, noteOf(file.name, " holds the new records").c_str());
    if (!replacement.leftOver.empty() && !replacement.leftOverPutBack) {
      warnUser(run, "left-over-file", "", 0,
               "removed " + replacement.leftOver +
                   ", a copy of old records that a run which could not finish left beside " +
                   file.name);
    }
  }
  run.host.releaseSignals();
  return stepOf(run);
}
