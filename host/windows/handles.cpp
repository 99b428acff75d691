/*
 * Points each missing standard handle at the NUL device, where reads meet the end of the file at
 * once and writes are dropped.
 */
#include "host/system_host.h"
#include "host/windows/host_windows.h"

void SystemHost::makeStandardHandlesSafe() {
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    // Null means the process has no such handle, INVALID_HANDLE_VALUE that the query failed; a
    // handle already there is kept.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    // Left open on purpose, since it now serves as the standard handle; each gap gets a NUL handle
    // of its own.
    if (null != INVALID_HANDLE_VALUE) SetStdHandle(which, null);
  }
}
