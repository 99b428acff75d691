#include "shop/data_file.h"

#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/other_spellings.h"
#include "common/printable_text.h"
#include "common/run.h"
#include "host/host.h"

namespace {

// Only a regular file is taken: a directory, a device, a FIFO or a socket of that name is not.
bool accepted(Host& host, const std::string& candidate) {
  PathKind kind = PathKind::missing;
  return host.pathKind(candidate, kind) == 0 && kind == PathKind::regular;
}

// An entry of a directory list followed by a file name. An empty entry stands for the root
// directory; an entry ending with the separator or with ":" gets no separator of its own.
std::string joinedPath(Host& host, const std::string& entry, const std::string& fileName) {
  const char separator = host.pathSeparator();
  if (entry.empty()) return separator + fileName;
  const char last = entry.back();
  if (last == separator || last == ':') return entry + fileName;
  return entry + separator + fileName;
}

std::string openingFailed(const std::string& directory, const std::string& fileName) {
  return "the data file \"" + fileName + "\" could not be opened in the program directory \"" +
         directory + "\": ";
}

// Why the search found no file, told from what stands in the program directory.
std::string whyNotFound(Host& host, const std::string& fullName) {
  PathKind kind = PathKind::missing;
  if (host.pathKind(fullName, kind) != 0) return host.failureText();
  switch (kind) {
    case PathKind::directory:
      return "that name is a directory there, not a file";
    case PathKind::device:
      return "that name is a device there, not a file";
    case PathKind::other:
      return "that name is not a regular file there";
    default:
      return "it is neither there nor in the current directory";
  }
}

// Why the open failed after the search had accepted a file.
std::string whyNotOpened(Host& host, std::uint16_t error, const std::string& fullName,
                         const std::string& found) {
  const std::string hostText = host.failureText();
  PathKind kind = PathKind::missing;
  host.pathKind(fullName, kind);
  if (kind == PathKind::missing && found != fullName) {
    return "it is only in the current directory, and it must lie beside the program";
  }
  if (error == errorNumber::accessDenied && host.pathReadOnly(fullName)) {
    return std::string("the file is read-only (") + host.readOnlyMark() + ")";
  }
  if (kind == PathKind::directory) return "that name is a directory there, not a file";
  return hostText + " (error " + std::to_string(error) + ", " + errorMeaning(error) + ")";
}

std::string namedOpeningFailed(const std::string& path) {
  return "the data file \"" + path + "\" could not be opened: ";
}

// Why a data file named by its path is not taken, told from what stands there.
std::string whyNotTaken(PathKind kind) {
  switch (kind) {
    case PathKind::directory:
      return "it is a directory, not a file";
    case PathKind::device:
      return "it is a device";
    case PathKind::other:
      return "it is not a regular file";
    default:
      return "there is no such file";
  }
}

// Opens fullName as dataFile with mode as openMode, taking the open's error number; on failure
// openMode is put back and the number is given.
std::uint16_t openAsDataFile(Run& run, DataFile& data, const std::string& fullName,
                             std::uint8_t mode) {
  data.savedOpenMode = run.openMode;
  run.openMode = mode;
  // The open's outcome is taken, not tested: a data file that cannot be opened fails the next
  // step on it.
  testedBelow(openRecords(run, data.file, fullName, data.recordSize));
  const std::uint16_t error = takeError(run);
  if (error == 0) {
    data.failure.clear();
  } else {
    run.openMode = data.savedOpenMode;
  }
  return error;
}

// What the run does with its data file, as the warning about other spellings says it.
const char* useOf(std::uint8_t mode) {
  return (mode & 7) == 0 ? "read" : "updated";
}

// The end of the 103 message when the data file beside the program could not be taken: a file of
// its name in the current directory can be named with --data, and so can any other.
std::string dataOptionHint(Host& host, const std::string& fileName) {
  if (!accepted(host, fileName)) return "; give --data FILE to name the data file";
  std::string inUse;
  if (host.nameInUse(fileName, inUse) != 0) inUse = fileName;
  return "; give --data " + inUse + " to use it";
}

// A step on the closed data file fails with 103; the diagnostic then tells why it is closed.
void explainClosedDataFile(Run& run, DataFile& data) {
  if (run.pendingError == errorNumber::fileNotOpen && !data.file.open && !data.failure.empty()) {
    failStep(run, errorNumber::fileNotOpen, std::string(), 0, data.failure);
  }
}

}  // namespace

std::string directoryOfPath(Host& host, const std::string& path) {
  const char separator = host.pathSeparator();
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] != separator) --end;
  return path.substr(0, end);
}

std::string programDirectory(Host& host) {
  return directoryOfPath(host, host.programPath());
}

std::string findFileInDirectory(Host& host, const std::string& fileName,
                                const std::string& directory) {
  if (accepted(host, fileName)) return fileName;
  if (directory.empty()) return std::string();
  std::string candidate = joinedPath(host, directory, fileName);
  return accepted(host, candidate) ? candidate : std::string();
}

bool openDataFile(Run& run, DataFile& data, const std::string& directory,
                  const std::string& fileName, std::uint8_t mode) {
  Host& host = run.host;
  if (directory.empty()) {
    data.failure = "the data file \"" + fileName +
                   "\" could not be opened: the directory of the program could not be found" +
                   dataOptionHint(host, fileName);
    return false;
  }
  const std::string fullName = directory + fileName;
  // The diagnostics name the file the letter-case rule finds beside the program ("WEPSHOP.DAT").
  std::string inUse;
  if (host.nameInUse(fullName, inUse) != 0) {
    data.failure = openingFailed(directory, fileName) + host.failureText();
    return false;
  }
  const std::string shownName = inUse.substr(directory.size());
  // Only a warning: a directory that cannot be looked at hides no other spelling from the open.
  warnOtherSpellings(run, fullName, directory.size(), useOf(mode));
  const std::string found = findFileInDirectory(host, fileName, directory);
  if (found.empty()) {
    data.failure = openingFailed(directory, shownName) + whyNotFound(host, fullName) +
                   dataOptionHint(host, fileName);
    return false;
  }
  // The file opened must be a file too, even when the search accepted the current directory's.
  PathKind besideProgram = PathKind::missing;
  if (host.pathKind(fullName, besideProgram) != 0) {
    data.failure = openingFailed(directory, shownName) + host.failureText();
    return false;
  }
  if (besideProgram == PathKind::device || besideProgram == PathKind::other) {
    data.failure = openingFailed(directory, shownName) + whyNotFound(host, fullName) +
                   dataOptionHint(host, fileName);
    return false;
  }
  // The search only proves that the file exists; the file opened is always the one beside the
  // program, even when the search took the one in the current directory.
  const std::uint16_t error = openAsDataFile(run, data, fullName, mode);
  if (error == 0) return true;
  data.failure = openingFailed(directory, shownName) + whyNotOpened(host, error, fullName, found);
  // Beside the program there is no file of the name at all, or only one that is no file.
  if (besideProgram != PathKind::regular) data.failure += dataOptionHint(host, fileName);
  return false;
}

bool openNamedDataFile(Run& run, DataFile& data, const std::string& path, std::uint8_t mode) {
  Host& host = run.host;
  // The diagnostics name the file the letter-case rule finds ("game/WEPSHOP.DAT").
  std::string inUse;
  if (host.nameInUse(path, inUse) != 0) {
    data.failure = namedOpeningFailed(path) + host.failureText();
    return false;
  }
  warnOtherSpellings(run, path, 0, useOf(mode));
  PathKind kind = PathKind::missing;
  if (host.pathKind(path, kind) != 0) {
    data.failure = namedOpeningFailed(inUse) + host.failureText();
    return false;
  }
  if (kind != PathKind::regular) {
    data.failure = namedOpeningFailed(inUse) + whyNotTaken(kind);
    return false;
  }
  const std::uint16_t error = openAsDataFile(run, data, path, mode);
  if (error == 0) return true;
  data.failure = namedOpeningFailed(inUse) + whyNotOpened(host, error, path, path);
  return false;
}

void lockDataFile(Run& run, DataFile& data, const std::string& shownName) {
  Host& host = run.host;
  if (!data.file.open) return;
  // Told once the wait has lasted about a second, so that a run that seems to hang says why.
  const std::string waiting = std::string(run.toolName) +
                              ": waiting for another run to finish with " +
                              printableText(shownName) + "\n";
  if (std::uint16_t error = host.lockExclusive(data.file.handle, waiting.c_str())) {
    failStep(run, error, data.file.name, 0, "cannot lock the data file: " + host.failureText());
  }
  (void)checkIo(run, StopSite::shopDataLock);
}

bool seekRecord(Run& run, DataFile& data, std::uint16_t recordNumber) {
  const std::int64_t count = recordCount(run, data.file);
  explainClosedDataFile(run, data);
  if (!checkIo(run, StopSite::shopDataCount)) return false;
  if (count <= recordNumber) return false;
  if (!checkIo(run, seekTo(run, data.file, recordNumber), StopSite::shopDataSeek)) return false;
  return true;
}

void readRecord(Run& run, DataFile& data, ShopRecord& buffer) {
  testedBelow(readNext(run, data.file, &buffer));
  explainClosedDataFile(run, data);
  (void)checkIo(run, StopSite::shopDataRead);
}

bool readRecordAt(Run& run, DataFile& data, ShopRecord& buffer, std::uint16_t recordNumber) {
  if (!seekRecord(run, data, recordNumber)) return false;
  readRecord(run, data, buffer);
  return true;
}

void closeDataFile(Run& run, DataFile& data, const std::string& held) {
  testedBelow(closeRecords(run, data.file));
  explainClosedDataFile(run, data);
  if (run.pendingError != 0 && !held.empty()) run.failureReport.detail += "; " + held;
  (void)checkIo(run, StopSite::shopDataClose);
  run.openMode = data.savedOpenMode;
}
