// file_holder ACCESS SHARE PATH: another program holding a file open, as the game or an editor
// does. Opens PATH with the access (r, w or rw) and the sharing (any of r, w and d, or - for
// none) given, writes "held" and a line end on standard output, and keeps the file open until
// standard input ends. Ends with 2 when the file cannot be opened.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::wstring wideOf(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: file_holder ACCESS SHARE PATH\n", stderr);
    return 64;
  }
  DWORD access = 0;
  if (std::strchr(argv[1], 'r') != nullptr) access |= GENERIC_READ;
  if (std::strchr(argv[1], 'w') != nullptr) access |= GENERIC_WRITE;
  DWORD share = 0;
  if (std::strchr(argv[2], 'r') != nullptr) share |= FILE_SHARE_READ;
  if (std::strchr(argv[2], 'w') != nullptr) share |= FILE_SHARE_WRITE;
  if (std::strchr(argv[2], 'd') != nullptr) share |= FILE_SHARE_DELETE;
  HANDLE file = CreateFileW(wideOf(argv[3]).c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "file_holder: cannot open %s: error %lu\n", argv[3], GetLastError());
    return 2;
  }
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  char byte;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
  }
  CloseHandle(file);
  return 0;
}
