#include "host/failure_text.h"
#include "host/system_host.h"
#include "host/windows/host_windows.h"

namespace {

// Why an open for writing was refused with access denied, in the user's words.
std::uint16_t accessDenied(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return refuse(errorNumber::accessDenied, "it is a directory");
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return refuse(errorNumber::accessDenied, "the file is read-only");
  }
  return failedCall(ERROR_ACCESS_DENIED);
}

// A file opened for writing that carries the read-only attribute is closed again: the attribute
// is what makes a file read-only, for every user (the system itself may let an administrator,
// or a POSIX system underneath its owner, write it).
bool refusedAsReadOnly(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return false;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0) return false;
  CloseHandle(file);
  refuse(errorNumber::accessDenied, "the file is read-only");
  return true;
}

std::uint16_t openFailed(const std::wstring& path, const std::string& name) {
  DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED) {
    const std::uint16_t number = accessDenied(path);
    if (systemHost().failureText() != systemErrorText(ERROR_ACCESS_DENIED)) return number;
  }
  return failOnFile(error, name);
}

// The share mode of the DOS sharing bits (4 to 6 of the open mode): compatibility and deny none
// share reading and writing, deny write shares reading, deny read shares writing, deny all
// shares nothing. Gives false for a sharing value DOS does not know.
bool shareModeOf(std::uint8_t accessAndSharing, DWORD& share) {
  switch ((accessAndSharing >> 4) & 7) {
    case 0:
    case 4:
      share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      return true;
    case 1:
      share = 0;
      return true;
    case 2:
      share = FILE_SHARE_READ;
      return true;
    case 3:
      share = FILE_SHARE_WRITE;
      return true;
    default:
      return false;
  }
}

}  // namespace

std::uint16_t SystemHost::openFile(const std::string& name, std::uint8_t accessAndSharing,
                                   HostHandle& handle) {
  DWORD access;
  switch (accessAndSharing & 7) {
    case 0:
      access = GENERIC_READ;
      break;
    case 1:
      access = GENERIC_WRITE;
      break;
    case 2:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      return refuse(errorNumber::invalidAccessCode, "invalid access mode");
  }
  DWORD share = 0;
  if (!shareModeOf(accessAndSharing, share)) {
    return refuse(errorNumber::invalidAccessCode, "invalid sharing mode");
  }
  std::string resolved;
  if (std::uint16_t error = resolveLetterCase(name, resolved)) return error;
  // The devices every folder holds are refused by their names, before the system opens one
  // (a console, a port or a printer that the open itself could wait on or change).
  if (namesDevice(resolved)) {
    return refuse(errorNumber::accessDenied, "it is a device, not a regular file");
  }
  // A file only read is no hold on its name: another run, or another program, may put a new
  // file in its place meanwhile, as a rename over it does on POSIX; this one reads on in the old.
  if (access == GENERIC_READ && share != 0) share |= FILE_SHARE_DELETE;
  const std::wstring path = filePath(resolved);
  HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return openFailed(path, resolved);
  if ((access & GENERIC_WRITE) != 0 && refusedAsReadOnly(file)) return errorNumber::accessDenied;
  // A file must be a file on a disk: a console, a device or a pipe of that name is refused.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return refuse(errorNumber::accessDenied, "it is a device, not a regular file");
  }
  handle = reinterpret_cast<HostHandle>(file);
  return 0;
}

std::uint16_t SystemHost::openText(const std::string& name, HostHandle& handle) {
  return openFile(name, 0, handle);
}

std::uint16_t SystemHost::createFile(const std::string& name, HostHandle& handle) {
  std::string resolved;
  if (std::uint16_t error = resolveLetterCase(name, resolved)) return error;
  if (namesDevice(resolved)) {
    return refuse(errorNumber::accessDenied, "it is a device, not a regular file");
  }
  const std::wstring path = filePath(resolved);
  const DWORD access = GENERIC_READ | GENERIC_WRITE;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE file =
      CreateFileW(path.c_str(), access, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      if (error == ERROR_ACCESS_DENIED) return accessDenied(path);
      return failedCall(error);
    }
    // The file exists: it is emptied only once it is open for writing, which a read-only file
    // or a directory refuses. Its attributes (hidden, system) stay as they are.
    file = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE) return openFailed(path, resolved);
    if (refusedAsReadOnly(file)) return errorNumber::accessDenied;
    if (!SetEndOfFile(file)) {
      error = GetLastError();
      CloseHandle(file);
      return failedCall(error);
    }
  }
  handle = reinterpret_cast<HostHandle>(file);
  return 0;
}

std::uint16_t SystemHost::read(HostHandle handle, void* buffer, std::uint32_t count,
                               std::uint32_t& got) {
  got = 0;
  DWORD n = 0;
  if (!ReadFile(handleOf(handle), buffer, count, &n, nullptr)) {
    DWORD error = GetLastError();
    // The writer of a pipe has gone: the end of the text.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    return failedCall(error);
  }
  got = n;
  return 0;
}

std::uint16_t SystemHost::write(HostHandle handle, const void* buffer, std::uint32_t count,
                                std::uint32_t& written) {
  written = 0;
  DWORD n = 0;
  if (!WriteFile(handleOf(handle), buffer, count, &n, nullptr)) {
    written = n;
    return failedCall(GetLastError());
  }
  written = n;
  if (written < count) return refuse(errorNumber::diskWriteError, "the disk is full (short write)");
  return 0;
}

std::uint16_t SystemHost::seek(HostHandle handle, std::int64_t offset) {
  if (offset < 0) return refuse(errorNumber::seekError, "position before the start of the file");
  LARGE_INTEGER to;
  to.QuadPart = offset;
  if (!SetFilePointerEx(handleOf(handle), to, nullptr, FILE_BEGIN))
    return failedCall(GetLastError());
  return 0;
}

std::uint16_t SystemHost::fileSize(HostHandle handle, std::int64_t& size) {
  LARGE_INTEGER bytes;
  if (!GetFileSizeEx(handleOf(handle), &bytes)) return failedCall(GetLastError());
  size = bytes.QuadPart;
  return 0;
}

std::uint16_t SystemHost::truncate(HostHandle handle, std::int64_t size) {
  // The end of the file is set at the position, which is put back afterwards.
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(handleOf(handle), zero, &position, FILE_CURRENT)) {
    return failedCall(GetLastError());
  }
  LARGE_INTEGER end;
  end.QuadPart = size;
  DWORD error = ERROR_SUCCESS;
  if (!SetFilePointerEx(handleOf(handle), end, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(handleOf(handle))) {
    error = GetLastError();
  }
  SetFilePointerEx(handleOf(handle), position, nullptr, FILE_BEGIN);
  if (error != ERROR_SUCCESS) return failedCall(error);
  return 0;
}

std::uint16_t SystemHost::close(HostHandle handle) {
  if (!CloseHandle(handleOf(handle))) return failedCall(GetLastError());
  return 0;
}

std::uint16_t SystemHost::pathKind(const std::string& path, PathKind& kind) {
  kind = PathKind::missing;
  std::string resolved;
  if (std::uint16_t error = resolveLetterCase(path, resolved)) return error;
  // The devices are in every directory, whatever the attributes say of them.
  if (namesDevice(resolved)) {
    kind = PathKind::device;
    return 0;
  }
  DWORD attributes = GetFileAttributesW(filePath(resolved).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return 0;
    return failedCall(error);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    kind = PathKind::directory;
  } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    kind = PathKind::device;
  } else {
    kind = PathKind::regular;
  }
  return 0;
}

bool SystemHost::pathReadOnly(const std::string& path) {
  std::string resolved;
  if (resolveLetterCase(path, resolved) != 0) return false;
  DWORD attributes = GetFileAttributesW(filePath(resolved).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

const char* SystemHost::readOnlyMark() {
  return "its read-only attribute is set";
}
