#include "shop/data_file.h"

#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/other_spellings.h"
#include "common/printable_text.h"
#include "host/host.h"

RecordFile dataFile;
std::uint8_t savedOpenMode = 0;
std::string dataFileFailure;

namespace {

// Only a regular file is taken: a directory, a device, a FIFO or a socket of that name is not.
bool accepted(const std::string& candidate) {
  PathKind kind = PathKind::missing;
  return hostPathKind(candidate, kind) == 0 && kind == PathKind::regular;
}

// An entry of a directory list followed by a file name. An empty entry stands for the root
// directory; an entry ending with the separator or with ":" gets no separator of its own.
std::string joinedPath(const std::string& entry, const std::string& fileName) {
  const char separator = hostPathSeparator();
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
std::string whyNotFound(const std::string& fullName) {
  PathKind kind = PathKind::missing;
  if (hostPathKind(fullName, kind) != 0) return hostFailureText();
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
std::string whyNotOpened(std::uint16_t error, const std::string& fullName,
                         const std::string& found) {
  const std::string hostText = hostFailureText();
  PathKind kind = PathKind::missing;
  hostPathKind(fullName, kind);
  if (kind == PathKind::missing && found != fullName) {
    return "it is only in the current directory, and it must lie beside the program";
  }
  if (error == errorNumber::accessDenied && hostPathReadOnly(fullName)) {
    return std::string("the file is read-only (") + hostReadOnlyMark() + ")";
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
std::uint16_t openAsDataFile(const std::string& fullName, std::uint8_t mode) {
  savedOpenMode = openMode;
  openMode = mode;
  openRecords(dataFile, fullName, shopRecordSize);
  const std::uint16_t error = takeError();
  if (error == 0) {
    dataFileFailure.clear();
  } else {
    openMode = savedOpenMode;
  }
  return error;
}

// What the run does with its data file, as the warning about other spellings says it.
const char* useOf(std::uint8_t mode) {
  return (mode & 7) == 0 ? "read" : "updated";
}

// The end of the 103 message when the data file beside the program could not be taken: a file of
// its name in the current directory can be named with --data, and so can any other.
std::string dataOptionHint(const std::string& fileName) {
  if (!accepted(fileName)) return "; give --data FILE to name the data file";
  std::string inUse;
  if (hostNameInUse(fileName, inUse) != 0) inUse = fileName;
  return "; give --data " + inUse + " to use it";
}

// A step on the closed data file fails with 103; the diagnostic then tells why it is closed.
void explainClosedDataFile() {
  if (pendingError == errorNumber::fileNotOpen && !dataFile.open && !dataFileFailure.empty()) {
    failStep(errorNumber::fileNotOpen, std::string(), 0, dataFileFailure);
  }
}

}  // namespace

std::string directoryOfPath(const std::string& path) {
  const char separator = hostPathSeparator();
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] != separator) --end;
  return path.substr(0, end);
}

std::string programDirectory() {
  return directoryOfPath(hostProgramPath());
}

std::string findFile(const std::string& fileName, const std::string& directoryList) {
  if (accepted(fileName)) return fileName;
  std::size_t start = 0;
  while (start < directoryList.size()) {
    std::size_t stop = directoryList.find(';', start);
    if (stop == std::string::npos) stop = directoryList.size();
    std::string candidate = joinedPath(directoryList.substr(start, stop - start), fileName);
    if (accepted(candidate)) return candidate;
    start = stop + 1;
  }
  return std::string();
}

std::string findFileInDirectory(const std::string& fileName, const std::string& directory) {
  if (accepted(fileName)) return fileName;
  if (directory.empty()) return std::string();
  std::string candidate = joinedPath(directory, fileName);
  return accepted(candidate) ? candidate : std::string();
}

bool openDataFile(const std::string& directory, const std::string& fileName, std::uint8_t mode) {
  if (directory.empty()) {
    dataFileFailure = "the data file \"" + fileName +
                      "\" could not be opened: the directory of the program could not be found" +
                      dataOptionHint(fileName);
    return false;
  }
  const std::string fullName = directory + fileName;
  // The diagnostics name the file the letter-case rule finds beside the program ("WEPSHOP.DAT").
  std::string inUse;
  if (hostNameInUse(fullName, inUse) != 0) {
    dataFileFailure = openingFailed(directory, fileName) + hostFailureText();
    return false;
  }
  const std::string shownName = inUse.substr(directory.size());
  // Only a warning: a directory that cannot be looked at hides no other spelling from the open.
  warnOtherSpellings(fullName, directory.size(), useOf(mode));
  const std::string found = findFileInDirectory(fileName, directory);
  if (found.empty()) {
    dataFileFailure =
        openingFailed(directory, shownName) + whyNotFound(fullName) + dataOptionHint(fileName);
    return false;
  }
  // The file opened must be a file too, even when the search accepted the current directory's.
  PathKind besideProgram = PathKind::missing;
  if (hostPathKind(fullName, besideProgram) != 0) {
    dataFileFailure = openingFailed(directory, shownName) + hostFailureText();
    return false;
  }
  if (besideProgram == PathKind::device || besideProgram == PathKind::other) {
    dataFileFailure =
        openingFailed(directory, shownName) + whyNotFound(fullName) + dataOptionHint(fileName);
    return false;
  }
  // The search only proves that the file exists; the file opened is always the one beside the
  // program, even when the search took the one in the current directory.
  const std::uint16_t error = openAsDataFile(fullName, mode);
  if (error == 0) return true;
  dataFileFailure = openingFailed(directory, shownName) + whyNotOpened(error, fullName, found);
  // Beside the program there is no file of the name at all, or only one that is no file.
  if (besideProgram != PathKind::regular) dataFileFailure += dataOptionHint(fileName);
  return false;
}

bool openNamedDataFile(const std::string& path, std::uint8_t mode) {
  // The diagnostics name the file the letter-case rule finds ("game/WEPSHOP.DAT").
  std::string inUse;
  if (hostNameInUse(path, inUse) != 0) {
    dataFileFailure = namedOpeningFailed(path) + hostFailureText();
    return false;
  }
  warnOtherSpellings(path, 0, useOf(mode));
  PathKind kind = PathKind::missing;
  if (hostPathKind(path, kind) != 0) {
    dataFileFailure = namedOpeningFailed(inUse) + hostFailureText();
    return false;
  }
  if (kind != PathKind::regular) {
    dataFileFailure = namedOpeningFailed(inUse) + whyNotTaken(kind);
    return false;
  }
  const std::uint16_t error = openAsDataFile(path, mode);
  if (error == 0) return true;
  dataFileFailure = namedOpeningFailed(inUse) + whyNotOpened(error, path, path);
  return false;
}

void lockDataFile(const std::string& shownName) {
  if (!dataFile.open) return;
  // Told once the wait has lasted about a second, so that a run that seems to hang says why.
  const std::string waiting = std::string(toolName) + ": waiting for another run to finish with " +
                              printableText(shownName) + "\n";
  if (std::uint16_t error = hostLockExclusive(dataFile.handle, waiting.c_str())) {
    failStep(error, dataFile.name, 0, "cannot lock the data file: " + hostFailureText());
  }
  checkIo();
}

bool seekRecord(std::uint16_t recordNumber) {
  const std::int64_t count = recordCount(dataFile);
  explainClosedDataFile();
  checkIo();
  if (count <= recordNumber) return false;
  seekTo(dataFile, recordNumber);
  checkIo();
  return true;
}

void readRecord(ShopRecord& buffer) {
  readNext(dataFile, &buffer);
  explainClosedDataFile();
  checkIo();
}

bool readRecordAt(ShopRecord& buffer, std::uint16_t recordNumber) {
  if (!seekRecord(recordNumber)) return false;
  readRecord(buffer);
  return true;
}

void closeDataFile() {
  closeRecords(dataFile);
  explainClosedDataFile();
  checkIo();
  openMode = savedOpenMode;
}
