#include <vector>

#include "host/windows/host_windows.h"
#include "host/windows/windows_host.h"

std::string WindowsHost::programPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return utf8Of(std::wstring(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

char WindowsHost::pathSeparator() {
  return '\\';
}
