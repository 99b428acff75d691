#pragma once

// A host whose files are in memory: a run on it reads the texts put into it and keeps what it
// writes, and touches no file of the disk. It has no console (the table goes nowhere), takes no
// lock and waits for nothing. Everything that is not a file (standard output and error, the
// events, the end of the process, the program's path and arguments, the words of a read-only
// file, the DOS services) goes to the host behind it, so a check run in a process of its own
// shows its messages as the real run does.
//
// Every call of Host is defined here: none is inherited, so none reaches the disk unless it is
// one of those passed on by name above. A call it cannot serve fails as a file service of its own
// fails: a handle it did not give (standard input included, which it has none of) is not open
// (6), a name it does not hold is missing (2), and a replacement lets go of nothing but its own.
//
// A name is found as written, else by the letter-case rule (the one file whose name matches it
// without regard to letter case), and the other spellings of a name are the files whose names
// differ from it only in the letter case of their last part; a file is read-only, and a name is a
// directory or another entry that is no file, only when it was put so (markReadOnly, putEntry);
// otherwise a directory exists only as the part of a file's name in front of its last part. The
// stop cleanup of a run is kept here and run by runStopCleanup (a fatal stop), never by a signal
// handler: the host behind gets the note alone, since there is nothing on the disk that a stop
// would have to remove. It holds off no stop (nothing on the disk changes) and keeps the blocks it
// reserves until it goes, so that a process may run check after check.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

class MemoryHost final : public Host {
 public:
  // What becomes of the bytes a run writes: kept, or only measured (the files keep their sizes
  // and read as zeros where they were written), so that a check of a huge text needs no memory
  // for the records it would write.
  enum class Writes : std::uint8_t { kept, measured };

  explicit MemoryHost(Host& inner, Writes writes = Writes::kept)
      : behind_(inner), keepWrites_(writes == Writes::kept) {}
  // Never copied: MemoryHost(otherMemoryHost) would otherwise copy its files instead of standing
  // in front of it.
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  // Puts a file of these bytes in memory under name, in place of one already there.
  void putFile(const std::string& name, const std::string& bytes);
  // Marks the file name read-only: opening it for writing fails with 5, as on the disk.
  void markReadOnly(const std::string& name);
  // Puts an entry under name that is no regular file (a directory, a device or something else),
  // which pathKind tells and which no open takes.
  void putEntry(const std::string& name, PathKind kind);
  // Puts a file of length bytes under name whose bytes are not kept: it reads as zeros, so that
  // a run may look at its size without its bytes taking memory.
  void putSizedFile(const std::string& name, std::int64_t length);
  // Puts a file under name that every open refuses with number and text (what the disk's file
  // gave: a directory, a FIFO, a file the user may not read).
  void putUnopenable(const std::string& name, std::uint16_t number, const std::string& text);
  // Makes createReplacement and checkReplacement of name fail with number and text, as the
  // host's did.
  void refuseReplacement(const std::string& name, std::uint16_t number, const std::string& text);
  // The bytes of the file name, or null when there is none.
  const std::string* file(const std::string& name) const;
  // Removes every file and closes every handle.
  void clear();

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
  std::uint16_t checkReplacement(const std::string& name) override;
  std::uint16_t createReplacement(const std::string& name, HostReplacement& replacement) override;
  // Nothing is held for a replacement here; its handles, whoever gave them, stay as they are.
  void releaseReplacement(HostReplacement&) override {}
  std::uint16_t flush(HostHandle handle) override;
  std::uint16_t replace(HostReplacement& replacement) override;
  std::uint16_t replacedFileSize(const std::string& name, std::int64_t& size) override;
  std::uint16_t remove(const char* path) override;
  std::uint16_t keepBackup(const std::string& name, const std::string& backup) override;
  std::uint16_t sameFile(HostHandle handle, const std::string& path, bool& same) override;
  std::uint16_t lockExclusive(HostHandle handle, const char* waitingLine) override;
  std::uint16_t pathKind(const std::string& path, PathKind& kind) override;
  std::uint16_t nameInUse(const std::string& path, std::string& name) override;
  std::uint16_t otherSpellings(const std::string& path, std::vector<std::string>& others) override;
  bool pathReadOnly(const std::string& path) override;
  const char* readOnlyMark() override { return behind_.readOnlyMark(); }
  const std::string& failureText() override { return failureText_; }
  char pathSeparator() override { return behind_.pathSeparator(); }
  std::string lastPathPart(const std::string& path) override { return behind_.lastPathPart(path); }

  // The standard handles are not the memory host's: it leaves them alone and has no standard
  // input to read (noHostHandle, which read refuses with 6).
  void makeStandardHandlesSafe() override {}
  HostHandle standardInput() override { return noHostHandle; }
  void consoleOpen() override {}
  std::uint16_t consoleWrite(const void* bytes, std::uint32_t count) override;
  bool consoleIsStandardError() override { return false; }
  void setTextEncoding(TextEncoding encoding) override { behind_.setTextEncoding(encoding); }
  bool outputIsTerminal() override { return behind_.outputIsTerminal(); }
  void standardOutput(const void* bytes, std::uint32_t count) override {
    behind_.standardOutput(bytes, count);
  }
  std::uint16_t outputWrite(const void* bytes, std::uint32_t count) override {
    return behind_.outputWrite(bytes, count);
  }
  void standardError(const void* bytes, std::uint32_t count) override {
    behind_.standardError(bytes, count);
  }

  void commandLine(int& argc, char**& argv) override { behind_.commandLine(argc, argv); }
  std::string programPath() override { return behind_.programPath(); }
  void installEventHandlers(const HostEvents& events) override {
    behind_.installEventHandlers(events);
  }
  void setStopCleanup(const char* removal, const char* stopNote) override;
  void runStopCleanup() override;
  // Nothing on the disk changes, so no stop needs holding off.
  void holdSignals() override {}
  void releaseSignals() override {}
  [[noreturn]] void exit(int status) override {
    behind_.exit(status);
    std::abort();  // an exit that came back
  }
  ServiceRegisters platformService(std::uint8_t service, ServiceRegisters in) override {
    return behind_.platformService(service, in);
  }
  // The blocks are the memory host's, given back when it goes.
  void* reserveBlock(std::uint16_t size) override;

 private:
  struct File {
    std::string name;
    std::string bytes;
    std::int64_t length;            // of the file: bytes and, behind them, what was only measured
    std::uint16_t openFailure = 0;  // every open of the file fails with it
    std::string openFailureText;
    bool readOnly = false;
    PathKind kind = PathKind::regular;
  };
  struct Refusal {
    std::string name;
    std::uint16_t number;
    std::string text;
  };
  struct OpenFile {
    std::size_t file;  // index into files_
    std::int64_t position;
    bool writable;
    bool open;
  };

  // The index of the file name in files_ by the letter-case rule, or files_.size() for none.
  std::size_t find(const std::string& name) const;
  // The index of name's file when it can be opened, else the error number of the refusal (the
  // failure noted): none of that name, an open refused on purpose, or not a regular file.
  std::uint16_t findOpenable(const std::string& name, std::size_t& index);
  // Opens the file at index; gives its handle.
  HostHandle openAt(std::size_t index, bool writable);
  // The open file of handle, or null (with the failure noted) for a handle not open.
  OpenFile* openOf(HostHandle handle);
  std::uint16_t fail(std::uint16_t number, const char* text);

  Host& behind_;  // standard output and error, the events, the process
  std::vector<File> files_;
  std::vector<Refusal> refusals_;  // of replacements
  std::vector<OpenFile> open_;
  std::string failureText_;
  bool keepWrites_;
  std::string removal_;  // what the stop cleanup removes
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
};
