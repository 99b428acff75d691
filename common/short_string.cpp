/*
 * Stores counted characters as a length-prefixed field, cutting what does not fit.
 */
#include "common/short_string.h"

#include <cstring>

void storeShortString(unsigned char* field, std::uint8_t maxLength, const unsigned char* chars,
                      std::size_t count) {
  std::size_t length = count < maxLength ? count : maxLength;
  field[0] = static_cast<unsigned char>(length);
  // memmove allows chars to overlap the field.
  if (length > 0) std::memmove(field + 1, chars, length);
}
