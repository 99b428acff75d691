#pragma once

#include <cstddef>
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

// True for the characters of an "EOF" line, in any letter case, which ends the text.
inline bool isEndText(const unsigned char* chars, std::size_t length) {
  return length == 3 && upperByte(chars[0]) == 'E' && upperByte(chars[1]) == 'O' &&
         upperByte(chars[2]) == 'F';
}
// True for a line that starts an NPC block: "#@" and the name.
inline bool startsNpcBlock(const unsigned char* chars, std::size_t length) {
  return length >= 2 && chars[0] == '#' && chars[1] == '@';
}
