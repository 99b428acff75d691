#include "common/checked_text.h"

#include <vector>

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

// Puts name into memory as a file that fails every open with error and the host's words for it.
void putUnreadable(Host& host, const std::string& name, std::uint16_t error, MemoryHost& memory) {
  const std::string why = host.failureText();
  std::string inUse;
  if (host.nameInUse(name, inUse) != 0) inUse = name;
  memory.putUnreadableFile(inUse, error, why);
  copyOtherSpellings(host, inUse, memory);
}

}  // namespace

void copyIntoMemory(Host& host, const std::string& name, MemoryHost& memory) {
  if (std::uint16_t error = copyFileIntoMemory(host, name, memory)) {
    putUnreadable(host, name, error, memory);
  }
}

std::uint16_t copyFileIntoMemory(Host& host, const std::string& name, MemoryHost& memory) {
  std::string inUse;
  if (host.nameInUse(name, inUse) != 0) return 0;
  PathKind kind = PathKind::missing;
  if (host.pathKind(inUse, kind) != 0 || kind == PathKind::missing) return 0;
  // What is not a regular file (a directory, a device, a FIFO) is refused by the open, as in the
  // real run, without waiting.
  HostHandle handle = noHostHandle;
  if (std::uint16_t error = host.openText(inUse, handle)) return error;
  std::string bytes;
  const std::uint16_t error = readAll(host, handle, bytes);
  host.close(handle);
  if (error != 0) return error;
  memory.putFile(inUse, bytes);
  copyOtherSpellings(host, inUse, memory);
  return 0;
}

void copyReplacedIntoMemory(Host& host, const std::string& name, MemoryHost& memory) {
  std::int64_t size = -1;
  std::uint16_t error = host.replacedFileSize(name, size);
  if (error == 0 && size >= 0) error = copyFileIntoMemory(host, name, memory);
  if (error != 0) putUnreadable(host, name, error, memory);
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
  if (readAll(host, host.standardInput(), bytes) == 0) memory.putFile(name, bytes);
}
