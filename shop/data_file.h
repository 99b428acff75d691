#pragma once

#include <cstdint>
#include <string>

#include "common/record_file.h"
#include "shop/shop_record.h"

// The shop data file lives beside the program, not in the current directory. This unit finds it
// there, opens it for reading and writing with sharing allowed, and reads records of it; the run
// writes through its file itself with seekTo and writeNext. Every step is the run's: a failure
// is recorded in its pendingError, and the steps that test it stop the run.

class Host;
struct Run;

// The data file of a run; closed at start.
struct DataFile {
  RecordFile file;
  std::uint16_t recordSize;  // of the shop's records
  // The run's openMode that openDataFile replaced; it is put back when the file is closed.
  std::uint8_t savedOpenMode;
  // Why the last openDataFile gave false, in the user's words; empty after a successful open.
  // The first step on the closed file reports it.
  std::string failure;
};

// Read and write (access 2), deny none (sharing 4), handle inherited (bit 7 clear).
constexpr std::uint8_t sharedReadWrite = 66;

// The directory part of a program path: everything up to and including the last separator of
// the host, or the empty string when the path holds none.
std::string directoryOfPath(Host& host, const std::string& path);
// The directory of the running program file, ending with the host's separator; empty when the
// host cannot tell the program's path.
std::string programDirectory(Host& host);

// The first place at which a regular file fileName exists: fileName itself (in the current
// directory when it is bare), then directory followed by fileName (the host's separator put
// between them unless directory ends with it or with ":"). Gives the empty string when there is
// none.
std::string findFileInDirectory(Host& host, const std::string& fileName,
                                const std::string& directory);

// Opens directory + fileName as data with mode as the run's openMode, after the search has
// found the file. The open's error number is taken, never left pending: on false the file is
// closed, openMode is as before and data.failure says why. An empty directory (the program's
// path is unknown) opens nothing.
bool openDataFile(Run& run, DataFile& data, const std::string& directory,
                  const std::string& fileName, std::uint8_t mode);
// Takes the advisory exclusive lock of the open data file, waiting for another run that holds
// it; after about a second of waiting, one line on standard error names the file as shownName.
// Stops the run when the lock fails. Does nothing when the file is not open.
void lockDataFile(Run& run, DataFile& data, const std::string& shownName);
// Opens the data file that path names (given with --data) with mode as openMode, under the rules
// of openDataFile without its search: the file must exist and be a regular file, and the
// letter-case rule applies to the last part of path.
bool openNamedDataFile(Run& run, DataFile& data, const std::string& path, std::uint8_t mode);
// Positions the file at the record when it holds it whole; false leaves the position (or the
// run has ended).
bool seekRecord(Run& run, DataFile& data, std::uint16_t recordNumber);
// Reads the record at the position into buffer.
void readRecord(Run& run, DataFile& data, ShopRecord& buffer);
// Reads the record when the file holds it; false leaves buffer untouched.
bool readRecordAt(Run& run, DataFile& data, ShopRecord& buffer, std::uint16_t recordNumber);
// Closes the file and puts the earlier openMode back. A failed close tells held, when given,
// as what the file holds ("records 0, 1 and 2 hold the new items").
void closeDataFile(Run& run, DataFile& data, const std::string& held = std::string());
