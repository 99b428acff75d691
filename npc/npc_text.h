#pragma once

#include <cstdint>

#include "common/short_string.h"

// The count parser of npc.txt: every character counts by its place in "0123456789ABCDEF"
// (letters in either case, anything else 0), one leading "-" negates, all in wrapping 32 bits.
std::int32_t textToNumber(const ShortString& text);
std::uint8_t digitValue(unsigned char c);
std::int32_t powerOfBase(std::uint8_t n, std::uint8_t base);

// a to z become A to Z; every other byte stays as it is.
inline unsigned char upperByte(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}
ShortString upperCopy(const ShortString& text);
// Appends blanks until the text is at least width characters long (width up to 255).
ShortString padRight(const ShortString& text, std::int32_t width);
// Decimal digits with a leading "-" for a negative value.
ShortString numberToText(std::int32_t value);
