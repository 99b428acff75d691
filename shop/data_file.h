#pragma once

#include <cstdint>
#include <string>

#include "common/record_file.h"
#include "shop/shop_record.h"

// The shop data file lives beside the program, not in the current directory. This unit finds it
// there, opens it for reading and writing with sharing allowed, and reads records of it; the run
// writes through dataFile itself with seekTo and writeNext.

// The one data file of the process; closed at start.
extern RecordFile dataFile;
// The openMode that openDataFile replaced; it is put back when the file is closed.
extern std::uint8_t savedOpenMode;
// Read and write (access 2), deny none (sharing 4), handle inherited (bit 7 clear).
constexpr std::uint8_t sharedReadWrite = 66;

// Why the last openDataFile gave false, in the user's words; empty after a successful open.
// The first step on the closed dataFile reports it.
extern std::string dataFileFailure;

// The directory part of a program path: everything up to and including the last separator of
// the host, or the empty string when the path holds none.
std::string directoryOfPath(const std::string& path);
// The directory of the running program file, ending with the host's separator; empty when the
// host cannot tell the program's path.
std::string programDirectory();

// The first place at which a regular file fileName exists: fileName itself (in the current
// directory when it is bare), then each entry of directoryList in turn. Entries are separated
// by ";"; the separator is put between an entry and fileName unless the entry ends with it or
// with ":". Gives the empty string when there is none.
std::string findFile(const std::string& fileName, const std::string& directoryList);
// The same search with directory as the one and only entry, never split at ";": fileName itself,
// then directory followed by fileName.
std::string findFileInDirectory(const std::string& fileName, const std::string& directory);

// Opens directory + fileName as dataFile with mode as openMode, after the search has found the
// file. The open's error number is taken, never left pending: on false dataFile is closed,
// openMode is as before and dataFileFailure says why. An empty directory (the program's path is
// unknown) opens nothing.
bool openDataFile(const std::string& directory, const std::string& fileName, std::uint8_t mode);
// Takes the advisory exclusive lock of the open dataFile, waiting for another run that holds
// it; after about a second of waiting, one line on standard error names the file as shownName.
// Stops the tool when the lock fails. Does nothing when dataFile is not open.
void lockDataFile(const std::string& shownName);
// Opens the data file that path names (given with --data) as dataFile with mode as openMode,
// under the rules of openDataFile without its search: the file must exist and be a regular file,
// and the letter-case rule applies to the last part of path.
bool openNamedDataFile(const std::string& path, std::uint8_t mode);
// Positions dataFile at the record when the file holds it whole; false leaves the position.
bool seekRecord(std::uint16_t recordNumber);
// Reads the record at the position into buffer.
void readRecord(ShopRecord& buffer);
// Reads the record when the file holds it; false leaves buffer untouched.
bool readRecordAt(ShopRecord& buffer, std::uint16_t recordNumber);
// Closes dataFile and puts the earlier openMode back.
void closeDataFile();
