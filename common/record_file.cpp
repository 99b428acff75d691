#include "common/record_file.h"

#include "common/error_number.h"
#include "common/failure_path.h"

std::uint8_t openMode = defaultOpenMode;

namespace {

// What the record being written replaces, kept until the write has succeeded.
unsigned char replacedBytes[65535];

void fail(RecordFile& file, std::uint16_t number, const char* doing) {
  failStep(number, file.name, 0, std::string(doing) + ": " + hostFailureText());
}

bool isOpen(RecordFile& file) {
  if (file.open) return true;
  failStep(errorNumber::fileNotOpen, file.name, 0, "the file is not open");
  return false;
}

void closeIfOpen(RecordFile& file) {
  if (file.open) {
    hostClose(file.handle);
    file.open = false;
  }
}

}  // namespace

void openRecords(RecordFile& file, const std::string& name, std::uint16_t recordSize) {
  closeIfOpen(file);
  file.recordSize = recordSize;
  if (std::uint16_t error = hostNameInUse(name, file.name)) {
    fail(file, error, "cannot open the file");
    return;
  }
  HostHandle handle = noHostHandle;
  if (std::uint16_t error = hostOpenFile(name, openMode, handle)) {
    fail(file, error, "cannot open the file");
    return;
  }
  file.handle = handle;
  file.position = 0;
  file.sizeKnown = false;
  file.open = true;
}

std::int64_t wholeRecordsIn(const std::string& name, std::uint16_t recordSize) {
  HostHandle handle = noHostHandle;
  if (hostOpenFile(name, readSharedMode, handle) != 0) return 0;
  std::int64_t size = 0;
  if (hostFileSize(handle, size) != 0) size = 0;
  hostClose(handle);
  return recordSize == 0 ? 0 : size / recordSize;
}

void createRecords(RecordFile& file, const std::string& name, std::uint16_t recordSize) {
  closeIfOpen(file);
  file.recordSize = recordSize;
  if (std::uint16_t error = hostNameInUse(name, file.name)) {
    fail(file, error, "cannot create the file");
    return;
  }
  HostHandle handle = noHostHandle;
  if (std::uint16_t error = hostCreateFile(name, handle)) {
    fail(file, error, "cannot create the file");
    return;
  }
  file.handle = handle;
  file.position = 0;
  file.sizeKnown = false;
  file.open = true;
}

std::int64_t recordCount(RecordFile& file) {
  if (!isOpen(file)) return 0;
  std::int64_t size = 0;
  if (std::uint16_t error = hostFileSize(file.handle, size)) {
    fail(file, error, "cannot find the size of the file");
    return 0;
  }
  return size / file.recordSize;
}

std::int64_t byteCount(RecordFile& file) {
  if (!isOpen(file)) return 0;
  std::int64_t size = 0;
  if (std::uint16_t error = hostFileSize(file.handle, size)) {
    fail(file, error, "cannot find the size of the file");
    return 0;
  }
  return size;
}

void seekTo(RecordFile& file, std::int64_t n) {
  if (!isOpen(file)) return;
  const std::int64_t position = n * file.recordSize;
  if (std::uint16_t error = hostSeek(file.handle, position)) {
    fail(file, error, "cannot position in the file");
    return;
  }
  file.position = position;
}

void readNext(RecordFile& file, void* buffer) {
  if (!isOpen(file)) return;
  // A read may give fewer bytes than asked before the end of the file; only the end itself
  // makes the record short.
  unsigned char* into = static_cast<unsigned char*>(buffer);
  std::uint32_t total = 0;
  while (total < file.recordSize) {
    std::uint32_t got = 0;
    if (std::uint16_t error = hostRead(file.handle, into + total, file.recordSize - total, got)) {
      fail(file, error, "cannot read a record");
      return;
    }
    if (got == 0) break;
    total += got;
    file.position += got;
  }
  if (total < file.recordSize) {
    failStep(errorNumber::diskReadError, file.name, 0, "the file ends inside a record");
  }
}

void writeNext(RecordFile& file, const void* buffer) {
  if (!isOpen(file)) return;
  const std::int64_t start = file.position;
  std::int64_t oldSize = file.size;
  if (!file.sizeKnown) {
    if (std::uint16_t error = hostFileSize(file.handle, oldSize)) {
      fail(file, error, "cannot find the size of the file");
      return;
    }
  }
  std::uint32_t replaced = 0;
  if (oldSize > start) {
    std::int64_t behind = oldSize - start;
    std::uint32_t wanted = behind < file.recordSize ? static_cast<std::uint32_t>(behind)
                                                    : std::uint32_t{file.recordSize};
    while (replaced < wanted) {
      std::uint32_t got = 0;
      if (std::uint16_t error =
              hostRead(file.handle, replacedBytes + replaced, wanted - replaced, got)) {
        fail(file, error, "cannot read the record about to be replaced");
        hostSeek(file.handle, start);
        return;
      }
      if (got == 0) break;
      replaced += got;
    }
    if (std::uint16_t error = hostSeek(file.handle, start)) {
      fail(file, error, "cannot position in the file");
      return;
    }
  }

  std::uint32_t written = 0;
  if (std::uint16_t error = hostWrite(file.handle, buffer, file.recordSize, written)) {
    fail(file, error, "cannot write a record");
    // Whether the file was cut back is not known for sure: from here the host is asked.
    file.sizeKnown = false;
    if (written > 0) {
      // Take the part that was written out again.
      hostSeek(file.handle, start);
      std::uint32_t restored = 0;
      hostWrite(file.handle, replacedBytes, written < replaced ? written : replaced, restored);
      if (start + written > oldSize) hostTruncate(file.handle, oldSize);
      hostSeek(file.handle, start);
    }
    return;
  }
  file.position = start + file.recordSize;
  if (file.sizeKnown && file.position > file.size) file.size = file.position;
}

void closeRecords(RecordFile& file) {
  if (!isOpen(file)) return;
  file.open = false;
  if (std::uint16_t error = hostClose(file.handle)) fail(file, error, "cannot close the file");
}
