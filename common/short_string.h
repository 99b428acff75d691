#pragma once

#include <cstddef>
#include <cstdint>

// A length byte followed by up to 255 single-byte characters of the DOS code page. Record fields
// are short strings of a smaller maximum, stored as raw byte arrays of 1 + maximum bytes.
struct ShortString {
  std::uint8_t length;
  unsigned char chars[255];
};
static_assert(sizeof(ShortString) == 256);

// Writes the length byte and the first min(count, maxLength) characters into a short-string field
// of 1 + maxLength bytes. The bytes behind the new length are left as they are.
void storeShortString(unsigned char* field, std::uint8_t maxLength, const unsigned char* chars,
                      std::size_t count);
