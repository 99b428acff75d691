/*
 * Converts between short strings and 32-bit numbers, and upper-cases and pads such strings.
 * Parsing goes from textToNumber through powerOfBase for the weight of a place and digitValue for
 * its digit, with no error result for odd characters.
 */
#include "npc/npc_text.h"

std::uint8_t digitValue(unsigned char c) {
  static const char digits[] = "0123456789ABCDEF";
  unsigned char upper = upperByte(c);
  // Entry 0 is not searched, because "0" and an unknown character both end in the final return of
  // 0.
  for (std::uint8_t entry = 15; entry >= 1; --entry) {
    if (static_cast<unsigned char>(digits[entry]) == upper) return entry;
  }
  return 0;
}

std::int32_t powerOfBase(std::uint8_t n, std::uint8_t base) {
  std::uint32_t result = 1;
  // Gives base to the power n - 1: n = 3 with base 10 gives 100, n = 1 gives 1.
  for (int factor = 1; factor < n; ++factor) result *= base;
  return static_cast<std::int32_t>(result);
}

std::int32_t textToNumber(const ShortString& text) {
  const unsigned char* chars = text.chars;
  std::uint8_t length = text.length;
  bool negative = false;
  if (length > 0 && chars[0] == '-') {
    negative = true;
    ++chars;
    --length;
  }
  std::uint32_t total = 0;
  // "12A" gives 1 * 100 + 2 * 10 + 10 = 130.
  for (int i = 1; i <= length; ++i) {
    std::uint32_t weight =
        static_cast<std::uint32_t>(powerOfBase(static_cast<std::uint8_t>(length - i + 1), 10));
    total += digitValue(chars[i - 1]) * weight;
  }
  if (negative) total = 0u - total;
  return static_cast<std::int32_t>(total);
}

ShortString upperCopy(const ShortString& text) {
  ShortString copy{};
  copy.length = text.length;
  for (std::uint8_t i = 0; i < text.length; ++i) copy.chars[i] = upperByte(text.chars[i]);
  return copy;
}

ShortString padRight(const ShortString& text, std::int32_t width) {
  ShortString padded = text;
  // The length is a byte and never reaches 256, so a larger width would loop forever.
  if (width > 255) width = 255;
  while (padded.length < width) padded.chars[padded.length++] = ' ';
  return padded;
}

ShortString numberToText(std::int32_t value) {
  ShortString text{};
  // Negated as unsigned, since 2147483648 does not fit the signed type.
  std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  unsigned char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<unsigned char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text.chars[text.length++] = '-';
  while (count > 0) text.chars[text.length++] = digits[--count];
  return text;
}
