#pragma once

#include <cstddef>
#include <cstdint>

// Converts a number token of a source text: an optional "+" or "-", then decimal digits in the
// signed 32-bit range, or "$" and hexadecimal digits with at most 32 significant bits (read as
// two's complement). The token is judged whole; gives false for an invalid one.
bool tokenValue(const unsigned char* token, std::size_t length, std::int32_t& value);

// True when the token is written as a number (sign, then decimal or "$" and hexadecimal digits)
// but its value does not fit into 32 bits.
bool tokenOutOfRange(const unsigned char* token, std::size_t length);
// The range a token of that form must lie in: "-2147483648..2147483647" for a decimal one.
const char* tokenRangeText(const unsigned char* token, std::size_t length);
