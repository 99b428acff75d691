/*
 * Keeps files in a vector of entries and serves the host's file calls from it, so a run can open,
 * rebuild and remove files without touching the disk. Names go through find to an index into
 * files_, openAt ties that index to a handle, and the calls on a handle come back through openOf.
 * Since open handles hold indexes, an entry is never erased singly: remove only blanks it, and
 * only clear empties the vector. An entry's length is held apart from its bytes, so a file can
 * have a size without having contents. Failed steps leave their words in failureText_ and return a
 * DOS error number.
 */
#include "host/memory_host.h"

#include <algorithm>
#include <cstring>

namespace {

// Handles of the memory host start here, far from the standard handles.
constexpr HostHandle firstHandle = 1000;

// Folds A to Z only, whatever the locale; bytes from 80h up compare as they are.
char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

// Matches the exact name only, so a name that differs in case becomes an entry of its own. An
// entry already there keeps its index, kind and read-only mark; its contents are replaced and a
// failure set by putUnopenable is lifted.
void MemoryHost::putFile(const std::string& name, const std::string& bytes) {
  std::size_t index = 0;
  while (index < files_.size() && files_[index].name != name) ++index;
  if (index < files_.size()) {
    files_[index].bytes = bytes;
    files_[index].length = static_cast<std::int64_t>(bytes.size());
    files_[index].openFailure = 0;
  } else {
    files_.push_back(File{name, bytes, static_cast<std::int64_t>(bytes.size()), 0, std::string()});
  }
}

void MemoryHost::markReadOnly(const std::string& name) {
  const std::size_t index = find(name);
  if (index < files_.size()) files_[index].readOnly = true;
}

// The name must not be empty, since find gives files_.size() for an empty name and that is no
// valid index. The same holds for putSizedFile and putUnopenable.
void MemoryHost::putEntry(const std::string& name, PathKind kind) {
  putFile(name, std::string());
  files_[find(name)].kind = kind;
}

// Gives the file a length with no bytes behind it: a large file costs no memory, and read supplies
// zeros for it.
void MemoryHost::putSizedFile(const std::string& name, std::int64_t length) {
  putFile(name, std::string());
  files_[find(name)].length = length;
}

void MemoryHost::putUnopenable(const std::string& name, std::uint16_t number,
                               const std::string& text) {
  putFile(name, std::string());
  File& file = files_[find(name)];
  file.openFailure = number;
  file.openFailureText = text;
}

// Refusals gather until clear, and checkReplacement takes the first that matches, so a second one
// for the same name has no effect.
void MemoryHost::refuseReplacement(const std::string& name, std::uint16_t number,
                                   const std::string& text) {
  refusals_.push_back(Refusal{name, number, text});
}

const std::string* MemoryHost::file(const std::string& name) const {
  const std::size_t index = find(name);
  return index < files_.size() ? &files_[index].bytes : nullptr;
}

// Handles given out before must not be used afterwards: numbering starts again at firstHandle, so
// an old number can come to mean a newly opened file. The reserved blocks stay.
void MemoryHost::clear() {
  files_.clear();
  refusals_.clear();
  open_.clear();
  failureText_.clear();
  removal_.clear();
}

// Gives files_.size() for no match, which callers must test before indexing. An empty name never
// matches, because removed entries have empty names.
std::size_t MemoryHost::find(const std::string& name) const {
  if (name.empty()) return files_.size();
  // An exact name wins over entries that differ only in case, so this pass has to finish before
  // the next begins.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].name == name) return i;
  }
  // The letter-case rule: the one file whose name matches without regard to case.
  std::size_t found = files_.size();
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (sameIgnoringCase(files_[i].name, name)) {
      // A second match makes the name ambiguous, which counts as none: with NPC.DAT and Npc.dat
      // present, npc.dat finds neither.
      if (found != files_.size()) return files_.size();
      found = i;
    }
  }
  return found;
}

// The handle is the place in open_ plus firstHandle, so the third open gives 1002. Closed places
// are not reused, and a stale handle stays invalid until clear.
HostHandle MemoryHost::openAt(std::size_t index, bool writable) {
  open_.push_back(OpenFile{index, 0, writable, true});
  return firstHandle + static_cast<HostHandle>(open_.size() - 1);
}

// Sets the failure words itself, so callers need only return invalidHandle on null. The pointer
// holds only until open_ next grows.
MemoryHost::OpenFile* MemoryHost::openOf(HostHandle handle) {
  const HostHandle at = handle - firstHandle;
  if (at < 0 || static_cast<std::size_t>(at) >= open_.size() ||
      !open_[static_cast<std::size_t>(at)].open) {
    failureText_ = "the handle is not open";
    return nullptr;
  }
  return &open_[static_cast<std::size_t>(at)];
}

std::uint16_t MemoryHost::fail(std::uint16_t number, const char* text) {
  failureText_ = text;
  return number;
}

// The order decides which failure is reported: a missing name first, then the number set by
// putUnopenable, then a kind that is not regular. The index is usable only when the result is 0.
std::uint16_t MemoryHost::findOpenable(const std::string& name, std::size_t& index) {
  index = find(name);
  if (index == files_.size()) return fail(errorNumber::fileNotFound, "No such file or directory");
  if (files_[index].openFailure != 0) {
    failureText_ = files_[index].openFailureText;
    return files_[index].openFailure;
  }
  if (files_[index].kind != PathKind::regular) {
    return fail(errorNumber::accessDenied, "it is not a regular file");
  }
  return 0;
}

std::uint16_t MemoryHost::openText(const std::string& name, HostHandle& handle) {
  handle = noHostHandle;
  std::size_t index = 0;
  if (const std::uint16_t refused = findOpenable(name, index); refused != 0) return refused;
  handle = openAt(index, false);
  return 0;
}

std::uint16_t MemoryHost::openFile(const std::string& name, std::uint8_t accessAndSharing,
                                   HostHandle& handle) {
  handle = noHostHandle;
  // Bits 0 to 2 are the access; the sharing bits are dropped and have no effect here. For example,
  // 42h gives access 2, reading and writing.
  const std::uint8_t access = accessAndSharing & 7;
  if (access > 2) return fail(errorNumber::invalidAccessCode, "invalid access mode");
  std::size_t index = 0;
  if (const std::uint16_t refused = findOpenable(name, index); refused != 0) return refused;
  if (access != 0 && files_[index].readOnly) {
    return fail(errorNumber::accessDenied, "the file is read-only");
  }
  handle = openAt(index, access != 0);
  return 0;
}

std::uint16_t MemoryHost::createFile(const std::string& name, HostHandle& handle) {
  std::size_t index = find(name);
  if (index < files_.size()) {
    // The entry is emptied in place, so handles already open on it now see a file of length 0.
    files_[index].bytes.clear();
    files_[index].length = 0;
  } else {
    files_.push_back(File{name, std::string(), 0, 0, std::string()});
    index = files_.size() - 1;
  }
  handle = openAt(index, true);
  return 0;
}

std::uint16_t MemoryHost::read(HostHandle handle, void* buffer, std::uint32_t count,
                               std::uint32_t& got) {
  got = 0;
  OpenFile* open = openOf(handle);
  if (open == nullptr) return errorNumber::invalidHandle;
  const File& file = files_[open->file];
  if (open->position < file.length) {
    // Taking the minimum in 64 bits keeps the result within count, so the cast loses nothing.
    got = static_cast<std::uint32_t>(std::min<std::int64_t>(count, file.length - open->position));
    // Behind the bytes kept, what was only measured reads as zeros.
    const std::int64_t kept = static_cast<std::int64_t>(file.bytes.size());
    // With 4 bytes kept, a length of 10, position 2 and a count of 20, got is 8: 2 bytes are
    // copied and 6 zeros follow. Past the kept bytes the copy is 0 long, never negative.
    const std::int64_t fromBytes =
        open->position < kept ? std::min<std::int64_t>(got, kept - open->position) : 0;
    if (fromBytes > 0) {
      std::memcpy(buffer, file.bytes.data() + open->position, static_cast<std::size_t>(fromBytes));
    }
    std::memset(static_cast<char*>(buffer) + fromBytes, 0,
                static_cast<std::size_t>(got - fromBytes));
    open->position += got;
  }
  return 0;
}

std::uint16_t MemoryHost::write(HostHandle handle, const void* buffer, std::uint32_t count,
                                std::uint32_t& written) {
  written = 0;
  OpenFile* open = openOf(handle);
  if (open == nullptr) return errorNumber::invalidHandle;
  if (!open->writable) return fail(errorNumber::accessDenied, "the file is open for reading");
  File& file = files_[open->file];
  const std::int64_t end = open->position + count;
  // Without keepWrites_ the data is dropped, and only the length and the position move as if it
  // had been written.
  if (keepWrites_) {
    if (file.bytes.size() < static_cast<std::size_t>(end)) {
      // After a seek past the end, this fills the gap with zeros as well as making room for the
      // new bytes.
      file.bytes.resize(static_cast<std::size_t>(end), '\0');
    }
    std::memcpy(file.bytes.data() + open->position, buffer, count);
  }
  if (file.length < end) file.length = end;
  open->position = end;
  written = count;
  return 0;
}

std::uint16_t MemoryHost::seek(HostHandle handle, std::int64_t offset) {
  OpenFile* open = openOf(handle);
  if (open == nullptr) return errorNumber::invalidHandle;
  if (offset < 0) return fail(errorNumber::seekError, "position before the start of the file");
  // A position past the end is allowed: read then gets 0 bytes, and a write lengthens the file.
  open->position = offset;
  return 0;
}

std::uint16_t MemoryHost::fileSize(HostHandle handle, std::int64_t& size) {
  size = 0;
  OpenFile* open = openOf(handle);
  if (open == nullptr) return errorNumber::invalidHandle;
  size = files_[open->file].length;
  return 0;
}

std::uint16_t MemoryHost::truncate(HostHandle handle, std::int64_t size) {
  OpenFile* open = openOf(handle);
  if (open == nullptr) return errorNumber::invalidHandle;
  if (!open->writable) return fail(errorNumber::accessDenied, "the file is open for reading");
  if (size < 0) return fail(errorNumber::seekError, "size below 0");
  File& file = files_[open->file];
  // Without keepWrites_ the bytes are only ever cut, not lengthened. Cutting matters because bytes
  // left beyond size would show again if the file grew later; a larger size needs only length, as
  // read supplies the zeros.
  if (keepWrites_ || static_cast<std::int64_t>(file.bytes.size()) > size) {
    file.bytes.resize(static_cast<std::size_t>(size), '\0');
  }
  file.length = size;
  return 0;
}

std::uint16_t MemoryHost::close(HostHandle handle) {
  OpenFile* open = openOf(handle);
  if (open == nullptr) return errorNumber::invalidHandle;
  // The place stays in open_ so that other handles keep their numbers; closing the same handle
  // twice gives invalidHandle.
  open->open = false;
  return 0;
}

std::uint16_t MemoryHost::checkReplacement(const std::string& name) {
  for (const Refusal& refusal : refusals_) {
    if (sameIgnoringCase(refusal.name, name)) {
      failureText_ = refusal.text;
      return refusal.number;
    }
  }
  return 0;
}

std::uint16_t MemoryHost::createReplacement(const std::string& name, HostReplacement& replacement) {
  replacement = HostReplacement{};
  // Checked before anything is created, so a refused replacement leaves no new file and its handle
  // stays noHostHandle.
  if (std::uint16_t error = checkReplacement(name)) return error;
  replacement.target = name;
  replacement.created = name + ".new";
  return createFile(replacement.created, replacement.handle);
}

std::uint16_t MemoryHost::flush(HostHandle handle) {
  return openOf(handle) == nullptr ? errorNumber::invalidHandle : 0;
}

std::uint16_t MemoryHost::replace(HostReplacement& replacement) {
  const std::size_t created = find(replacement.created);
  if (created == files_.size()) return fail(errorNumber::fileNotFound, "the new file is gone");
  // Open handles name files by index: the new file's bytes move, its entry stays empty.
  std::string bytes;
  // The bytes are taken out before putFile runs, because putFile may grow files_ and move its
  // entries; the index created stays good.
  bytes.swap(files_[created].bytes);
  const std::int64_t length = files_[created].length;
  putFile(replacement.target, bytes);
  // putFile sets the length from the bytes, which are fewer than the length when writes were not
  // kept, so the real length is put back.
  files_[find(replacement.target)].length = length;
  return remove(replacement.created.c_str());
}

std::uint16_t MemoryHost::replacedFileSize(const std::string& name, std::int64_t& size) {
  // A missing file is no failure: size stays -1 and the result is 0.
  size = -1;
  const std::size_t index = find(name);
  if (index == files_.size()) return 0;
  if (files_[index].openFailure != 0) {
    failureText_ = files_[index].openFailureText;
    return files_[index].openFailure;
  }
  size = files_[index].length;
  return 0;
}

std::uint16_t MemoryHost::remove(const char* path) {
  const std::size_t index = find(path);
  if (index == files_.size()) return fail(errorNumber::fileNotFound, "No such file or directory");
  // The entry keeps its place, nameless, for the handles that still name it by index.
  files_[index].name.clear();
  files_[index].bytes.clear();
  files_[index].length = 0;
  return 0;
}

std::uint16_t MemoryHost::keepBackup(const std::string& name, const std::string& backup) {
  const std::size_t index = find(name);
  if (index == files_.size()) return fail(errorNumber::fileNotFound, "No such file or directory");
  // Copied out rather than referenced, as putFile may move the entries of files_. The length is
  // restored afterwards for the same reason as in replace.
  const std::string bytes = files_[index].bytes;
  const std::int64_t length = files_[index].length;
  putFile(backup, bytes);
  files_[find(backup)].length = length;
  return 0;
}

std::uint16_t MemoryHost::sameFile(HostHandle handle, const std::string& path, bool& same) {
  same = false;
  OpenFile* open = openOf(handle);
  if (open == nullptr) return errorNumber::invalidHandle;
  // The empty path is ruled out because a handle on a removed file names an entry whose name is
  // empty, and the two would compare equal.
  same = !path.empty() && files_[open->file].name == path;
  return 0;
}

// Only checks the handle: no lock is recorded, so it neither waits nor uses the waiting line.
std::uint16_t MemoryHost::lockExclusive(HostHandle handle, const char*) {
  return openOf(handle) == nullptr ? errorNumber::invalidHandle : 0;
}

std::uint16_t MemoryHost::pathKind(const std::string& path, PathKind& kind) {
  const std::size_t index = path.empty() ? files_.size() : find(path);
  kind = index < files_.size() ? files_[index].kind : PathKind::missing;
  return 0;
}

std::uint16_t MemoryHost::nameInUse(const std::string& path, std::string& name) {
  const std::size_t index = find(path);
  name = index < files_.size() ? files_[index].name : path;
  return 0;
}

std::uint16_t MemoryHost::otherSpellings(const std::string& path,
                                         std::vector<std::string>& others) {
  others.clear();
  bool exact = false;
  const std::size_t last = path.find_last_of("/\\");
  // The directory part, separator included, must match byte for byte; only the last part may
  // differ in case. For game/npc.dat it is 5 long, so game/NPC.DAT is taken and GAME/npc.dat is
  // not.
  const std::size_t directory = last == std::string::npos ? 0 : last + 1;
  for (const File& file : files_) {
    if (file.name == path) {
      exact = true;
    } else if (!file.name.empty() && sameIgnoringCase(file.name, path) &&
               file.name.compare(0, directory, path, 0, directory) == 0) {
      others.push_back(file.name);
    }
  }
  // Known only after the whole pass, since the exact entry may come after its other spellings.
  if (!exact) others.clear();
  std::sort(others.begin(), others.end());
  return 0;
}

bool MemoryHost::pathReadOnly(const std::string& path) {
  const std::size_t index = find(path);
  return index < files_.size() && files_[index].readOnly;
}

// Drops the bytes and reports success.
std::uint16_t MemoryHost::consoleWrite(const void*, std::uint32_t) {
  return 0;
}

void MemoryHost::setStopCleanup(const char* removal, const char* stopNote) {
  removal_ = removal != nullptr ? removal : "";
  // The host behind gets the note but no removal: the file to remove lives here, and passing its
  // name on would ask that host to remove a file of its own.
  behind_.setStopCleanup(nullptr, stopNote);
}

void MemoryHost::runStopCleanup() {
  if (!removal_.empty()) remove(removal_.c_str());
  // Cleared so that a second call removes nothing, even if a file of that name has been made
  // since.
  removal_.clear();
  behind_.runStopCleanup();
}

// The block belongs to blocks_ and lasts as long as this host does; callers must not free it.
void* MemoryHost::reserveBlock(std::uint16_t size) {
  blocks_.push_back(std::make_unique<unsigned char[]>(size));
  return blocks_.back().get();
}
