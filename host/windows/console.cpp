#include "host/system_host.h"
#include "host/windows/host_windows.h"

HANDLE volatile consoleHandle = INVALID_HANDLE_VALUE;

namespace {
bool consoleOnStandardError = false;
}

DWORD writeAll(HANDLE handle, const void* bytes, std::uint32_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    DWORD n = 0;
    if (!WriteFile(handle, next, count, &n, nullptr)) return GetLastError();
    if (n == 0) return ERROR_WRITE_FAULT;
    next += n;
    count -= n;
  }
  return ERROR_SUCCESS;
}

void SystemHost::consoleOpen() {
  // The console the process is attached to; a process without one shows the table on standard
  // error instead.
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  consoleOnStandardError = console == INVALID_HANDLE_VALUE;
  consoleHandle = consoleOnStandardError ? GetStdHandle(STD_ERROR_HANDLE) : console;
}

bool SystemHost::consoleIsStandardError() {
  return consoleOnStandardError;
}

std::uint16_t SystemHost::consoleWrite(const void* bytes, std::uint32_t count) {
  if (consoleHandle == INVALID_HANDLE_VALUE) consoleOpen();
  if (DWORD error = writeAll(consoleHandle, bytes, count)) {
    noteHostFailure(systemErrorText(error));
    return dosErrorOf(error);
  }
  return 0;
}

void SystemHost::standardOutput(const void* bytes, std::uint32_t count) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) writeAll(out, bytes, count);
}

std::uint16_t SystemHost::outputWrite(const void* bytes, std::uint32_t count) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return 0;
  if (DWORD error = writeAll(out, bytes, count)) {
    endIfReaderGone(error);
    noteHostFailure(systemErrorText(error));
    return dosErrorOf(error);
  }
  return 0;
}

void SystemHost::standardError(const void* bytes, std::uint32_t count) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE) writeAll(err, bytes, count);
}
