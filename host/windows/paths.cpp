#include <vector>

#include "host/windows/host_windows.h"

std::wstring wideOf(const std::string& text) {
  // The conversion call fails on a length of zero, so empty text is answered here.
  if (text.empty()) return std::wstring();
  int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) {
    // Not UTF-8: the bytes are taken as characters of the system's code page.
    length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string utf8Of(const std::wstring& text) {
  if (text.empty()) return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length,
                      nullptr, nullptr);
  return bytes;
}

std::wstring filePath(const std::string& path) {
  std::wstring wide = wideOf(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  // The plain form holds up to MAX_PATH characters with its terminating NUL; a directory must
  // leave room for an 8.3 name behind it.
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  // The prefix also needs an absolute path. This call returns the size with the NUL, the second
  // one the length without it.
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return wide;
  std::vector<wchar_t> full(length);
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  std::wstring absolute(full.data(), length);
  // \\server\share\a becomes \\?\UNC\server\share\a.
  if (absolute.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + absolute.substr(2);
  return L"\\\\?\\" + absolute;
}

std::string storedName(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(filePath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return path;
  FindClose(search);
  const std::size_t separator = path.find_last_of("\\/");
  const std::string directory =
      separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  // Only the last part takes the directory's spelling; the parts before it stay as given.
  return directory + utf8Of(found.cFileName);
}
