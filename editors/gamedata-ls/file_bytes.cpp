#include "editors/gamedata-ls/file_bytes.h"

#include <algorithm>
#include <cstring>

#include "common/code_page_437.h"

namespace {

// The character at at of the editor's text (well-formed UTF-8, as the protocol's JSON holds it;
// a byte that is not is taken as one character) and the bytes it takes.
char32_t characterAt(std::string_view text, std::uint32_t at, std::uint32_t& bytes) {
  const unsigned char first = static_cast<unsigned char>(text[at]);
  bytes = 1;
  if (first < 0x80) return first;
  char32_t c;
  const std::size_t length =
      decodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, c);
  if (length == 0) return U'?';
  bytes = static_cast<std::uint32_t>(length);
  return c;
}

// The end of an editor line's characters in the text, its line end left out.
std::uint32_t lineContentEnd(const LineTable& lines, std::string_view text, std::uint32_t line) {
  std::uint32_t end = line + 1 < lines.starts.size() ? lines.starts[line + 1]
                                                     : static_cast<std::uint32_t>(text.size());
  if (end > lines.starts[line] && text[end - 1] == '\n') --end;
  if (end > lines.starts[line] && text[end - 1] == '\r') --end;
  return end;
}

// True when no byte of text is 128 or above: its code page bytes are then the text itself.
bool isAscii(std::string_view text) {
  std::size_t at = 0;
  std::uint64_t seen = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, text.data() + at, 8);
    seen |= eight;
  }
  for (; at < text.size(); ++at) seen |= static_cast<unsigned char>(text[at]);
  return (seen & 0x8080808080808080u) == 0;
}

}  // namespace

FileBytes fileBytesOf(std::string_view text, const LineTable& lines, bool utf8) {
  FileBytes file;
  // A character below 128 is its own byte in either form: a plain ASCII text needs no copy.
  if (utf8 || isAscii(text)) return file;
  file.sameAsText = false;
  // One byte for each character, which takes one byte or more of the text.
  file.bytes.resize(text.size());
  file.lineStarts.resize(lines.starts.size());
  char* const first = file.bytes.data();
  char* out = first;
  const std::size_t count = lines.starts.size();
  for (std::size_t line = 0; line < count; ++line) {
    file.lineStarts[line] = static_cast<std::uint32_t>(out - first);
    std::uint32_t at = lines.starts[line];
    const std::uint32_t end =
        line + 1 < count ? lines.starts[line + 1] : static_cast<std::uint32_t>(text.size());
    while (at < end) {
      const unsigned char c = static_cast<unsigned char>(text[at]);
      if (c < 0x80) {
        *out++ = static_cast<char>(c);
        ++at;
        continue;
      }
      std::uint32_t length;
      const char32_t character = characterAt(text, at, length);
      unsigned char byte = '?';
      if (!byteOfUnicode(character, byte)) byte = '?';
      *out++ = static_cast<char>(byte);
      at += length;
    }
  }
  file.bytes.resize(static_cast<std::size_t>(out - first));
  return file;
}

std::uint32_t fileOffsetOf(const FileBytes& file, const LineTable& lines, std::string_view text,
                           Position position) {
  if (file.sameAsText) return offsetOf(lines, text, position);
  if (position.line >= lines.starts.size()) return static_cast<std::uint32_t>(file.bytes.size());
  const std::uint32_t end = lineContentEnd(lines, text, position.line);
  std::uint32_t at = lines.starts[position.line];
  std::uint32_t offset = file.lineStarts[position.line];
  std::uint32_t units = 0;
  while (at < end && units < position.character) {
    std::uint32_t bytes;
    const char32_t c = characterAt(text, at, bytes);
    at += bytes;
    units += c >= 0x10000 ? 2 : 1;
    ++offset;
  }
  return offset;
}

Position editorPositionOf(const FileBytes& file, const LineTable& lines, std::string_view text,
                          std::uint32_t offset) {
  if (file.sameAsText) return positionOf(lines, text, offset);
  const auto after = std::upper_bound(file.lineStarts.begin(), file.lineStarts.end(), offset);
  const std::uint32_t line = after == file.lineStarts.begin()
                                 ? 0
                                 : static_cast<std::uint32_t>(after - file.lineStarts.begin() - 1);
  const std::uint32_t end = lineContentEnd(lines, text, line);
  std::uint32_t at = lines.starts[line];
  std::uint32_t units = 0;
  for (std::uint32_t passed = file.lineStarts[line]; passed < offset && at < end; ++passed) {
    std::uint32_t bytes;
    const char32_t c = characterAt(text, at, bytes);
    at += bytes;
    units += c >= 0x10000 ? 2 : 1;
  }
  return Position{line, units};
}
