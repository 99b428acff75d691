#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/character_forms.h"
#include "host/system_host.h"
#include "host/posix/host_posix.h"

volatile int consoleDescriptor = -1;

namespace {

// Writes all of bytes, going on after a partial write; gives 0 or the errno that stopped it.
int writeAll(int fd, const void* bytes, std::uint32_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t n = write(fd, next, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    next += n;
    count -= static_cast<std::uint32_t>(n);
  }
  return 0;
}

TextEncoding textEncoding = TextEncoding::codePage437;

// Whether fd is a terminal: asked once for each of the console, standard output and standard
// error (none of them changes during a run).
bool isTerminal(int fd) {
  static int console = -1;
  static int known[3] = {-1, -1, -1};
  int* answer = fd == consoleDescriptor ? &console : fd >= 1 && fd <= 2 ? &known[fd] : nullptr;
  if (answer == nullptr) return isatty(fd) == 1;
  if (*answer < 0) *answer = isatty(fd) == 1 ? 1 : 0;
  return *answer == 1;
}

// Writes bytes to fd: to a terminal as the characters they are, so that no byte of 128 and
// above reaches it raw (bytes 80h to 9Fh would act there as the controls of the C1 set, 9Bh as
// the start of a control sequence); to a file or a pipe as they are. For the terminal, text in
// code page 437 becomes UTF-8, each byte of 128 and above its character; in UTF-8 a well-formed
// character stays as it is and every other byte is its code page 437 character.
int writeShown(int fd, const void* bytes, std::uint32_t count, TextEncoding encoding) {
  if (!isTerminal(fd)) return writeAll(fd, bytes, count);
  const unsigned char* from = static_cast<const unsigned char*>(bytes);
  unsigned char shown[4096];
  std::size_t at = 0;
  std::uint32_t i = 0;
  while (i < count) {
    // A character takes at most 4 bytes.
    if (at + 4 > sizeof shown) {
      if (int error = writeAll(fd, shown, static_cast<std::uint32_t>(at))) return error;
      at = 0;
    }
    const unsigned char byte = from[i];
    if (byte < 0x80) {
      shown[at++] = byte;
      ++i;
      continue;
    }
    char32_t c = 0;
    const std::size_t length =
        encoding == TextEncoding::utf8 ? decodeUtf8(from + i, count - i, c) : 0;
    if (length > 0) {
      for (std::size_t k = 0; k < length; ++k) shown[at++] = from[i + k];
      i += static_cast<std::uint32_t>(length);
      continue;
    }
    at += encodeUtf8(codePage437UpperHalf[byte - 0x80], shown + at);
    ++i;
  }
  return writeAll(fd, shown, static_cast<std::uint32_t>(at));
}

}  // namespace

void SystemHost::consoleOpen() {
  int fd = retryingInterrupted([] { return open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC); });
  consoleDescriptor = fd >= 0 ? fd : STDERR_FILENO;
}

std::uint16_t SystemHost::consoleWrite(const void* bytes, std::uint32_t count) {
  if (consoleDescriptor < 0) consoleOpen();
  if (int error = writeShown(consoleDescriptor, bytes, count, textEncoding)) {
    noteHostFailure(std::strerror(error));
    return dosErrorOf(error, HostStep::write);
  }
  return 0;
}

bool SystemHost::consoleIsStandardError() {
  return consoleDescriptor == STDERR_FILENO;
}

void SystemHost::setTextEncoding(TextEncoding encoding) {
  textEncoding = encoding;
}

void SystemHost::standardOutput(const void* bytes, std::uint32_t count) {
  writeShown(STDOUT_FILENO, bytes, count, TextEncoding::utf8);
}

// The tool's text goes out as it is: a text for a terminal was made for it already (see
// outputIsTerminal).
std::uint16_t SystemHost::outputWrite(const void* bytes, std::uint32_t count) {
  if (int error = writeAll(STDOUT_FILENO, bytes, count)) {
    noteHostFailure(std::strerror(error));
    return dosErrorOf(error, HostStep::write);
  }
  return 0;
}

bool SystemHost::outputIsTerminal() {
  return isTerminal(STDOUT_FILENO);
}

void SystemHost::standardError(const void* bytes, std::uint32_t count) {
  writeShown(STDERR_FILENO, bytes, count, TextEncoding::utf8);
}
