#pragma once

// The hidden names of the new files that rebuilt files are written into before they take the old
// ones' places, on either system: "." base "." tag ".new", the tag six lower-case letters and
// digits.

#include <string>
#include <string_view>

constexpr int uniqueTagLength = 6;

// A tag made from entropy (the clock and the process, as the system host gives them) and a count
// of the calls of the process, so that it differs from run to run and from call to call.
std::string uniqueTag(unsigned long long entropy);

// True when entry (a name in a directory) is a new file of base.
bool isNewFileOf(std::string_view entry, std::string_view base);
// True when entry is an old file of base kept aside under a hidden name of the same form, ending
// in ".old" (the copy of a copy in place; on Windows the old file ReplaceFileW moves aside).
bool isOldFileOf(std::string_view entry, std::string_view base);
