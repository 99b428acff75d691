#include "npc/count_line.h"

#include "common/warnings.h"
#include "npc/npc_text.h"

namespace {

std::string shown(const ShortString& text) {
  return printableText(text.chars, text.length);
}

std::string decimal(std::int32_t value) {
  return shown(numberToText(value));
}

// What the count parser makes of a character that is not a digit 0 to 9.
std::string characterRule(unsigned char c) {
  const std::uint8_t digit = digitValue(c);
  std::string what;
  if (c == ' ') {
    what = "a blank";
  } else if (c == '\t') {
    what = "a tab";
  } else if (c < 32 || c == 127) {
    what = std::string("the control character ") + std::to_string(c);
  } else {
    what = std::string("\"") + static_cast<char>(c) + "\"";
  }
  return what + " counts as the digit " + std::to_string(digit);
}

}  // namespace

std::string countLineReading(const ShortString& line, std::int32_t value) {
  std::uint8_t start = line.length > 0 && line.chars[0] == '-' ? 1 : 0;
  // The value the digits stand for, without wrapping.
  std::uint64_t whole = 0;
  bool wrapped = false;
  bool anyDigit = false;
  int odd = -1;  // the first character that is not a digit 0 to 9
  for (std::uint8_t i = start; i < line.length; ++i) {
    const unsigned char c = line.chars[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
    } else if (odd < 0) {
      odd = c;
    }
    if (!wrapped) {
      whole = whole * 10 + digitValue(c);
      wrapped = whole > 0xFFFFFFFFu;
    }
  }
  // A plain number needs no words (and nothing is allocated for it).
  if (!wrapped && line.length > 0 && anyDigit && odd < 0) return std::string();
  const std::string head = std::string("the count line \"") + shown(line) + "\"";
  if (wrapped) {
    return head + " has more digits than a 32-bit number holds; its value wraps to " +
           decimal(value);
  }
  if (line.length == 0) return "the count line is empty and reads as 0";
  if (!anyDigit && value == 0) return head + " holds no digit and reads as 0";
  return head + " reads as " + decimal(value) + ": " +
         characterRule(static_cast<unsigned char>(odd));
}
