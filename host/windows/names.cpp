#include <algorithm>
#include <vector>

#include "host/system_host.h"
#include "host/windows/host_windows.h"

namespace {

// The entries of a directory that match one name without regard to letter case: whether one
// of them is that name exactly, and the others as the directory writes them.
struct Spellings {
  std::string directory;  // path's directory part as given, with its separator
  bool exact = false;
  std::vector<std::string> others;
};

bool sameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Lists the directory of path. A folder may be case-sensitive, and then holds several
// spellings of a name; where it is not, it holds at most one.
std::uint16_t spellingsOf(const std::string& path, Spellings& found) {
  const std::size_t separator = path.find_last_of("\\/:");
  found.directory = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  const std::wstring base =
      wideOf(separator == std::string::npos ? path : path.substr(separator + 1));
  if (base.empty()) return 0;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileExW(filePath(found.directory + "*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A directory on the path that is missing holds no spelling; the open says so.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME) {
      return 0;
    }
    noteHostFailure("cannot list the directory: " + systemErrorText(error));
    return dosErrorOf(error);
  }
  do {
    const std::wstring name(entry.cFileName);
    if (!sameIgnoringCase(name, base)) continue;
    if (name == base) {
      found.exact = true;
    } else {
      found.others.push_back(utf8Of(name));
    }
  } while (FindNextFileW(search, &entry));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    noteHostFailure("cannot list the directory: " + systemErrorText(error));
    return dosErrorOf(error);
  }
  std::sort(found.others.begin(), found.others.end());
  return 0;
}

}  // namespace

bool exactNameExists(const std::string& path) {
  Spellings found;
  return spellingsOf(path, found) == 0 && found.exact;
}

std::uint16_t resolveLetterCase(const std::string& path, std::string& resolved) {
  resolved = path;
  Spellings found;
  if (std::uint16_t error = spellingsOf(path, found)) return error;
  if (found.exact || found.others.empty()) return 0;
  if (found.others.size() == 1) {
    resolved = found.directory + found.others.front();
    return 0;
  }
  std::string all;
  for (const std::string& name : found.others) all += (all.empty() ? "" : ", ") + name;
  noteHostFailure("several names differ only in letter case (" + all + ")");
  return errorNumber::fileNotFound;
}

// The name in use is the one the directory stores; in a case-sensitive folder, as on POSIX,
// the exact name wins and several other spellings without it are refused.
std::uint16_t SystemHost::nameInUse(const std::string& path, std::string& name) {
  std::string resolved;
  if (std::uint16_t error = resolveLetterCase(path, resolved)) {
    name = path;
    return error;
  }
  name = resolved;
  return 0;
}

std::uint16_t SystemHost::otherSpellings(const std::string& path,
                                         std::vector<std::string>& others) {
  others.clear();
  Spellings found;
  if (std::uint16_t error = spellingsOf(path, found)) return error;
  if (!found.exact) return 0;
  for (const std::string& name : found.others) others.push_back(found.directory + name);
  return 0;
}

bool namesDevice(const std::string& path) {
  if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) return true;
  std::string last = path;
  if (!last.empty() && last.back() == ':') last.pop_back();
  const std::size_t separator = last.find_last_of("\\/:");
  if (separator != std::string::npos) last = last.substr(separator + 1);
  // The name counts without its extension and the blanks behind it ("nul.txt", "COM1 ").
  last = last.substr(0, last.find('.'));
  while (!last.empty() && last.back() == ' ') last.pop_back();
  for (char& c : last) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  if (last == "CON" || last == "PRN" || last == "AUX" || last == "NUL" || last == "CONIN$" ||
      last == "CONOUT$") {
    return true;
  }
  return last.size() == 4 && (last.rfind("COM", 0) == 0 || last.rfind("LPT", 0) == 0) &&
         last[3] >= '1' && last[3] <= '9';
}
