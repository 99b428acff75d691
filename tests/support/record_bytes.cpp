/*
 * Builds records by joining length-prefixed, zero-padded fields, so that each part keeps its
 * offset whatever the length of its text.
 */
#include "tests/support/record_bytes.h"

std::string field(const std::string& text, std::size_t maximum) {
  std::string bytes(1 + maximum, '\0');
  const std::size_t kept = text.size() < maximum ? text.size() : maximum;
  bytes[0] = static_cast<char>(kept);
  bytes.replace(1, kept, text, 0, kept);
  return bytes;
}

std::string oldRecords(std::size_t count, std::size_t recordSize) {
  std::string bytes(count * recordSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The remainder plus 1 lies in 1 to 250, so no byte is 0. With records of 6916 bytes, record 0
    // begins with 1 and record 1 with 217.
    bytes[i] = static_cast<char>(1 + (i * 13 + i / recordSize * 31 + i / 256) % 250);
  }
  return bytes;
}

std::string npcRecord(const std::string& name, const std::vector<std::string>& huh,
                      const std::vector<Keyword>& keywords) {
  std::string bytes = field(name, 15);
  for (std::size_t j = 0; j < 5; ++j) {
    if (j >= keywords.size()) {
      // As long as a used slot: 1 + 5 * 76 + 16 = 397 bytes.
      bytes += std::string(397, '\0');
      continue;
    }
    const Keyword& keyword = keywords[j];
    bytes += static_cast<char>(keyword.lines.size());
    for (std::size_t i = 0; i < 5; ++i) {
      bytes += field(i < keyword.lines.size() ? keyword.lines[i] : "", 75);
    }
    bytes += field(keyword.word, 15);
  }
  for (std::size_t k = 0; k < 3; ++k) bytes += field(k < huh.size() ? huh[k] : "", 60);
  bytes += static_cast<char>(keywords.size());
  bytes += static_cast<char>(huh.size());
  return bytes;
}
