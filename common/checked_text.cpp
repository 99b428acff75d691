#include "common/checked_text.h"

#include <vector>

#include "common/record_file.h"

namespace {

// Reads handle to its end into bytes; false when a read failed.
bool readAll(Host& host, HostHandle handle, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    std::uint32_t got = 0;
    if (host.read(handle, buffer, sizeof buffer, got) != 0) return false;
    if (got == 0) return true;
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
  const bool whole = readAll(host, handle, bytes);
  host.close(handle);
  if (!whole) return;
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
  if (readAll(host, host.standardInput(), bytes)) memory.putFile(name, bytes);
}

void copySizeIntoMemory(Host& host, const std::string& name, MemoryHost& memory) {
  std::string inUse;
  if (host.nameInUse(name, inUse) != 0) return;
  HostHandle handle = noHostHandle;
  if (host.openFile(inUse, readSharedMode, handle) != 0) return;
  std::int64_t size = 0;
  const bool known = host.fileSize(handle, size) == 0;
  host.close(handle);
  if (!known) return;
  memory.putSizedFile(inUse, size);
  copyOtherSpellings(host, inUse, memory);
}

void copyReplacementChecks(Host& host, const std::string& name, MemoryHost& memory) {
  if (std::uint16_t error = host.checkReplacement(name)) {
    memory.refuseReplacement(name, error, host.failureText());
  }
}
