#pragma once

// The host of the platform the build is for: every call of Host, defined by the files of
// host/posix, of host/windows or, for a page, host/web/page.cpp (one file per concern), with the
// contracts that host.h gives them. Nothing outside host/ names this class; the tools and the
// language server reach it as systemHost().

#include "host/host.h"

class SystemHost final : public Host {
 public:
  // HostFiles
  std::uint16_t openText(const std::string& name, HostHandle& handle) override;
  std::uint16_t openFile(const std::string& name, std::uint8_t accessAndSharing,
                         HostHandle& handle) override;
  std::uint16_t createFile(const std::string& name, HostHandle& handle) override;
  std::uint16_t read(HostHandle handle, void* buffer, std::uint32_t count,
                     std::uint32_t& got) override;
  std::uint16_t write(HostHandle handle, const void* buffer, std::uint32_t count,
                      std::uint32_t& written) override;
  std::uint16_t seek(HostHandle handle, std::int64_t offset) override;
  std::uint16_t fileSize(HostHandle handle, std::int64_t& size) override;
  std::uint16_t truncate(HostHandle handle, std::int64_t size) override;
  std::uint16_t close(HostHandle handle) override;
  std::uint16_t flush(HostHandle handle) override;
  std::uint16_t remove(const char* path) override;
  std::uint16_t sameFile(HostHandle handle, const std::string& path, bool& same) override;
  std::uint16_t lockExclusive(HostHandle handle, const char* waitingLine) override;
  std::uint16_t pathKind(const std::string& path, PathKind& kind) override;
  std::uint16_t nameInUse(const std::string& path, std::string& name) override;
  std::uint16_t otherSpellings(const std::string& path, std::vector<std::string>& others) override;
  bool pathReadOnly(const std::string& path) override;
  const char* readOnlyMark() override;
  const std::string& failureText() override;
  char pathSeparator() override;
  std::string lastPathPart(const std::string& path) override;

  // HostReplacements
  std::uint16_t createReplacement(const std::string& name, HostReplacement& replacement) override;
  std::uint16_t checkReplacement(const std::string& name) override;
  std::uint16_t checkReplace(const std::string& name) override;
  void releaseReplacement(HostReplacement& replacement) override;
  std::uint16_t replace(HostReplacement& replacement) override;
  std::uint16_t keepBackup(const std::string& name, const std::string& backup) override;
  std::uint16_t replacedFileSize(const std::string& name, std::int64_t& size) override;

  // HostStreams
  void makeStandardHandlesSafe() override;
  HostHandle standardInput() override;
  void consoleOpen() override;
  std::uint16_t consoleWrite(const void* bytes, std::uint32_t count) override;
  bool consoleIsStandardError() override;
  void setTextEncoding(TextEncoding encoding) override;
  bool outputIsTerminal() override;
  void standardOutput(const void* bytes, std::uint32_t count) override;
  std::uint16_t outputWrite(const void* bytes, std::uint32_t count) override;
  void standardError(const void* bytes, std::uint32_t count) override;

  // HostProcess
  void commandLine(int& argc, char**& argv) override;
  std::string programPath() override;
  void installEventHandlers(const HostEvents& events) override;
  void setStopCleanup(const char* removal, const char* stopNote) override;
  void runStopCleanup() override;
  void holdSignals() override;
  void releaseSignals() override;
  [[noreturn]] void exit(int status) override;
  ServiceRegisters platformService(std::uint8_t service, ServiceRegisters in) override;
  void* reserveBlock(std::uint16_t size) override;
};
