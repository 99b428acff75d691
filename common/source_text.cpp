#include "common/source_text.h"

#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/number_token.h"

namespace {

constexpr unsigned char cr = 13;
constexpr unsigned char lf = 10;
constexpr unsigned char ctrlZ = 26;
constexpr std::uint32_t tokenMaximum = 32;

void failRead(SourceText& text, std::uint16_t number) {
  failStep(number, text.name, text.line, "cannot read the text: " + hostFailureText());
  text.ended = true;
}

// Takes the next filling of the buffer; false at the end of the file or after a failed read.
bool refill(SourceText& text) {
  std::uint32_t got = 0;
  if (std::uint16_t error = hostRead(text.handle, text.buffer, sourceBufferSize, got)) {
    failRead(text, error);
    return false;
  }
  text.fill = got;
  text.next = 0;
  return got > 0;
}

// The byte at the read position, or -1 at the end of the text.
int peekByte(SourceText& text) {
  if (text.ended) return -1;
  if (text.next == text.fill && !refill(text)) {
    text.ended = true;
    return -1;
  }
  unsigned char byte = text.buffer[text.next];
  if (byte == ctrlZ) {
    text.ended = true;
    return -1;
  }
  return byte;
}

unsigned char lineEnd(const SourceText& text) {
  return text.lfLineEnds ? lf : cr;
}

bool usable(SourceText& text) {
  if (!text.open) {
    failStep(errorNumber::fileNotOpenForInput, text.name, 0, "the source text is not open");
    return false;
  }
  return pendingError == 0;
}

// Reads ahead until the first CR or Ctrl-Z to learn which byte ends the lines. The bytes read
// stay in the buffer when they fit; otherwise the text is read again from its start.
void learnLineEnds(SourceText& text) {
  bool rewind = false;
  text.lfLineEnds = true;
  for (;;) {
    if (text.fill == sourceBufferSize) {
      text.fill = 0;
      rewind = true;
    }
    std::uint32_t got = 0;
    std::uint16_t error =
        hostRead(text.handle, text.buffer + text.fill, sourceBufferSize - text.fill, got);
    if (error != 0) {
      failRead(text, error);
      return;
    }
    if (got == 0) break;
    std::uint32_t end = text.fill + got;
    bool decided = false;
    for (std::uint32_t i = text.fill; i < end && !decided; ++i) {
      if (text.buffer[i] == cr || text.buffer[i] == ctrlZ) {
        text.lfLineEnds = text.buffer[i] == ctrlZ;
        decided = true;
      }
    }
    text.fill = end;
    if (decided) break;
  }
  if (rewind) {
    text.fill = 0;
    if (std::uint16_t error = hostSeek(text.handle, 0)) failRead(text, error);
  }
}

}  // namespace

void openText(SourceText& text, const std::string& name) {
  if (text.open) {
    hostClose(text.handle);
    text.open = false;
  }
  text.name = name;
  text.fill = 0;
  text.next = 0;
  text.line = 1;
  text.itemLine = 1;
  text.ended = false;
  text.lfLineEnds = false;
  HostHandle handle = noHostHandle;
  if (std::uint16_t error = hostOpenText(name, handle)) {
    failStep(error, name, 0, "cannot open the text: " + hostFailureText());
    return;
  }
  text.handle = handle;
  text.open = true;
  learnLineEnds(text);
}

void skipLine(SourceText& text) {
  if (!usable(text)) return;
  const unsigned char end = lineEnd(text);
  for (;;) {
    int byte = peekByte(text);
    if (byte < 0) return;
    ++text.next;
    if (byte == end) {
      ++text.line;
      if (end == cr && peekByte(text) == lf) ++text.next;
      return;
    }
  }
}

void readLine(SourceText& text, std::uint8_t maxLength, unsigned char* field) {
  field[0] = 0;
  if (!usable(text)) return;
  text.itemLine = text.line;
  const unsigned char end = lineEnd(text);
  std::uint8_t count = 0;
  while (count < maxLength) {
    int byte = peekByte(text);
    if (byte < 0 || byte == end) break;
    field[1 + count++] = static_cast<unsigned char>(byte);
    ++text.next;
  }
  field[0] = count;
  skipLine(text);
}

std::int32_t readNumber(SourceText& text) {
  if (!usable(text)) return 0;
  const unsigned char end = lineEnd(text);
  for (;;) {
    int byte = peekByte(text);
    if (byte < 0 || byte > 32) break;
    if (byte == end) ++text.line;
    ++text.next;
  }
  text.itemLine = text.line;
  unsigned char token[tokenMaximum];
  std::uint32_t length = 0;
  while (length < tokenMaximum) {
    int byte = peekByte(text);
    if (byte <= 32) break;
    token[length++] = static_cast<unsigned char>(byte);
    ++text.next;
  }
  if (length == 0) return 0;
  std::int32_t value = 0;
  if (!tokenValue(token, length, value)) {
    std::string shown(reinterpret_cast<const char*>(token), length);
    failStep(errorNumber::invalidNumericFormat, text.name, text.itemLine,
             "\"" + shown + "\" is not a number");
    return 0;
  }
  return value;
}

void closeText(SourceText& text) {
  if (!text.open) {
    failStep(errorNumber::fileNotOpen, text.name, 0, "the source text is not open");
    return;
  }
  text.open = false;
  if (std::uint16_t error = hostClose(text.handle)) {
    failStep(error, text.name, 0, "cannot close the text: " + hostFailureText());
  }
}

bool atEndOfText(SourceText& text) {
  return !text.open || peekByte(text) < 0;
}
