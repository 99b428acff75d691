#pragma once

#include <cstdint>
#include <string>

#include "common/short_string.h"

// How the count parser read a count line that is not a plain number (one optional "-" and the
// digits 0 to 9, in 32 bits), said for the user: 'the count line "2 " reads as 20: a blank
// counts as the digit 0'. Empty for a plain number. value is the line's textToNumber.
std::string countLineReading(const ShortString& line, std::int32_t value);
