/*
 * Finds control bytes and the UTF-8 forms of hidden controls, and either spells them out
 * (printableText) or overwrites them with "?" (maskControls). Both use the same two tests,
 * isControlByte and hiddenControlAt, so a change to a test alters both. Other bytes, malformed
 * UTF-8 included, pass unchanged.
 */
#include "common/printable_text.h"

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isControlByte(unsigned char c) {
  return (c < 32 && c != '\t') || c == 127;
}

}  // namespace

bool isHiddenControl(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// at must not exceed count, or left wraps to a huge number. c is set only when the result is not
// 0.
std::size_t hiddenControlAt(const unsigned char* chars, std::size_t count, std::size_t at,
                            char32_t& c) {
  // U+0080 to U+009F are C2 80 to C2 9F; U+202A to U+202E are E2 80 AA to E2 80 AE, and U+2066
  // to U+2069 are E2 81 A6 to E2 81 A9.
  const std::size_t left = count - at;
  if (left >= 2 && chars[at] == 0xC2 && chars[at + 1] >= 0x80 && chars[at + 1] <= 0x9F) {
    c = chars[at + 1];
    return 2;
  }
  if (left >= 3 && chars[at] == 0xE2 && (chars[at + 1] == 0x80 || chars[at + 1] == 0x81)) {
    // E2 80 AE gives 2000h + 0 + 2Eh = U+202E; E2 81 A6 gives 2000h + 40h + 26h = U+2066.
    const char32_t value = 0x2000 + ((chars[at + 1] & 0x3Fu) << 6) + (chars[at + 2] & 0x3Fu);
    // Without the test for a continuation byte, E2 80 2E would also count as U+202E.
    if ((chars[at + 2] & 0xC0) == 0x80 && isHiddenControl(value)) {
      c = value;
      return 3;
    }
  }
  return 0;
}

std::string printableText(const unsigned char* chars, std::size_t count) {
  std::string text;
  text.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char c = chars[i];
    char32_t hidden = 0;
    if (isControlByte(c)) {
      text += "\\x";
      text += hexDigits[c >> 4];
      text += hexDigits[c & 15];
    } else if (c >= 0xC2 && c <= 0xE2) {
      const std::size_t length = hiddenControlAt(chars, count, i, hidden);
      if (length == 0) {
        text += static_cast<char>(c);
        continue;
      }
      text += "U+";
      // Four digits are enough, as the highest hidden control is U+2069.
      for (int shift = 12; shift >= 0; shift -= 4) text += hexDigits[(hidden >> shift) & 15];
      // The loop's own step passes the last byte of the sequence.
      i += length - 1;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

std::string printableText(const std::string& text) {
  return printableText(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

void maskControls(unsigned char* chars, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    char32_t hidden = 0;
    if (isControlByte(chars[i])) {
      chars[i] = '?';
    } else if (const std::size_t length = hiddenControlAt(chars, count, i, hidden)) {
      for (std::size_t k = 0; k < length; ++k) chars[i + k] = '?';
      i += length - 1;
    }
  }
}
