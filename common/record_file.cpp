/*
 * Reads and writes files of fixed-size records through the run's host, one whole record at a time.
 * Opening or creating sets up a RecordFile; counting, seeking, reading, writing and closing then
 * refuse one that is not open. The position kept in the RecordFile follows the host's own, and
 * writeNext relies on it to know where its record starts. Failures are recorded in the run, and
 * what stepOf gives carries them to the caller.
 */
#include "common/record_file.h"

#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/run.h"

namespace {

bool isOpen(Run& run, RecordFile& file) {
  if (file.open) return true;
  failStep(run, errorNumber::fileNotOpen, file.name, 0, "the file is not open");
  return false;
}

// The result of the close is dropped here, unlike in closeRecords, so a failed close does not stop
// the new open.
void closeIfOpen(Run& run, RecordFile& file) {
  if (file.open) {
    run.host.close(file.handle);
    file.open = false;
  }
}

// Opens name as file: an existing file with the run's openMode, or, with create, a new or emptied
// one.
Step openOrCreate(Run& run, RecordFile& file, const std::string& name, std::uint16_t recordSize,
                  bool create) {
  const char* const doing = create ? "cannot create the file" : "cannot open the file";
  closeIfOpen(run, file);
  file.recordSize = recordSize;
  // file.name takes the spelling found in the directory and serves the messages; the open below
  // still gets name as the caller wrote it.
  if (std::uint16_t error = run.host.nameInUse(name, file.name)) {
    failOnRecords(run, file, error, doing);
    return stepOf(run);
  }
  HostHandle handle = noHostHandle;
  const std::uint16_t error =
      create ? run.host.createFile(name, handle) : run.host.openFile(name, run.openMode, handle);
  if (error != 0) {
    failOnRecords(run, file, error, doing);
    return stepOf(run);
  }
  // Filled in after the host has succeeded, so a failed open leaves the file marked closed. With
  // sizeKnown false, writeNext asks the host for the size at each write.
  file.handle = handle;
  file.position = 0;
  file.sizeKnown = false;
  file.open = true;
  return stepOf(run);
}

}  // namespace

Step openRecords(Run& run, RecordFile& file, const std::string& name, std::uint16_t recordSize) {
  return openOrCreate(run, file, name, recordSize, false);
}

std::int64_t wholeRecordsIn(Run& run, const std::string& name, std::uint16_t recordSize) {
  std::int64_t size = -1;
  if (std::uint16_t error = run.host.replacedFileSize(name, size)) {
    const std::string why = run.host.failureText();
    std::string shown;
    if (run.host.nameInUse(name, shown) != 0) shown = name;
    failStep(run, error, shown, 0, "cannot read the file to count its records: " + why);
    return 0;
  }
  // size starts at -1, so a negative value left by the call counts as no records; the test for 0
  // keeps the division defined.
  return recordSize == 0 || size < 0 ? 0 : size / recordSize;
}

Step createRecords(Run& run, RecordFile& file, const std::string& name, std::uint16_t recordSize) {
  return openOrCreate(run, file, name, recordSize, true);
}

std::int64_t recordCount(Run& run, RecordFile& file) {
  if (!isOpen(run, file)) return 0;
  std::int64_t size = 0;
  if (std::uint16_t error = run.host.fileSize(file.handle, size)) {
    failOnRecords(run, file, error, "cannot find the size of the file");
    return 0;
  }
  // The division drops a partial record: 5000 bytes of 2186-byte records give 2, and the last 628
  // bytes are not counted.
  return size / file.recordSize;
}

std::int64_t byteCount(Run& run, RecordFile& file) {
  if (!isOpen(run, file)) return 0;
  std::int64_t size = 0;
  if (std::uint16_t error = run.host.fileSize(file.handle, size)) {
    failOnRecords(run, file, error, "cannot find the size of the file");
    return 0;
  }
  return size;
}

Step seekTo(Run& run, RecordFile& file, std::int64_t n) {
  if (!isOpen(run, file)) return stepOf(run);
  // The product is formed in 64 bits: record 3 of 2186 bytes starts at 6558, so records count from
  // 0.
  const std::int64_t position = n * file.recordSize;
  if (std::uint16_t error = run.host.seek(file.handle, position)) {
    failOnRecords(run, file, error, "cannot position in the file");
    return stepOf(run);
  }
  file.position = position;
  return stepOf(run);
}

Step readNext(Run& run, RecordFile& file, void* buffer) {
  if (!isOpen(run, file)) return stepOf(run);
  // A read may give fewer bytes than asked before the end of the file; only the end itself
  // makes the record short.
  unsigned char* into = static_cast<unsigned char*>(buffer);
  std::uint32_t total = 0;
  // Pieces are joined until the record is full: 2000 bytes and then 186 make one of 2186. A read
  // of 0 bytes means the end of the file and leaves the loop.
  while (total < file.recordSize) {
    std::uint32_t got = 0;
    if (std::uint16_t error =
            run.host.read(file.handle, into + total, file.recordSize - total, got)) {
      failOnRecords(run, file, error, "cannot read a record");
      return stepOf(run);
    }
    if (got == 0) break;
    total += got;
    file.position += got;
  }
  // Reading exactly at the end fails here too, with total 0, so the end of the file is not a quiet
  // result.
  if (total < file.recordSize) {
    failStep(run, errorNumber::diskReadError, file.name, 0, "the file ends inside a record");
  }
  return stepOf(run);
}

Step writeNext(Run& run, RecordFile& file, const void* buffer) {
  if (!isOpen(run, file)) return stepOf(run);
  const std::int64_t start = file.position;
  std::int64_t oldSize = file.size;
  if (!file.sizeKnown) {
    if (std::uint16_t error = run.host.fileSize(file.handle, oldSize)) {
      failOnRecords(run, file, error, "cannot find the size of the file");
      return stepOf(run);
    }
  }
  // Saves the old bytes that the record will cover, at most up to the end of the file, so
  // replacedBytes must have room for one record. With 5000 bytes and a start at 4372, 628 bytes
  // are saved; an append saves none.
  std::uint32_t replaced = 0;
  if (oldSize > start) {
    std::int64_t behind = oldSize - start;
    std::uint32_t wanted = behind < file.recordSize ? static_cast<std::uint32_t>(behind)
                                                    : std::uint32_t{file.recordSize};
    while (replaced < wanted) {
      std::uint32_t got = 0;
      if (std::uint16_t error =
              run.host.read(file.handle, run.replacedBytes + replaced, wanted - replaced, got)) {
        failOnRecords(run, file, error, "cannot read the record about to be replaced");
        run.host.seek(file.handle, start);
        return stepOf(run);
      }
      if (got == 0) break;
      replaced += got;
    }
    // Reading the old bytes moved the host's position; without this seek the record would land
    // behind its place.
    if (std::uint16_t error = run.host.seek(file.handle, start)) {
      failOnRecords(run, file, error, "cannot position in the file");
      return stepOf(run);
    }
  }

  std::uint32_t written = 0;
  if (std::uint16_t error = run.host.write(file.handle, buffer, file.recordSize, written)) {
    // Recorded before the undo steps, because their host calls could replace the failure text.
    failOnRecords(run, file, error, "cannot write a record");
    // Whether the file was cut back is not known for sure: from here the host is asked.
    file.sizeKnown = false;
    if (written > 0) {
      // Take the part that was written out again.
      run.host.seek(file.handle, start);
      std::uint32_t restored = 0;
      run.host.write(file.handle, run.replacedBytes, written < replaced ? written : replaced,
                     restored);
      // Had 1000 bytes been written at 4372 in a file of 5000, the 628 saved bytes go back and the
      // file is cut from 5372 to 5000.
      if (start + written > oldSize) run.host.truncate(file.handle, oldSize);
      run.host.seek(file.handle, start);
    }
    return stepOf(run);
  }
  file.position = start + file.recordSize;
  // Writing over an existing record leaves the size alone; it grows when the record ends behind
  // the old end.
  if (file.sizeKnown && file.position > file.size) file.size = file.position;
  return stepOf(run);
}

Step closeRecords(Run& run, RecordFile& file) {
  if (!isOpen(run, file)) return stepOf(run);
  // Cleared before the close, so a failed close is not followed by a second one on the same
  // handle.
  file.open = false;
  if (std::uint16_t error = run.host.close(file.handle))
    failOnRecords(run, file, error, "cannot close the file");
  return stepOf(run);
}

// Call it straight after the failed host call, since failureText speaks of the latest failure.
void failOnRecords(Run& run, const RecordFile& file, std::uint16_t number, const char* doing) {
  failStep(run, number, file.name, 0, std::string(doing) + ": " + run.host.failureText());
}
