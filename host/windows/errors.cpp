/*
 * Turns Windows error codes into the two things a failed host call leaves behind: a DOS error
 * number for the program and a text for the user. failedCall uses the system's own words.
 * failOnFile first checks whether another program holds the file, and then names that file
 * instead.
 */
#include "host/host.h"
#include "host/windows/host_windows.h"

std::uint16_t dosErrorOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
      return static_cast<std::uint16_t>(error);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return errorNumber::diskWriteError;
    case ERROR_WRITE_PROTECT:
      return errorNumber::diskWriteProtected;
    case ERROR_NOT_READY:
      return errorNumber::driveNotReady;
    case ERROR_SEEK:
      return errorNumber::seekError;
    case ERROR_READ_FAULT:
      return errorNumber::readFault;
    case ERROR_WRITE_FAULT:
      return errorNumber::writeFault;
    // A sharing violation ends here too, so only the failure text tells that the file is held
    // open.
    default:
      return errorNumber::generalFailure;
  }
}

std::string systemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores the address of its own buffer in text, hence the cast
  // and the LocalFree below.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
      nullptr);
  std::wstring words = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
  if (text != nullptr) LocalFree(text);
  // System messages usually end in a full stop and a line end, which would break up a line they
  // are put into.
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' ||
                            words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  if (words.empty()) return "Windows error " + std::to_string(error);
  return utf8Of(words);
}

namespace {

// True when another handle of the file keeps out one that would delete it.
bool heldOpenElsewhere(const std::string& path) {
  // Asks for DELETE alone and shares everything, so a sharing violation can only come from a
  // handle that does not share deletion. Nothing is deleted; the handle is just closed again.
  HANDLE file = CreateFileW(filePath(path).c_str(), DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

std::uint16_t failedCall(DWORD error) {
  noteHostFailure(systemErrorText(error));
  return dosErrorOf(error);
}

std::uint16_t failOnFile(DWORD error, const std::string& path) {
  bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
  // Access denied alone does not tell a held file from missing rights, so the probe decides. It
  // may change the thread's last error, which is why error is passed along by value.
  if (error == ERROR_ACCESS_DENIED) held = heldOpenElsewhere(path);
  if (!held) {
    noteHostFailure(systemErrorText(error));
  } else {
    const std::size_t separator = path.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    noteHostFailure("another program has " + name + " open; close it and run again");
  }
  return dosErrorOf(error);
}
