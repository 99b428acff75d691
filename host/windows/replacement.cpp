#include <vector>

#include "host/failure_text.h"
#include "host/new_file_names.h"
#include "host/system_host.h"
#include "host/windows/host_windows.h"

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
// directory are removed; every file a running tool holds stays. Nothing here stops the run.
void clearLeftNewFiles(const std::string& directory, const std::string& base) {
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
      SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
    }
    CloseHandle(file);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The attributes a rebuilt file takes over from the one it replaces.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

// Nothing is held for a replacement here: the new file is closed before ReplaceFileW takes it.
void SystemHost::releaseReplacement(HostReplacement&) {}

namespace {

// The file a replacement of name rebuilds (target, its attributes, or missing) and the checks it
// must pass: a file, not a directory or device, and not read-only.
std::uint16_t examineTarget(const std::string& name, std::string& target, DWORD& attributes,
                            bool& missing) {
  target = name;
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
  return examineTarget(name, target, attributes, missing);
}

std::uint16_t SystemHost::createReplacement(const std::string& name, HostReplacement& replacement) {
  replacement = HostReplacement{};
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
    HANDLE file = CreateFileW(filePath(candidate).c_str(), GENERIC_READ | GENERIC_WRITE,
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
    clearLeftNewFiles(directoryPart(target), base);
    replacement.created = candidate;
    replacement.handle = reinterpret_cast<HostHandle>(file);
    return 0;
  }
  return failedCall(ERROR_FILE_EXISTS);
}

std::uint16_t SystemHost::flush(HostHandle handle) {
  if (!FlushFileBuffers(handleOf(handle))) return failedCall(GetLastError());
  return 0;
}

// An existing file is replaced by ReplaceFileW, which gives the new file the old one's access
// control list, attributes and streams; a file that is not there yet takes the new file's name.
// The old file is kept under a name of its own until the new one is in its place, so that no
// failure on the way loses it.
std::uint16_t SystemHost::replace(HostReplacement& replacement) {
  const std::wstring from = filePath(replacement.created);
  const std::wstring to = filePath(replacement.target);
  if (GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return failOnFile(GetLastError(), replacement.target);
    }
    return 0;
  }
  const std::size_t separator = replacement.target.find_last_of("\\/");
  const std::string base = separator == std::string::npos
                               ? replacement.target
                               : replacement.target.substr(separator + 1);
  const std::wstring kept =
      filePath(directoryPart(replacement.target) + "." + base + "." + freshTag() + ".old");
  if (!ReplaceFileW(to.c_str(), from.c_str(), kept.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                    nullptr, nullptr)) {
    DWORD error = GetLastError();
    // The old file went to the kept name and the new one could not follow: it goes back.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) MoveFileExW(kept.c_str(), to.c_str(), 0);
    // A file another program holds open refuses its replacement as a rename over it does:
    // access denied, with the reason named.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED) {
      failOnFile(ERROR_SHARING_VIOLATION, replacement.target);
      return dosErrorOf(ERROR_ACCESS_DENIED);
    }
    return failOnFile(error, replacement.target);
  }
  DeleteFileW(kept.c_str());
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
