/*
 * Builds byte strings of an exact size in memory, field over zeros and oldRecords from a pattern
 * computed from each byte's position.
 */
#include "tests/support/record_bytes.h"

std::string field(const std::string& text, std::size_t maximum) {
  std::string bytes(1 + maximum, '\0');
  const std::size_t kept = text.size() < maximum ? text.size() : maximum;
  // The length byte counts the bytes kept: "abcdef" with maximum 4 gives 4, then "abcd".
  bytes[0] = static_cast<char>(kept);
  bytes.replace(1, kept, text, 0, kept);
  return bytes;
}

std::string oldRecords(std::size_t count, std::size_t recordSize) {
  std::string bytes(count * recordSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The remainder is 0 to 249, so adding 1 rules out 0; i = 20 in the first record gives 260 %
    // 250 + 1 = 11.
    bytes[i] = static_cast<char>(1 + (i * 13 + i / recordSize * 31 + i / 256) % 250);
  }
  return bytes;
}
