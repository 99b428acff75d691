#pragma once

// The bytes of the file an editor's text is saved as. The editor holds characters; the file
// holds code page 437 bytes, one for each character (a character the code page has no byte for
// is saved as "?"), or, with the utf8 setting, the UTF-8 form the editor holds already. The
// tools' findings are those of these bytes, and a place in them is mapped to the editor's lines
// and UTF-16 columns through the start of each of the editor's lines in them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editors/gamedata-ls/text_positions.h"

struct FileBytes {
  // UTF-8, or a text of ASCII alone: the bytes are the editor's text itself, nothing is kept.
  bool sameAsText = true;
  std::string bytes;
  std::vector<std::uint32_t> lineStarts;  // byte offset of each of the editor's lines
};

FileBytes fileBytesOf(std::string_view text, const LineTable& lines, bool utf8);

// The bytes of the file: text itself, or the code page's bytes.
inline std::string_view fileText(const FileBytes& file, std::string_view text) {
  return file.sameAsText ? text : std::string_view(file.bytes);
}

// The byte offset in the file of an editor position (a character behind its line's end is taken
// as the end, a line behind the last as the file's end).
std::uint32_t fileOffsetOf(const FileBytes& file, const LineTable& lines, std::string_view text,
                           Position position);
// The editor position of a byte offset of the file.
Position editorPositionOf(const FileBytes& file, const LineTable& lines, std::string_view text,
                          std::uint32_t offset);
