#include <vector>

#include "host/system_host.h"
#include "host/windows/host_windows.h"

// Behind windows.h, which it needs.
#include <shellapi.h>

void SystemHost::commandLine(int& argc, char**& argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return;
  // Made once for the whole run.
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  texts.clear();
  for (int i = 0; i < count; ++i) texts.push_back(utf8Of(wide[i]));
  LocalFree(wide);
  pointers.clear();
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  argc = count;
  argv = pointers.data();
}

std::string SystemHost::programPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return utf8Of(std::wstring(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

HostHandle SystemHost::standardInput() {
  return reinterpret_cast<HostHandle>(GetStdHandle(STD_INPUT_HANDLE));
}

char SystemHost::pathSeparator() {
  return '\\';
}

std::string SystemHost::lastPathPart(const std::string& path) {
  // Either slash divides a path, and a drive's colon ends its drive part ("C:npc.dat").
  const std::size_t end = path.find_last_of("\\/:");
  return end == std::string::npos ? path : path.substr(end + 1);
}
