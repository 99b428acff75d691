#pragma once

// The host layer: everything the tools and the language server ask of the operating system goes
// through one Host object, which a run is given and reaches all its calls through. The calls are
// declared once, here, as pure calls of four interfaces by concern, with their contracts: the
// semantics of the DOS services the data files were designed around, so nothing above this
// header needs to know which host it runs on. The system host (system_host.h) defines them for
// the platform the build is for in the files of host/posix or of host/windows. A test puts a
// HostWrapper in front of the system host to change one call; the memory host (memory_host.h)
// defines every call itself and passes on only what is no file.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/host_services.h"

using HostHandle = std::intptr_t;
constexpr HostHandle noHostHandle = -1;

// other: a FIFO, a socket or anything else that is neither a file nor a directory.
enum class PathKind : std::uint8_t { missing, regular, directory, device, other };

// A rebuilt file on its way into the place of the old one (Host::createReplacement, replace).
struct HostReplacement {
  std::string target;                // the file rebuilt: the name given, its links followed
  std::string created;               // the new file that takes the records meanwhile
  HostHandle handle = noHostHandle;  // created, open for reading and writing
  // The records are copied over target in place instead of the new file taking its place.
  bool inPlace = false;
  // The host's hold on the new file while it exists (another run leaves it alone), kept until
  // the process ends or the structure is used for the next replacement.
  HostHandle keeper = noHostHandle;
  // target itself when it exists, held open from createReplacement on: the records of a copy
  // in place go into the very file that was chosen, and the rebuild lock (lockExclusive) is
  // taken on it, whatever name or link reaches the file. noHostHandle where the host keeps no
  // such handle.
  HostHandle original = noHostHandle;
  // After a failed copy in place: true when target holds its old bytes again; otherwise they
  // are kept in backup.
  bool restored = false;
  // After a failed replace: true when target holds the new records all the same (what failed
  // came after them, such as the flush of the directory).
  bool placed = false;
  std::string backup;
  // The old file that a run which could not finish left aside beside target (its name in
  // leftOver, empty for none): put back as target by createReplacement, target being missing, or
  // removed by replace once the new records are in target.
  std::string leftOver;
  bool leftOverPutBack = false;
  // Put back over target, which that run had begun to rewrite in place (target being there).
  bool leftOverOverRewrite = false;
  // The copies of old records that such runs left beside target and createReplacement removed
  // as stale, one name a line (where the host removes them there; empty for none).
  std::string leftOldRemoved;
  // The new files that runs which could not finish left beside target and createReplacement
  // removed, one name a line (where the host names them; empty for none).
  std::string leftNew;
  // Set by the caller before createReplacement, and kept by it: the line to write on standard
  // error once a run has waited about a second for another that is replacing the same file
  // (where the host makes the runs take turns there).
  std::string waitingLine;
};

// How the bytes that a tool shows are characters: single bytes of code page 437, or UTF-8.
enum class TextEncoding : std::uint8_t { codePage437, utf8 };

// What the host does on its events for the whole run, made by the tool before the run starts.
// The host copies the texts into storage of its own that outlasts every step of the process's
// end, so the caller need not keep them.
struct HostEvents {
  const char* toolName;  // the tool's name, which the line of a stop begins with
  bool echoBreak;        // a user break shows "^C" and a line end on the console
  // What a divide fault writes to standard output and to standard error before the run ends
  // with divideFaultStatus.
  const char* divideFaultOutput;
  std::uint32_t divideFaultOutputLength;
  const char* divideFaultError;
  std::uint32_t divideFaultErrorLength;
  int divideFaultStatus;
  // Standard output carries the tool's text: a reader of it that has gone ends the run at once,
  // silently, after the stop cleanup (on POSIX by the default action of SIGPIPE, on Windows with
  // readerGoneStatus), instead of failing the write.
  bool endOnReaderGone;
};

// How a run ends on Windows when the reader of its text has gone: the status a POSIX shell shows
// for a program that SIGPIPE ended.
constexpr int readerGoneStatus = 141;

// The files: opening, reading and writing them, their names and kinds, locks.
class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // File services. Each gives 0 on success or the DOS error number of the failure; the host's
  // own words for the most recent failure are in failureText().
  //
  // The tools' fixed file names are found as written first; where no entry of that name exists,
  // the one directory entry that matches it without regard to letter case is used. A read-only
  // file (the owner write bit clear, the read-only attribute set) is never written: opening it
  // for writing or creating over it fails with 5.
  // Opens a source text for reading. Only a regular file is taken: a directory, FIFO, device or
  // socket is refused with 5 before anything is read, and the open never waits (a FIFO without a
  // writer does not hold the tool).
  virtual std::uint16_t openText(const std::string& name, HostHandle& handle) = 0;
  // accessAndSharing has the bits of the DOS open call: 0-2 the access (0 read, 1 write, 2 read
  // and write), 4-6 the sharing (0 compatibility, 1 deny all, 2 deny write, 3 deny read, 4 deny
  // none).
  virtual std::uint16_t openFile(const std::string& name, std::uint8_t accessAndSharing,
                                 HostHandle& handle) = 0;
  // Creates name, or empties it when it exists, open for reading and writing.
  virtual std::uint16_t createFile(const std::string& name, HostHandle& handle) = 0;
  // Reads up to count bytes at the file position; got may be less only at the end of the file.
  // From a pipe or a terminal (standard input), what has arrived: at least one byte, waiting for
  // it, until the input ends (got 0).
  virtual std::uint16_t read(HostHandle handle, void* buffer, std::uint32_t count,
                             std::uint32_t& got) = 0;
  // One write at the file position; written below count is a short write (101), not retried.
  virtual std::uint16_t write(HostHandle handle, const void* buffer, std::uint32_t count,
                              std::uint32_t& written) = 0;
  virtual std::uint16_t seek(HostHandle handle, std::int64_t offset) = 0;
  virtual std::uint16_t fileSize(HostHandle handle, std::int64_t& size) = 0;
  // Cuts the file to size bytes (or lengthens it with zeros); the position does not move.
  virtual std::uint16_t truncate(HostHandle handle, std::int64_t size) = 0;
  virtual std::uint16_t close(HostHandle handle) = 0;

  // Flushes what was written through handle to stable storage.
  virtual std::uint16_t flush(HostHandle handle) = 0;
  // Removes the directory entry path. Safe to call from a stop handler (no allocation).
  virtual std::uint16_t remove(const char* path) = 0;
  // True in same when path (its links followed) is the file open through handle. A missing
  // path is no error and not the same file.
  virtual std::uint16_t sameFile(HostHandle handle, const std::string& path, bool& same) = 0;
  // Takes the exclusive lock of the open file, waiting while another process holds it. The
  // lock keeps out only another taker of the lock, never a reader or writer of the file, and
  // goes with the close of the handle or the end of the process. Once the wait has lasted about
  // a second, waitingLine (unless null) is written to standard error, once. Every stop ends the
  // wait as it ends any other step.
  virtual std::uint16_t lockExclusive(HostHandle handle, const char* waitingLine) = 0;

  // What kind of file path names, with the letter-case rule above; a missing path is no error.
  virtual std::uint16_t pathKind(const std::string& path, PathKind& kind) = 0;
  // The name the letter-case rule above finds for path ("NPC.DAT" for "npc.dat"), with its
  // directory part as given; path itself when an entry of that name exists or none matches. A
  // failed look at the directory, or several matching names, gives its number (name is then
  // path).
  virtual std::uint16_t nameInUse(const std::string& path, std::string& name) = 0;
  // The other spellings of path's last part beside it: the names of its directory that match
  // that part without regard to letter case, when one entry has exactly that name, each with
  // path's directory part as given and in the order of their bytes; empty when there is no
  // other or no exact one. A failed look at the directory gives its number.
  virtual std::uint16_t otherSpellings(const std::string& path,
                                       std::vector<std::string>& others) = 0;
  // True when path names an existing file that is read-only.
  virtual bool pathReadOnly(const std::string& path) = 0;
  // What makes a file read-only on this host, in the user's words ("its owner write bit is
  // clear").
  virtual const char* readOnlyMark() = 0;
  // The host's words for the most recent failed file service ("No such file or directory").
  virtual const std::string& failureText() = 0;

  // The character between the directories of a path.
  virtual char pathSeparator() = 0;
  // The last part of path, the name of the file itself ("wepshop.dat" for
  // "game/wepshop.dat"); path itself when it has no directory part.
  virtual std::string lastPathPart(const std::string& path) = 0;
};

// The replacement of a rebuilt file: the new file beside it and its taking the old one's place.
class HostReplacements {
 public:
  virtual ~HostReplacements() = default;

  // The file that a rebuilt file will replace, and the new file that takes the records
  // meanwhile. name is resolved by the letter-case rule and its symbolic links are followed, so
  // target is the file itself (a link stays a link; its target is replaced). A target that
  // exists must be a regular file the tool may write (5, with the reason in failureText(),
  // otherwise). The new file is created exclusively under a hidden name of its own, never a
  // name the tools look for, open for reading and writing. The new files that earlier runs left
  // behind and no running tool holds are removed first.
  //
  // Where the new file can become the same file as target (same owner, group, permissions,
  // access control list and extended attributes), it is made in target's directory and replace
  // puts it in target's place. Where it cannot (target has other links, the directory may not
  // be written, or something of target's cannot be given to the new file), inPlace is set:
  // replace then copies the records over target, which stays the same file.
  //
  // replacement is filled anew; when it was used for a replacement before, the host first lets
  // go of what it held for that one.
  virtual std::uint16_t createReplacement(const std::string& name,
                                          HostReplacement& replacement) = 0;
  // Makes the checks of createReplacement for name without creating, changing or locking
  // anything (a check run): the file rebuilt must be a regular file the tool may write, and a
  // new file must be possible beside it or, for a copy in place, in the temporary directory.
  // 0, or the number and failureText() createReplacement would give.
  virtual std::uint16_t checkReplacement(const std::string& name) = 0;
  // Makes the check of replace for name without changing anything (a check run): whether a new
  // file could take the place of the file there now (on Windows, another program that holds it
  // open without sharing reading and deletion keeps it out). 0, or the number and failureText()
  // replace would give.
  virtual std::uint16_t checkReplace(const std::string& name) = 0;
  // Lets go of what the host holds for replacement (its hold on the new file, target held open),
  // as the next createReplacement with it would: the run that made it is over.
  virtual void releaseReplacement(HostReplacement& replacement) = 0;
  // Puts the records of the closed new file in target: by renaming it in one step (target names
  // the whole old file or the whole new one, never anything between), or, in place, by copying
  // them over target after a copy of target's own bytes was made; a failure of that copy puts
  // the old bytes back (restored tells whether that worked). A rename the file system refuses
  // (a sticky directory, a file mounted on its own, another file system) becomes the copy in
  // place. Where another run replaced target while this one waited for its lock, the copy in
  // place goes to the file that stands there now, under its lock. The directory is flushed to
  // stable storage after either; a failure from then on sets placed.
  virtual std::uint16_t replace(HostReplacement& replacement) = 0;
  // Makes backup a copy of the regular file name (its links followed): its bytes, on stable
  // storage, with its owner, group and permission bits as far as the user may give them (where
  // the owner cannot be given, only the owner may read the copy). An older backup is replaced in
  // one step; a failure leaves it as it was.
  virtual std::uint16_t keepBackup(const std::string& name, const std::string& backup) = 0;
  // The size in bytes of the file that a replacement of name would take the place of, found as
  // createReplacement finds it; -1 when there is none. The file is opened for reading as
  // another reader of it would be: one that cannot be read (a device, a file without read
  // rights, on Windows one another program holds open without sharing reading) gives its
  // number, and a file that another program holds open gives 5, as its replacement does.
  virtual std::uint16_t replacedFileSize(const std::string& name, std::int64_t& size) = 0;
};

// The standard handles, the console and the text a tool writes to standard output.
class HostStreams {
 public:
  virtual ~HostStreams() = default;

  // Opens the standard handles that are closed on the null device, so that no file the tool
  // opens later takes their place and receives messages meant for the user. Called first of
  // all.
  virtual void makeStandardHandlesSafe() = 0;
  // Standard input, for read; never closed by the tools.
  virtual HostHandle standardInput() = 0;

  // The console: the terminal or console window of the process when it has one, else standard
  // error. Never standard output, so a redirection of standard output does not take the table.
  virtual void consoleOpen() = 0;
  virtual std::uint16_t consoleWrite(const void* bytes, std::uint32_t count) = 0;
  // True when the console is standard error, taken for want of a terminal or console.
  virtual bool consoleIsStandardError() = 0;

  // What the bytes of the table (consoleWrite) and of a tool's text (outputWrite) are, for a
  // console that shows characters rather than bytes: code page 437 until told otherwise, or
  // UTF-8. Messages (standardOutput, standardError) are UTF-8 there, a byte that is no part of
  // UTF-8 a character of code page 437. A Windows console window gets those characters whatever
  // its code page; a POSIX terminal gets them in UTF-8 (the table and the messages), so that no
  // byte 80h-9Fh reaches it raw. A file or a pipe gets the bytes as they are.
  virtual void setTextEncoding(TextEncoding encoding) = 0;
  // True when standard output is a terminal that is given bytes, not characters (POSIX): the
  // tool's text (outputWrite) goes there as it is, so the tool makes a copy for the terminal
  // (control characters escaped, code page 437 as UTF-8). False for a file or a pipe, and for a
  // Windows console window, which the host gives the text's characters.
  virtual bool outputIsTerminal() = 0;

  // Standard output and standard error, written at once and byte for byte (nothing is held
  // back, no line end is translated).
  virtual void standardOutput(const void* bytes, std::uint32_t count) = 0;
  // Standard output for a text the tool produces: all of bytes, or the DOS error number of the
  // failure (a full disk gives 101, a pipe whose reader has gone 162).
  virtual std::uint16_t outputWrite(const void* bytes, std::uint32_t count) = 0;
  virtual void standardError(const void* bytes, std::uint32_t count) = 0;
};

// The process: its arguments and program file, its events and stops, its end, and the DOS
// services and heap of the start-up probe.
class HostProcess {
 public:
  virtual ~HostProcess() = default;

  // The arguments of the program as the tools read them, in UTF-8: on POSIX as main got them,
  // on Windows from the wide-character command line (main's are in the system code page).
  // Replaces argc and argv; what they point to stays until the process ends.
  virtual void commandLine(int& argc, char**& argv) = 0;
  // The full path of the running program file.
  virtual std::string programPath() = 0;

  // Events of the host for the whole run: a user break ends the tool with 255 and no fatal
  // message; a divide fault ends it as events says; a device fault never asks the user but
  // fails the step; an oversize write, and a write to a pipe whose reader has gone, fail as
  // writes instead of killing the tool (unless events.endOnReaderGone).
  //
  // Every other way the system stops a process (on POSIX the hangup, quit, terminate, the two
  // user signals and the alarm; on Windows the closing of the console, a log-off and a
  // shut-down) is a clean stop: the host call in progress completes, the stop cleanup runs, a
  // line on standard error tells what stopped the run and what the stop note says of the
  // files, and the process ends as that stop ends it by default, so its parent sees what
  // stopped it. A user break and a divide fault run the stop cleanup too. A break or stop that
  // the process was started to ignore (nohup, a shell's background job) stays ignored.
  virtual void installEventHandlers(const HostEvents& events) = 0;

  // The cleanup of a run that ends early (fatal stop, user break or stop): the removal of the
  // file removal names (a new file that must not outlive the run), and what the stop line says
  // of the files ("npc.dat was left as it was"). Either may be null. Both are copied at once
  // into storage of the host's own, which a stop reads even inside a signal handler and during
  // the steps of the process's end, so the caller need not keep them; a very long note is cut,
  // a removal too long for that storage is not made. The cleanup runs at most once.
  virtual void setStopCleanup(const char* removal, const char* stopNote) = 0;
  // Runs the stop cleanup, if one is set and has not run yet.
  virtual void runStopCleanup() = 0;
  // Holds back every stop until releaseSignals, so that the steps in between all happen or,
  // when a stop came before them, none does. A stop that came meanwhile takes effect at the
  // release.
  virtual void holdSignals() = 0;
  virtual void releaseSignals() = 0;

  // Ends the process with status.
  [[noreturn]] virtual void exit(int status) = 0;

  // Calls one platform service of the start-up probe and gives its answer registers. The
  // services have no failure: an unknown service number answers with the registers it was
  // given.
  virtual ServiceRegisters platformService(std::uint8_t service, ServiceRegisters in) = 0;
  // Reserves size bytes from the heap, not cleared, kept until the process ends. Gives null
  // when the heap cannot supply them.
  virtual void* reserveBlock(std::uint16_t size) = 0;
};

// Everything the tools and the language server ask of the operating system, by concern. Host
// declares no call of its own and holds no behaviour: the system host (host/system_host.h) defines
// every call for the platform the build is for, and every other host (HostWrapper, MemoryHost)
// defines them all itself, so none reaches the disk by a call it forgot.
class Host : public HostFiles, public HostReplacements, public HostStreams, public HostProcess {};

// Forwards every call to the host behind it; a test derives from it and overrides the calls it
// wants to change.
class HostWrapper : public Host {
 public:
  explicit HostWrapper(Host& inner) : inner_(inner) {}
  // A wrapper is never copied: HostWrapper(otherWrapper) would otherwise copy otherWrapper's
  // own inner host instead of wrapping otherWrapper (a memory host given as itself would be
  // passed over, its calls going to the host behind it).
  HostWrapper(const HostWrapper&) = delete;
  HostWrapper& operator=(const HostWrapper&) = delete;

  std::uint16_t openText(const std::string& name, HostHandle& handle) override {
    return inner_.openText(name, handle);
  }
  std::uint16_t openFile(const std::string& name, std::uint8_t accessAndSharing,
                         HostHandle& handle) override {
    return inner_.openFile(name, accessAndSharing, handle);
  }
  std::uint16_t createFile(const std::string& name, HostHandle& handle) override {
    return inner_.createFile(name, handle);
  }
  std::uint16_t read(HostHandle handle, void* buffer, std::uint32_t count,
                     std::uint32_t& got) override {
    return inner_.read(handle, buffer, count, got);
  }
  std::uint16_t write(HostHandle handle, const void* buffer, std::uint32_t count,
                      std::uint32_t& written) override {
    return inner_.write(handle, buffer, count, written);
  }
  std::uint16_t seek(HostHandle handle, std::int64_t offset) override {
    return inner_.seek(handle, offset);
  }
  std::uint16_t fileSize(HostHandle handle, std::int64_t& size) override {
    return inner_.fileSize(handle, size);
  }
  std::uint16_t truncate(HostHandle handle, std::int64_t size) override {
    return inner_.truncate(handle, size);
  }
  std::uint16_t close(HostHandle handle) override { return inner_.close(handle); }
  void makeStandardHandlesSafe() override { inner_.makeStandardHandlesSafe(); }
  HostHandle standardInput() override { return inner_.standardInput(); }
  std::uint16_t createReplacement(const std::string& name, HostReplacement& replacement) override {
    return inner_.createReplacement(name, replacement);
  }
  std::uint16_t checkReplacement(const std::string& name) override {
    return inner_.checkReplacement(name);
  }
  std::uint16_t checkReplace(const std::string& name) override { return inner_.checkReplace(name); }
  void releaseReplacement(HostReplacement& replacement) override {
    inner_.releaseReplacement(replacement);
  }
  std::uint16_t flush(HostHandle handle) override { return inner_.flush(handle); }
  std::uint16_t replace(HostReplacement& replacement) override {
    return inner_.replace(replacement);
  }
  std::uint16_t replacedFileSize(const std::string& name, std::int64_t& size) override {
    return inner_.replacedFileSize(name, size);
  }
  std::uint16_t remove(const char* path) override { return inner_.remove(path); }
  std::uint16_t keepBackup(const std::string& name, const std::string& backup) override {
    return inner_.keepBackup(name, backup);
  }
  std::uint16_t sameFile(HostHandle handle, const std::string& path, bool& same) override {
    return inner_.sameFile(handle, path, same);
  }
  std::uint16_t lockExclusive(HostHandle handle, const char* waitingLine) override {
    return inner_.lockExclusive(handle, waitingLine);
  }
  std::uint16_t pathKind(const std::string& path, PathKind& kind) override {
    return inner_.pathKind(path, kind);
  }
  std::uint16_t nameInUse(const std::string& path, std::string& name) override {
    return inner_.nameInUse(path, name);
  }
  std::uint16_t otherSpellings(const std::string& path, std::vector<std::string>& others) override {
    return inner_.otherSpellings(path, others);
  }
  bool pathReadOnly(const std::string& path) override { return inner_.pathReadOnly(path); }
  const char* readOnlyMark() override { return inner_.readOnlyMark(); }
  const std::string& failureText() override { return inner_.failureText(); }
  void commandLine(int& argc, char**& argv) override { inner_.commandLine(argc, argv); }
  std::string programPath() override { return inner_.programPath(); }
  char pathSeparator() override { return inner_.pathSeparator(); }
  std::string lastPathPart(const std::string& path) override { return inner_.lastPathPart(path); }
  void consoleOpen() override { inner_.consoleOpen(); }
  std::uint16_t consoleWrite(const void* bytes, std::uint32_t count) override {
    return inner_.consoleWrite(bytes, count);
  }
  bool consoleIsStandardError() override { return inner_.consoleIsStandardError(); }
  void setTextEncoding(TextEncoding encoding) override { inner_.setTextEncoding(encoding); }
  bool outputIsTerminal() override { return inner_.outputIsTerminal(); }
  void standardOutput(const void* bytes, std::uint32_t count) override {
    inner_.standardOutput(bytes, count);
  }
  std::uint16_t outputWrite(const void* bytes, std::uint32_t count) override {
    return inner_.outputWrite(bytes, count);
  }
  void standardError(const void* bytes, std::uint32_t count) override {
    inner_.standardError(bytes, count);
  }
  void installEventHandlers(const HostEvents& events) override {
    inner_.installEventHandlers(events);
  }
  void setStopCleanup(const char* removal, const char* stopNote) override {
    inner_.setStopCleanup(removal, stopNote);
  }
  void runStopCleanup() override { inner_.runStopCleanup(); }
  void holdSignals() override { inner_.holdSignals(); }
  void releaseSignals() override { inner_.releaseSignals(); }
  [[noreturn]] void exit(int status) override {
    inner_.exit(status);
    std::abort();  // an exit that came back
  }
  ServiceRegisters platformService(std::uint8_t service, ServiceRegisters in) override {
    return inner_.platformService(service, in);
  }
  void* reserveBlock(std::uint16_t size) override { return inner_.reserveBlock(size); }

 protected:
  Host& inner() { return inner_; }

 private:
  Host& inner_;
};

// The host of the platform the program was built for: a SystemHost (system_host.h), whose calls
// host/posix, host/windows or host/web define.
Host& systemHost();
