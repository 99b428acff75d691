// The host of a page: no file system, no console, no process of its own and no events. A run in
// a page goes on a memory host (memory_host.h) that holds its files, in front of this one, which
// the web core wraps again to keep what the run writes to its standard streams. Every file
// service here finds nothing and creates nothing, so nothing a page does can reach a file.

#include "host/failure_text.h"
#include "host/system_host.h"

namespace {

// DOS error numbers of the file services.
constexpr std::uint16_t fileNotFound = 2;
constexpr std::uint16_t accessDenied = 5;
constexpr std::uint16_t invalidHandle = 6;

std::uint16_t noFiles(std::uint16_t number) {
  return refuse(number, "No file system in a page");
}

}  // namespace

std::uint16_t SystemHost::openText(const std::string&, HostHandle&) {
  return noFiles(fileNotFound);
}

std::uint16_t SystemHost::openFile(const std::string&, std::uint8_t, HostHandle&) {
  return noFiles(fileNotFound);
}

std::uint16_t SystemHost::createFile(const std::string&, HostHandle&) {
  return noFiles(accessDenied);
}

std::uint16_t SystemHost::read(HostHandle, void*, std::uint32_t, std::uint32_t& got) {
  got = 0;
  return noFiles(invalidHandle);
}

std::uint16_t SystemHost::write(HostHandle, const void*, std::uint32_t, std::uint32_t& written) {
  written = 0;
  return noFiles(invalidHandle);
}

std::uint16_t SystemHost::seek(HostHandle, std::int64_t) {
  return noFiles(invalidHandle);
}

std::uint16_t SystemHost::fileSize(HostHandle, std::int64_t& size) {
  size = 0;
  return noFiles(invalidHandle);
}

std::uint16_t SystemHost::truncate(HostHandle, std::int64_t) {
  return noFiles(invalidHandle);
}

std::uint16_t SystemHost::close(HostHandle) {
  return noFiles(invalidHandle);
}

void SystemHost::makeStandardHandlesSafe() {}

HostHandle SystemHost::standardInput() {
  return noHostHandle;
}

std::uint16_t SystemHost::createReplacement(const std::string& name, HostReplacement& replacement) {
  replacement = HostReplacement{};
  replacement.target = name;
  return noFiles(accessDenied);
}

std::uint16_t SystemHost::checkReplacement(const std::string&) {
  return noFiles(accessDenied);
}

std::uint16_t SystemHost::checkReplace(const std::string&) {
  return noFiles(accessDenied);
}

void SystemHost::releaseReplacement(HostReplacement&) {}

std::uint16_t SystemHost::flush(HostHandle) {
  return noFiles(invalidHandle);
}

std::uint16_t SystemHost::replace(HostReplacement&) {
  return noFiles(accessDenied);
}

// Nothing is there to replace.
std::uint16_t SystemHost::replacedFileSize(const std::string&, std::int64_t& size) {
  size = -1;
  return 0;
}

std::uint16_t SystemHost::remove(const char*) {
  return noFiles(fileNotFound);
}

std::uint16_t SystemHost::keepBackup(const std::string&, const std::string&) {
  return noFiles(fileNotFound);
}

std::uint16_t SystemHost::sameFile(HostHandle, const std::string&, bool& same) {
  same = false;
  return 0;
}

std::uint16_t SystemHost::lockExclusive(HostHandle, const char*) {
  return 0;
}

std::uint16_t SystemHost::pathKind(const std::string&, PathKind& kind) {
  kind = PathKind::missing;
  return 0;
}

std::uint16_t SystemHost::nameInUse(const std::string& path, std::string& name) {
  name = path;
  return 0;
}

std::uint16_t SystemHost::otherSpellings(const std::string&, std::vector<std::string>& others) {
  others.clear();
  return 0;
}

bool SystemHost::pathReadOnly(const std::string&) {
  return false;
}

const char* SystemHost::readOnlyMark() {
  return "it is read-only";
}

void SystemHost::commandLine(int&, char**&) {}

std::string SystemHost::programPath() {
  return std::string();
}

char SystemHost::pathSeparator() {
  return '/';
}

std::string SystemHost::lastPathPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SystemHost::consoleOpen() {}

std::uint16_t SystemHost::consoleWrite(const void*, std::uint32_t) {
  return 0;
}

bool SystemHost::consoleIsStandardError() {
  return false;
}

void SystemHost::setTextEncoding(TextEncoding) {}

// A page keeps a tool's text as its bytes, as a file does.
bool SystemHost::outputIsTerminal() {
  return false;
}

void SystemHost::standardOutput(const void*, std::uint32_t) {}

std::uint16_t SystemHost::outputWrite(const void*, std::uint32_t) {
  return 0;
}

void SystemHost::standardError(const void*, std::uint32_t) {}

void SystemHost::installEventHandlers(const HostEvents&) {}

void SystemHost::setStopCleanup(const char*, const char*) {}

void SystemHost::runStopCleanup() {}

void SystemHost::holdSignals() {}

void SystemHost::releaseSignals() {}
