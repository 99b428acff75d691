// The host of a page: no file system, no console, no process of its own and no events. A run in
// a page goes on a memory host (memory_host.h) that holds its files, in front of this one, which
// the web core wraps again to keep what the run writes to its standard streams. Every file
// service here finds nothing and creates nothing, so nothing a page does can reach a file.

#include "host/failure_text.h"
#include "host/host.h"

namespace {

// DOS error numbers of the file services.
constexpr std::uint16_t fileNotFound = 2;
constexpr std::uint16_t accessDenied = 5;
constexpr std::uint16_t invalidHandle = 6;

std::uint16_t noFiles(std::uint16_t number) {
  return refuse(number, "No file system in a page");
}

}  // namespace

std::uint16_t Host::openText(const std::string&, HostHandle&) {
  return noFiles(fileNotFound);
}

std::uint16_t Host::openFile(const std::string&, std::uint8_t, HostHandle&) {
  return noFiles(fileNotFound);
}

std::uint16_t Host::createFile(const std::string&, HostHandle&) {
  return noFiles(accessDenied);
}

std::uint16_t Host::read(HostHandle, void*, std::uint32_t, std::uint32_t& got) {
  got = 0;
  return noFiles(invalidHandle);
}

std::uint16_t Host::write(HostHandle, const void*, std::uint32_t, std::uint32_t& written) {
  written = 0;
  return noFiles(invalidHandle);
}

std::uint16_t Host::seek(HostHandle, std::int64_t) {
  return noFiles(invalidHandle);
}

std::uint16_t Host::fileSize(HostHandle, std::int64_t& size) {
  size = 0;
  return noFiles(invalidHandle);
}

std::uint16_t Host::truncate(HostHandle, std::int64_t) {
  return noFiles(invalidHandle);
}

std::uint16_t Host::close(HostHandle) {
  return noFiles(invalidHandle);
}

void Host::makeStandardHandlesSafe() {}

HostHandle Host::standardInput() {
  return noHostHandle;
}

std::uint16_t Host::createReplacement(const std::string& name, HostReplacement& replacement) {
  replacement = HostReplacement{};
  replacement.target = name;
  return noFiles(accessDenied);
}

std::uint16_t Host::checkReplacement(const std::string&) {
  return noFiles(accessDenied);
}

void Host::releaseReplacement(HostReplacement&) {}

std::uint16_t Host::flush(HostHandle) {
  return noFiles(invalidHandle);
}

std::uint16_t Host::replace(HostReplacement&) {
  return noFiles(accessDenied);
}

std::uint16_t Host::remove(const char*) {
  return noFiles(fileNotFound);
}

std::uint16_t Host::keepBackup(const std::string&, const std::string&) {
  return noFiles(fileNotFound);
}

std::uint16_t Host::sameFile(HostHandle, const std::string&, bool& same) {
  same = false;
  return 0;
}

std::uint16_t Host::lockExclusive(HostHandle, const char*) {
  return 0;
}

std::uint16_t Host::pathKind(const std::string&, PathKind& kind) {
  kind = PathKind::missing;
  return 0;
}

std::uint16_t Host::nameInUse(const std::string& path, std::string& name) {
  name = path;
  return 0;
}

std::uint16_t Host::otherSpellings(const std::string&, std::vector<std::string>& others) {
  others.clear();
  return 0;
}

bool Host::pathReadOnly(const std::string&) {
  return false;
}

const char* Host::readOnlyMark() {
  return "it is read-only";
}

void Host::commandLine(int&, char**&) {}

std::string Host::programPath() {
  return std::string();
}

char Host::pathSeparator() {
  return '/';
}

std::string Host::lastPathPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Host::consoleOpen() {}

std::uint16_t Host::consoleWrite(const void*, std::uint32_t) {
  return 0;
}

bool Host::consoleIsStandardError() {
  return false;
}

void Host::setTextEncoding(TextEncoding) {}

// A page keeps a tool's text as its bytes, as a file does.
bool Host::outputIsTerminal() {
  return false;
}

void Host::standardOutput(const void*, std::uint32_t) {}

std::uint16_t Host::outputWrite(const void*, std::uint32_t) {
  return 0;
}

void Host::standardError(const void*, std::uint32_t) {}

void Host::installEventHandlers(const HostEvents&) {}

void Host::setStopCleanup(const char*, const char*) {}

void Host::runStopCleanup() {}

void Host::holdSignals() {}

void Host::releaseSignals() {}
