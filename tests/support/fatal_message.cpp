/*
 * Matches text against the fatal message's fixed layout, piece by piece at known offsets.
 */
#include "tests/support/fatal_message.h"

#include <cstddef>

bool isFatalMessage(const std::string& text, int number) {
  auto hex = [&](std::size_t from) {
    for (std::size_t i = from; i < from + 4; ++i) {
      const char c = text[i];
      if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
  };
  // Adding 1000 and dropping the first digit keeps leading zeros: 5 gives 1005, then 005.
  const std::string digits = std::to_string(1000 + number).substr(1);
  // The size test comes first, so the fixed offsets stay inside text.
  return text.size() == 33 && text.compare(0, 14, "Runtime error ") == 0 &&
         text.compare(14, 3, digits) == 0 && text.compare(17, 4, " at ") == 0 && hex(21) &&
         text[25] == ':' && hex(26) && text.compare(30, 3, ".\r\n") == 0;
}

bool isOutputOfStatus(const std::string& out, int status) {
  return status == 0 ? out.empty() : isFatalMessage(out, status);
}
