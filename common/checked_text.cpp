#include "common/checked_text.h"

#include <vector>

#include "common/record_file.h"

namespace {

// Reads handle to its end into bytes; gives 0 or the number of the read that failed.
std::uint16_t readAll(Host& host, HostHandle handle, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    std::uint32_t got = 0;
    if (std::uint16_t error = host.read(handle, buffer, sizeof buffer, got)) return error;
    if (got == 0) return 0;
    bytes.append(buffer, got);
  }
}

}  // namespace

void copyIntoMemory(Host& host, const std::string& name, MemoryHost& memory) {
  std::string inUse;
  if (host.nameInUse(name, inUse) != 0) return;
  PathKind kind = PathKind::missing;
  if (host.pathKind(inUse, kind) != 0 || kind == PathKind::missing) return;
  // What stands there but cannot be read (a directory, a FIFO, a device, a file the user may not
  // read) fails the run's open as on the disk, with the same number and words.
  HostHandle handle = noHostHandle;
  if (std::uint16_t error = host.openText(inUse, handle)) {
    memory.putUnopenable(inUse, error, host.failureText());
    return;
  }
  std::string bytes;
  const std::uint16_t failed = readAll(host, handle, bytes);
  const std::string why = host.failureText();
  host.close(handle);
  // A read that fails is the run's failure too, never the end of a shorter text.
  if (failed != 0) {
    memory.putUnopenable(inUse, failed, why);
    return;
  }
  memory.putFile(inUse, bytes);
  copyOtherSpellings(host, inUse, memory);
}

PathKind mirrorIntoMemory(Host& host, const std::string& name, MemoryHost& memory) {
  std::string inUse;
  if (host.nameInUse(name, inUse) != 0) return PathKind::missing;
  PathKind kind = PathKind::missing;
  if (host.pathKind(inUse, kind) != 0 || kind == PathKind::missing) return PathKind::missing;
  if (kind != PathKind::regular) {
    memory.putEntry(inUse, kind);
    copyOtherSpellings(host, inUse, memory);
    return kind;
  }
  copyIntoMemory(host, inUse, memory);
  if (memory.file(inUse) == nullptr) return PathKind::missing;
  if (host.pathReadOnly(inUse)) memory.markReadOnly(inUse);
  return kind;
}

void copyOtherSpellings(Host& host, const std::string& path, MemoryHost& memory) {
  std::vector<std::string> others;
  if (host.otherSpellings(path, others) != 0) return;
  for (const std::string& other : others) memory.putFile(other, std::string());
}

std::string copyCheckedText(Host& host, const char* given, const char* ownName,
                            MemoryHost& memory) {
  if (given == nullptr) {
    copyIntoMemory(host, ownName, memory);
    // The empty name tells the caller that the tool's own text is meant, whether or not it could
    // be copied.
    return std::string();
  }
  if (std::string(given) == "-") {
    copyStandardInput(host, given, memory);
  } else {
    copyIntoMemory(host, given, memory);
  }
  return given;
}

void copyStandardInput(Host& host, const std::string& name, MemoryHost& memory) {
  std::string bytes;
  if (readAll(host, host.standardInput(), bytes) == 0) memory.putFile(name, bytes);
}

void copySizeIntoMemory(Host& host, const std::string& name, MemoryHost& memory) {
  std::string inUse;
  if (host.nameInUse(name, inUse) != 0) return;
  // What is no regular file is refused as a replacement (copyReplacementChecks).
  PathKind kind = PathKind::missing;
  if (host.pathKind(inUse, kind) != 0 || kind != PathKind::regular) return;
  std::int64_t size = -1;
  // Read as the real run reads it: a file that is there but cannot be read goes into memory as
  // one that every open refuses, so that the check stops as the run does.
  if (std::uint16_t error = host.replacedFileSize(inUse, size)) {
    memory.putUnopenable(inUse, error, host.failureText());
  } else if (size >= 0) {
    memory.putSizedFile(inUse, size);
  } else {
    return;
  }
  copyOtherSpellings(host, inUse, memory);
}

void copyReplacementChecks(Host& host, const std::string& name, MemoryHost& memory) {
  if (std::uint16_t error = host.checkReplacement(name)) {
    memory.refuseReplacement(name, error, host.failureText());
  } else if (std::uint16_t error = host.checkReplace(name)) {
    memory.refuseReplace(name, error, host.failureText());
  }
}
