/*
 * Converts signed decimal and "$" hexadecimal tokens to 32-bit values. tokenValue gives the same
 * false for a malformed token and one too large; tokenOutOfRange tells them apart by checking the
 * digits first and then asking tokenValue. tokenRangeText looks no further than the sign and "$",
 * so it suits tokens that tokenOutOfRange has accepted.
 */
#include "common/number_token.h"

#include <charconv>
#include <system_error>

namespace {

int hexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool tokenValue(const unsigned char* token, std::size_t length, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < length && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  if (i == length) return false;

  if (token[i] == '$') {
    ++i;
    if (i == length) return false;
    // The unsigned type makes from_chars refuse a second sign, as in "$-1", and report more than
    // 32 significant bits as an error.
    std::uint32_t bits = 0;
    const char* const first = reinterpret_cast<const char*>(token + i);
    const char* const last = reinterpret_cast<const char*>(token + length);
    const std::from_chars_result read = std::from_chars(first, last, bits, 16);
    if (read.ec != std::errc() || read.ptr != last) return false;
    // Wraps modulo 2^32: "-$1" becomes FFFFFFFF, which is -1, the same as "$FFFFFFFF".
    if (negative) bits = 0u - bits;
    value = static_cast<std::int32_t>(bits);
    return true;
  }

  // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t magnitude = 0;
  const char* const first = reinterpret_cast<const char*>(token + i);
  const char* const last = reinterpret_cast<const char*>(token + length);
  const std::from_chars_result read = std::from_chars(first, last, magnitude);
  if (read.ec != std::errc() || read.ptr != last || magnitude > limit) return false;
  // Negated while unsigned, because 2147483648 does not fit a positive std::int32_t.
  value = negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(magnitude))
                   : static_cast<std::int32_t>(magnitude);
  return true;
}

bool tokenOutOfRange(const unsigned char* token, std::size_t length) {
  std::size_t i = 0;
  if (i < length && (token[i] == '+' || token[i] == '-')) ++i;
  const bool hexadecimal = i < length && token[i] == '$';
  if (hexadecimal) ++i;
  if (i == length) return false;
  for (; i < length; ++i) {
    const bool digit = hexadecimal ? hexDigit(token[i]) >= 0 : token[i] >= '0' && token[i] <= '9';
    if (!digit) return false;
  }
  std::int32_t value = 0;
  // The form is known to be right here, so tokenValue can fail only for the size of the number.
  return !tokenValue(token, length, value);
}

const char* tokenRangeText(const unsigned char* token, std::size_t length) {
  std::size_t i = 0;
  if (i < length && (token[i] == '+' || token[i] == '-')) ++i;
  return i < length && token[i] == '$' ? "$0..$FFFFFFFF (32 bits)" : "-2147483648..2147483647";
}
