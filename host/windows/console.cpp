#include <array>

#include "host/system_host.h"
#include "host/windows/host_windows.h"

HANDLE volatile consoleHandle = INVALID_HANDLE_VALUE;

namespace {

bool consoleOnStandardError = false;
TextEncoding textEncoding = TextEncoding::codePage437;

// The characters of code page 437 by byte, from the system's own table of the code page; bytes
// below 32 and 127 stand for themselves, as the control characters.
const wchar_t* codePage437Characters() {
  // Made once, on first use, and never changed.
  static const std::array<wchar_t, 256> characters = [] {
    std::array<wchar_t, 256> made{};
    for (int byte = 0; byte < 256; ++byte) {
      const char in = static_cast<char>(byte);
      wchar_t out = static_cast<wchar_t>(byte);
      if (byte >= 128) MultiByteToWideChar(437, 0, &in, 1, &out, 1);
      made[static_cast<std::size_t>(byte)] = out;
    }
    return made;
  }();
  return characters.data();
}

// The length of the well-formed UTF-8 sequence at bytes[0] (count of them at hand), with its
// character in c; 0 when none starts there.
std::size_t utf8Sequence(const unsigned char* bytes, std::size_t count, char32_t& c) {
  const unsigned char lead = bytes[0];
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (count < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = bytes[i];
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    c = (c << 6) | (next & 0x3Fu);
  }
  return length;
}

// True when handle is a console window, which takes characters, not bytes.
bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Writes bytes to handle: to a console as the characters they are, to anything else as they are.
DWORD writeShown(HANDLE handle, const void* bytes, std::uint32_t count, TextEncoding encoding) {
  if (!isConsole(handle)) return writeAll(handle, bytes, count);
  // The characters go out a bufferful at a time.
  wchar_t characters[4096];
  const unsigned char* from = static_cast<const unsigned char*>(bytes);
  std::size_t left = count;
  while (left > 0) {
    std::size_t units = 0;
    const std::size_t taken = consoleCharacters(from, left, encoding, characters,
                                                sizeof characters / sizeof *characters, units);
    from += taken;
    left -= taken;
    const wchar_t* next = characters;
    while (units > 0) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, next, static_cast<DWORD>(units), &written, nullptr)) {
        return GetLastError();
      }
      if (written == 0) return ERROR_WRITE_FAULT;
      next += written;
      units -= written;
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace

std::size_t consoleCharacters(const unsigned char* bytes, std::size_t count, TextEncoding encoding,
                              wchar_t* out, std::size_t capacity, std::size_t& units) {
  const wchar_t* codePage = codePage437Characters();
  units = 0;
  std::size_t i = 0;
  // Every character takes at most two units.
  while (i < count && units + 2 <= capacity) {
    char32_t c = 0;
    const std::size_t length = encoding == TextEncoding::utf8 && bytes[i] >= 0x80
                                   ? utf8Sequence(bytes + i, count - i, c)
                                   : 0;
    if (length == 0) {
      out[units++] = codePage[bytes[i]];
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out[units++] = static_cast<wchar_t>(0xD800 + (c >> 10));
      out[units++] = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      out[units++] = static_cast<wchar_t>(c);
    }
    i += length;
  }
  return i;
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

void SystemHost::setTextEncoding(TextEncoding encoding) {
  textEncoding = encoding;
}

// A console window is given characters (writeShown), never bytes that could drive it.
bool SystemHost::outputIsTerminal() {
  return false;
}

std::uint16_t SystemHost::consoleWrite(const void* bytes, std::uint32_t count) {
  if (consoleHandle == INVALID_HANDLE_VALUE) consoleOpen();
  if (DWORD error = writeShown(consoleHandle, bytes, count, textEncoding)) {
    noteHostFailure(systemErrorText(error));
    return dosErrorOf(error);
  }
  return 0;
}

void SystemHost::standardOutput(const void* bytes, std::uint32_t count) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) {
    writeShown(out, bytes, count, TextEncoding::utf8);
  }
}

std::uint16_t SystemHost::outputWrite(const void* bytes, std::uint32_t count) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return 0;
  if (DWORD error = writeShown(out, bytes, count, textEncoding)) {
    endIfReaderGone(error);
    noteHostFailure(systemErrorText(error));
    return dosErrorOf(error);
  }
  return 0;
}

void SystemHost::standardError(const void* bytes, std::uint32_t count) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE) {
    writeShown(err, bytes, count, TextEncoding::utf8);
  }
}
