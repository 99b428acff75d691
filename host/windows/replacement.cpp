#include <algorithm>
#include <utility>
#include <vector>

#include "host/failure_text.h"
#include "host/new_file_names.h"
#include "host/system_host.h"
#include "host/windows/host_windows.h"

ReplacementCalls replacementCalls{CreateFileW, ReplaceFileW, MoveFileExW,  DeleteFileW,
                                  ReadFile,    WriteFile,    SetEndOfFile, FlushFileBuffers};

namespace {

std::string directoryPart(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// The file a link (a reparse point) ends at, in the form the file services take.
std::string finalPath(const std::string& path) {
  HANDLE file = CreateFileW(filePath(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED);
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                       FILE_NAME_NORMALIZED);
  }
  CloseHandle(file);
  if (length == 0 || length >= buffer.size()) return path;
  return utf8Of(std::wstring(buffer.data(), length));
}

// Six letters and digits that differ from run to run and from call to call.
std::string freshTag() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return uniqueTag(static_cast<unsigned long long>(now.QuadPart) ^
                   (static_cast<unsigned long long>(GetCurrentProcessId()) << 32));
}

// Windows locks keep every other handle out of the bytes they cover: the lock of a new file is
// taken on one byte far behind its end.
bool lockHeld(HANDLE file) {
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;  // byte 2^62
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

bool deletePending(HANDLE file) {
  FILE_STANDARD_INFO info{};
  return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
         info.DeletePending;
}

constexpr int recentSeconds = 10;

bool writtenBefore(const WIN32_FIND_DATAW& found, int seconds) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER current;
  current.LowPart = now.dwLowDateTime;
  current.HighPart = now.dwHighDateTime;
  ULARGE_INTEGER written;
  written.LowPart = found.ftLastWriteTime.dwLowDateTime;
  written.HighPart = found.ftLastWriteTime.dwHighDateTime;
  return written.QuadPart + static_cast<ULONGLONG>(seconds) * 10000000ull < current.QuadPart;
}

// A run holds the lock of its new file for as long as the file exists, so a new file whose lock
// can be taken was left by a run that ended without removing it. Such files of base in
// directory are removed, each named on a line of its own in removed; every file a running tool
// holds stays. Nothing here stops the run.
void clearLeftNewFiles(const std::string& directory, const std::string& base,
                       std::string& removed) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(filePath(directory + "." + base + ".*.new").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = utf8Of(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !isNewFileOf(name, base)) {
      continue;
    }
    HANDLE file = CreateFileW(filePath(directory + name).c_str(), GENERIC_READ | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    // Under the lock: a run that created the file a moment ago and has not locked it yet finds
    // it marked for removal and takes another name. A file written in the last few seconds
    // stays too: its run lets go of the lock when it closes the file to put it in the place of
    // the old one.
    if (lockHeld(file) && !deletePending(file) && writtenBefore(found, recentSeconds)) {
      FILE_DISPOSITION_INFO remove{};
      remove.DeleteFile = TRUE;
      if (SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove)) {
        removed += (removed.empty() ? "" : "\n") + name;
      }
    }
    CloseHandle(file);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::string lastPart(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The old files of base that runs kept aside under hidden names in directory (ReplaceFileW moves
// the old file there, a copy in place copies it there) and could not put back or remove, because
// they were ended or their system failed them; the newest first.
std::vector<std::string> leftOldFiles(const std::string& directory, const std::string& base) {
  std::vector<std::pair<ULONGLONG, std::string>> found;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(filePath(directory + "." + base + ".*.old").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return {};
  do {
    const std::string name = utf8Of(entry.cFileName);
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !isOldFileOf(name, base)) {
      continue;
    }
    ULARGE_INTEGER written;
    written.LowPart = entry.ftLastWriteTime.dwLowDateTime;
    written.HighPart = entry.ftLastWriteTime.dwHighDateTime;
    found.emplace_back(written.QuadPart, name);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
  std::vector<std::string> names;
  for (const auto& item : found) names.push_back(item.second);
  return names;
}

// Where name is missing and a run left its old file aside, the newest of them goes back as name
// before anything else happens; what was put back is noted in replacement for the run to tell.
void putBackLeftOldFile(const std::string& name, HostReplacement& replacement) {
  const std::string directory = directoryPart(name);
  const std::vector<std::string> left = leftOldFiles(directory, lastPart(name));
  if (left.empty() || exactNameExists(name)) return;
  // On a failure both stay where they are, and the run goes on as with name missing.
  if (replacementCalls.moveFile(filePath(directory + left.front()).c_str(), filePath(name).c_str(),
                                MOVEFILE_WRITE_THROUGH)) {
    replacement.leftOver = left.front();
    replacement.leftOverPutBack = true;
  }
}

// Once the new records are in target, the old files that earlier runs left aside are stale
// copies: they are removed, and the first one removed is noted in replacement. own is the old
// file this run kept aside, which another program may still hold open after its removal.
void removeLeftOldFiles(HostReplacement& replacement, const std::string& own = {}) {
  const std::string directory = directoryPart(replacement.target);
  for (const std::string& name : leftOldFiles(directory, lastPart(replacement.target))) {
    if (name == own) continue;
    if (replacementCalls.deleteFile(filePath(directory + name).c_str()) &&
        (replacement.leftOver.empty() || replacement.leftOverPutBack)) {
      replacement.leftOver = name;
      replacement.leftOverPutBack = false;
    }
  }
}

// A file of more than one link stays the file that all of them name, and where the folder holds
// another spelling of the name (a case-sensitive folder), a rename could land on that one: the
// records are copied over the file instead of a new file taking its place.
bool copiedInPlace(const std::string& target) {
  HANDLE file = CreateFileW(filePath(target).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool linked =
      GetFileInformationByHandle(file, &information) && information.nNumberOfLinks > 1;
  CloseHandle(file);
  if (linked) return true;
  std::vector<std::string> others;
  return systemHost().otherSpellings(target, others) == 0 && !others.empty();
}

// Copies everything of from, from its start, over to from its start, cuts to there and flushes
// it to stable storage; 0 or the error code.
DWORD copyWhole(HANDLE from, HANDLE to) {
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(from, zero, nullptr, FILE_BEGIN) ||
      !SetFilePointerEx(to, zero, nullptr, FILE_BEGIN)) {
    return GetLastError();
  }
  // One piece of the copy at a time: nothing is allocated for it.
  static char copyBuffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!replacementCalls.readFile(from, copyBuffer, sizeof copyBuffer, &got, nullptr)) {
      return GetLastError();
    }
    if (got == 0) break;
    for (DWORD done = 0; done < got;) {
      DWORD n = 0;
      if (!replacementCalls.writeFile(to, copyBuffer + done, got - done, &n, nullptr)) {
        return GetLastError();
      }
      if (n == 0) return ERROR_DISK_FULL;
      done += n;
    }
  }
  if (!replacementCalls.setEndOfFile(to) || !replacementCalls.flushFile(to)) return GetLastError();
  return ERROR_SUCCESS;
}

// The records of the new file copied over target, which stays the same file. A copy of target's
// bytes is made first beside it; should the copy fail, those bytes are put back, and where even
// that fails the copy is kept and named in backup.
std::uint16_t copyInPlace(HostReplacement& replacement) {
  replacement.restored = true;
  HANDLE target = handleOf(replacement.original);
  replacement.original = noHostHandle;
  HANDLE records =
      replacementCalls.createFile(filePath(replacement.created).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (records == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    CloseHandle(target);
    return failedCall(error);
  }
  std::string backupName;
  HANDLE backup = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  const std::string base = lastPart(replacement.target);
  for (int attempt = 0; attempt < 100 && backup == INVALID_HANDLE_VALUE; ++attempt) {
    backupName = directoryPart(replacement.target) + "." + base + "." + freshTag() + ".old";
    backup = replacementCalls.createFile(filePath(backupName).c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (backup == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (backup != INVALID_HANDLE_VALUE) error = copyWhole(target, backup);
  if (error != ERROR_SUCCESS) {
    // target is untouched.
    if (backup != INVALID_HANDLE_VALUE) {
      CloseHandle(backup);
      DeleteFileW(filePath(backupName).c_str());
    }
    CloseHandle(records);
    CloseHandle(target);
    return failedCall(error);
  }
  error = copyWhole(records, target);
  if (error != ERROR_SUCCESS) replacement.restored = copyWhole(backup, target) == ERROR_SUCCESS;
  CloseHandle(records);
  CloseHandle(target);
  CloseHandle(backup);
  if (error == ERROR_SUCCESS || replacement.restored) {
    DeleteFileW(filePath(backupName).c_str());
  } else {
    replacement.backup = backupName;
  }
  if (error != ERROR_SUCCESS) return failedCall(error);
  DeleteFileW(filePath(replacement.created).c_str());
  removeLeftOldFiles(replacement);
  return 0;
}

// Two runs that replace the same file take turns: each holds a mutex named after the file's full
// path from the start of its replacement to the end of the run (the system lets go of it with
// the process, however that ends). Not a lock of the file itself, which ReplaceFileW moves away
// (a run waiting on it would get the lock of the old file), nor of a lock file beside it, which
// would stay in the folder for as long as the run holds it.
HANDLE volatile turnHeld = nullptr;

void letGoOfTurn() {
  HANDLE held = InterlockedExchangePointer(const_cast<HANDLE*>(&turnHeld), nullptr);
  if (held == nullptr) return;
  ReleaseMutex(held);
  CloseHandle(held);
}

// The mutex's name: the full path in lower case (a folder finds a name without regard to case),
// as a 64-bit FNV-1a hash, for the session of the user.
std::wstring turnName(const std::string& target) {
  const std::wstring given = filePath(target);
  DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  std::wstring full(length == 0 ? 0 : length, L'\0');
  if (length != 0) {
    length = GetFullPathNameW(given.c_str(), length, full.data(), nullptr);
    full.resize(length);
  }
  if (full.empty()) full = given;
  if (!full.empty()) CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  unsigned long long hash = 14695981039346656037ull;
  for (wchar_t unit : full) {
    hash ^= static_cast<unsigned long long>(unit);
    hash *= 1099511628211ull;
  }
  wchar_t name[64];
  wsprintfW(name, L"Local\\gamedata-replacement-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
            static_cast<unsigned long>(hash & 0xFFFFFFFFu));
  return name;
}

// Waits for the turn of the replacement of target, telling waitingLine once the wait has lasted
// about a second. A mutex the system cannot give leaves the run without turns.
void takeTurn(const std::string& target, const std::string& waitingLine) {
  if (turnHeld != nullptr) return;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, turnName(target).c_str());
  if (mutex == nullptr) return;
  DWORD waited = WaitForSingleObject(mutex, 1000);
  if (waited == WAIT_TIMEOUT) {
    if (!waitingLine.empty()) {
      systemHost().standardError(waitingLine.data(),
                                 static_cast<std::uint32_t>(waitingLine.size()));
    }
    waited = WaitForSingleObject(mutex, INFINITE);
  }
  // Abandoned: the run before ended without letting go; the turn is this run's all the same.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return;
  }
  turnHeld = mutex;
}

// The attributes a rebuilt file takes over from the one it replaces.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

// The new file is closed before ReplaceFileW takes it; only the file a copy in place goes into is
// held.
void SystemHost::releaseReplacement(HostReplacement& replacement) {
  if (replacement.original != noHostHandle) CloseHandle(handleOf(replacement.original));
  replacement.original = noHostHandle;
  letGoOfTurn();
}

void letGoOfReplacementTurn() {
  letGoOfTurn();
}

namespace {

// The file a replacement of name rebuilds (target, its attributes, or missing) and the checks it
// must pass: a file, not a directory or device, and not read-only.
std::uint16_t examineTarget(const std::string& name, std::string& target, DWORD& attributes,
                            bool& missing) {
  target = name;
  missing = false;
  // By its name first: the system may not say what a device is (a console, a printer).
  if (namesDevice(name)) {
    return refuse(errorNumber::accessDenied, "it is a device, not a regular file");
  }
  attributes = GetFileAttributesW(filePath(target).c_str());
  missing = attributes == INVALID_FILE_ATTRIBUTES;
  if (missing) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return failedCall(error);
    return 0;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    target = finalPath(target);
    attributes = GetFileAttributesW(filePath(target).c_str());
  } else {
    // The exact name wins over another spelling beside it (a case-sensitive folder).
    std::string resolved;
    if (std::uint16_t error = resolveLetterCase(name, resolved)) return error;
    target = resolved;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return refuse(errorNumber::accessDenied, "it is a directory, not a regular file");
  }
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    return refuse(errorNumber::accessDenied, "it is a device, not a regular file");
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return refuse(errorNumber::accessDenied, "the file is read-only");
  }
  return 0;
}

}  // namespace

std::uint16_t SystemHost::checkReplacement(const std::string& name) {
  std::string target;
  DWORD attributes = 0;
  bool missing = false;
  if (std::uint16_t error = examineTarget(name, target, attributes, missing)) return error;
  if (missing || !copiedInPlace(target)) return 0;
  // The file itself, which a copy in place opens for reading and writing in createReplacement.
  HANDLE probe = CreateFileW(filePath(target).c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return failOnFile(GetLastError(), target);
  CloseHandle(probe);
  return 0;
}

// Another program that holds the file open without sharing its deletion, which ReplaceFileW
// takes to move it aside, refuses its replacement: found out by an open with that access, closed
// at once. A file copied in place is opened by createReplacement, which finds it out itself; any
// failure other than one of sharing is left to the replacement.
std::uint16_t SystemHost::checkReplace(const std::string& name) {
  std::string target;
  DWORD attributes = 0;
  bool missing = false;
  if (examineTarget(name, target, attributes, missing) != 0 || missing || copiedInPlace(target)) {
    return 0;
  }
  HANDLE probe = CreateFileW(filePath(target).c_str(), DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) return 0;
    // As replace words the refusal.
    failOnFile(ERROR_SHARING_VIOLATION, target);
    return dosErrorOf(ERROR_ACCESS_DENIED);
  }
  CloseHandle(probe);
  return 0;
}

std::uint16_t SystemHost::createReplacement(const std::string& name, HostReplacement& replacement) {
  releaseReplacement(replacement);
  const std::string waitingLine = replacement.waitingLine;
  replacement = HostReplacement{};
  replacement.waitingLine = waitingLine;
  if (namesDevice(name)) {
    return refuse(errorNumber::accessDenied, "it is a device, not a regular file");
  }
  takeTurn(name, waitingLine);
  putBackLeftOldFile(name, replacement);
  std::string& target = replacement.target;
  DWORD attributes = 0;
  bool missing = false;
  if (std::uint16_t error = examineTarget(name, target, attributes, missing)) return error;
  // A name of its own behind the file's name: no tool takes it for the file.
  const std::size_t separator = target.find_last_of("\\/");
  const std::string base = separator == std::string::npos ? target : target.substr(separator + 1);
  const DWORD newAttributes =
      missing ? FILE_ATTRIBUTE_NORMAL : (attributes & keptAttributes) | FILE_ATTRIBUTE_NORMAL;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = directoryPart(target) + "." + base + "." + freshTag() + ".new";
    // Shared for deletion too, so that the stop cleanup can remove it while it is open.
    HANDLE file =
        replacementCalls.createFile(filePath(candidate).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, newAttributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return failedCall(error);
    }
    // Locked at once. A run that came upon the file in the moment before holds the lock, or
    // has marked it for removal: another name is taken. (Where the file system has no locks,
    // the file goes unlocked; no run can remove it then, since removing takes the lock.)
    const bool taken = !lockHeld(file) && GetLastError() == ERROR_LOCK_VIOLATION;
    if (taken || deletePending(file)) {
      CloseHandle(file);
      continue;
    }
    clearLeftNewFiles(directoryPart(target), base, replacement.leftNew);
    if (!missing && copiedInPlace(target)) {
      // target itself, held from here on, so that the records go into the very file chosen.
      HANDLE original =
          replacementCalls.createFile(filePath(target).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (original == INVALID_HANDLE_VALUE) {
        const std::uint16_t number = failOnFile(GetLastError(), target);
        CloseHandle(file);
        DeleteFileW(filePath(candidate).c_str());
        return number;
      }
      replacement.original = reinterpret_cast<HostHandle>(original);
      replacement.inPlace = true;
    }
    replacement.created = candidate;
    replacement.handle = reinterpret_cast<HostHandle>(file);
    return 0;
  }
  return failedCall(ERROR_FILE_EXISTS);
}

std::uint16_t SystemHost::flush(HostHandle handle) {
  if (!replacementCalls.flushFile(handleOf(handle))) return failedCall(GetLastError());
  return 0;
}

// An existing file is replaced by ReplaceFileW, which gives the new file the old one's access
// control list, attributes and streams; a file that is not there yet takes the new file's name.
// The old file is kept under a name of its own until the new one is in its place, so that no
// failure on the way loses it: whatever ReplaceFileW has done before it failed, the old file is
// put back under its name, and where even that fails it is named in backup.
std::uint16_t SystemHost::replace(HostReplacement& replacement) {
  if (replacement.inPlace) return copyInPlace(replacement);
  const std::wstring from = filePath(replacement.created);
  const std::wstring to = filePath(replacement.target);
  if (GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (!replacementCalls.moveFile(from.c_str(), to.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return failOnFile(GetLastError(), replacement.target);
    }
    removeLeftOldFiles(replacement);
    return 0;
  }
  const std::string keptName = directoryPart(replacement.target) + "." +
                               lastPart(replacement.target) + "." + freshTag() + ".old";
  const std::wstring kept = filePath(keptName);
  if (!replacementCalls.replaceFile(to.c_str(), from.c_str(), kept.c_str(),
                                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    const DWORD error = GetLastError();
    replacement.restored = true;
    if (GetFileAttributesW(kept.c_str()) != INVALID_FILE_ATTRIBUTES) {
      // The old file went to the kept name and the new one did not follow: it goes back.
      if (GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES &&
          replacementCalls.moveFile(kept.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        replacement.backup.clear();
      } else if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES &&
                 GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // The new file is in place after all: only the kept one is left to remove.
        replacementCalls.deleteFile(kept.c_str());
        removeLeftOldFiles(replacement, lastPart(keptName));
        return 0;
      } else {
        replacement.restored = false;
        replacement.backup = keptName;
      }
    }
    // A file another program holds open refuses its replacement as a rename over it does:
    // access denied, with the reason named.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED) {
      failOnFile(ERROR_SHARING_VIOLATION, replacement.target);
      return dosErrorOf(ERROR_ACCESS_DENIED);
    }
    return failOnFile(error, replacement.target);
  }
  replacementCalls.deleteFile(kept.c_str());
  removeLeftOldFiles(replacement, lastPart(keptName));
  return 0;
}

// The stop handlers of this host run on a thread of their own (a console event) or on the
// faulting thread outside any signal, so the conversion of the name may allocate.
std::uint16_t SystemHost::remove(const char* path) {
  if (!DeleteFileW(filePath(path).c_str())) return dosErrorOf(GetLastError());
  return 0;
}

std::uint16_t SystemHost::sameFile(HostHandle handle, const std::string& path, bool& same) {
  same = false;
  // A device is never a file that a tool has open.
  if (namesDevice(path)) return 0;
  HANDLE named = CreateFileW(filePath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
    return failedCall(error);
  }
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  const bool known = GetFileInformationByHandle(named, &a) != 0;
  DWORD error = known ? ERROR_SUCCESS : GetLastError();
  CloseHandle(named);
  if (!known) return failedCall(error);
  if (!GetFileInformationByHandle(handleOf(handle), &b)) return failedCall(GetLastError());
  same = a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
  return 0;
}

// Windows locks keep every other handle out of the bytes they cover. The lock is therefore
// taken on one byte far behind the end of any data file: it keeps out another taker of the
// lock, and never a reader or writer of the records.
std::uint16_t SystemHost::lockExclusive(HostHandle handle, const char* waitingLine) {
  OVERLAPPED at{};
  at.Offset = 0;
  at.OffsetHigh = 0x40000000;  // byte 2^62
  // Asked without waiting first, then again every few hundredths of a second: after about a
  // second of this, the user is told why nothing happens, and the wait goes on in the lock.
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (LockFileEx(handleOf(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &at)) {
      return 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return failedCall(error);
    if (GetTickCount64() - start >= 1000) break;
    Sleep(40);
  }
  if (waitingLine != nullptr) {
    DWORD length = 0;
    while (waitingLine[length] != '\0') ++length;
    standardError(waitingLine, length);
  }
  if (!LockFileEx(handleOf(handle), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    return failedCall(GetLastError());
  }
  return 0;
}

// Opened sharing everything, so that only a holder that shares no reading keeps the read out.
std::uint16_t SystemHost::replacedFileSize(const std::string& name, std::int64_t& size) {
  size = -1;
  std::string resolved;
  if (std::uint16_t error = resolveLetterCase(name, resolved)) return error;
  if (namesDevice(resolved)) {
    return refuse(errorNumber::accessDenied, "it is a device, not a regular file");
  }
  HANDLE file = CreateFileW(filePath(resolved).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return 0;
    const std::uint16_t number = failOnFile(error, resolved);
    // Held open by another program: refused as the replacement of the file would be.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
      return errorNumber::accessDenied;
    }
    return number;
  }
  LARGE_INTEGER bytes;
  const bool known = GetFileSizeEx(file, &bytes) != 0;
  const DWORD error = known ? ERROR_SUCCESS : GetLastError();
  CloseHandle(file);
  if (!known) return failedCall(error);
  size = bytes.QuadPart;
  return 0;
}

// The copy takes the file's attributes and security from the system's copy; it is made under a
// name of its own and then put in the backup's place, so that an older backup stays whole until
// then.
std::uint16_t SystemHost::keepBackup(const std::string& name, const std::string& backup) {
  std::string path;
  if (std::uint16_t error = resolveLetterCase(name, path)) return error;
  const std::size_t separator = backup.find_last_of("\\/");
  const std::string base = separator == std::string::npos ? backup : backup.substr(separator + 1);
  const std::wstring copy =
      filePath(directoryPart(backup) + "." + base + "." + freshTag() + ".new");
  if (!CopyFileW(filePath(path).c_str(), copy.c_str(), TRUE)) {
    return failOnFile(GetLastError(), path);
  }
  if (!MoveFileExW(copy.c_str(), filePath(backup).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD error = GetLastError();
    DeleteFileW(copy.c_str());
    return failOnFile(error, backup);
  }
  return 0;
}
