#pragma once

#include <cstdint>
#include <string>

#include "common/step.h"
#include "host/host.h"

struct Run;

// Access-and-sharing byte passed to the host when an existing record file is opened
// (Run::openMode): bits 0-2 the access (0 read, 1 write, 2 read and write), bits 4-6 the sharing
// (4 deny none).
constexpr std::uint8_t defaultOpenMode = 2;
// Read only, deny none: how the dumpers open a data file, which they never change and which
// another program may have open.
constexpr std::uint8_t readSharedMode = 64;

// A file of fixed-size records. Every record read or written is one host call for exactly one
// record, without buffering, so a record is in the file as soon as writeNext returns.
struct RecordFile {
  std::string name;
  bool open;
  std::uint16_t recordSize;
  HostHandle handle;
  std::int64_t position;  // the host's file position, in bytes
  // The size in bytes of a file that this run created and alone writes, kept by writeNext so
  // that no write needs to ask the host for it; sizeKnown is false for every other file.
  bool sizeKnown;
  std::int64_t size;
};

// The steps on a record file are the run's: a failure is recorded in its pendingError.
// Opens an existing file with the run's openMode as access-and-sharing byte.
Step openRecords(Run& run, RecordFile& file, const std::string& name, std::uint16_t recordSize);
// Creates the file, or empties an existing one, open for reading and writing.
Step createRecords(Run& run, RecordFile& file, const std::string& name, std::uint16_t recordSize);
// Whole records in the file; a partial record at the end does not count. 0 when not open.
std::int64_t recordCount(Run& run, RecordFile& file);
// The size of the file in bytes, a partial record at the end included. 0 when not open.
std::int64_t byteCount(Run& run, RecordFile& file);
// Whole records in the file that a replacement of name would take the place of, looked at
// without changing anything: 0 when there is no such file. A file that is there but cannot be
// read is never taken for an empty one: the failure is recorded in pendingError, naming the
// file, and 0 is given.
std::int64_t wholeRecordsIn(Run& run, const std::string& name, std::uint16_t recordSize);
// Positions at record n; a position at or behind the end of the file is allowed.
Step seekTo(Run& run, RecordFile& file, std::int64_t n);
Step readNext(Run& run, RecordFile& file, void* buffer);
// A write that fails part way leaves the file as it was before it: the bytes it replaced are
// put back and a file it lengthened is cut back, so only whole records are ever in it. The size
// of the file it needs for this is asked of the host unless the file's size is known.
Step writeNext(Run& run, RecordFile& file, const void* buffer);
// The file counts as closed afterwards even when the host reports an error.
Step closeRecords(Run& run, RecordFile& file);

// Stops the run on a failed host call on the file: error number, the file's name, and what was
// being done with the host's words for the failure ("cannot open the file: ...").
void failOnRecords(Run& run, const RecordFile& file, std::uint16_t number, const char* doing);
