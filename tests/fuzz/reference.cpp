/*
 * Recomputes number tokens, counts and source-text reading in the plainest way, as the expected
 * results for the targets. A ModelText settles its end, its encoding and its line-end rule once in
 * the constructor, and the readers then only move position forward. The first invalid number sets
 * failed, after which position stays put and the readers give empty lines and zeros.
 */
#include "tests/fuzz/reference.h"

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  const std::string digits = "0123456789abcdef";
  char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  std::size_t at = digits.find(lower);
  return lower == '\0' || at == std::string::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::optional<std::int32_t> modelToken(const std::string& token) {
  std::size_t i = 0;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    i = 1;
  }
  if (i == token.size()) return std::nullopt;
  if (token[i] == '$') {
    std::string digits = token.substr(i + 1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
      if (hexValue(c) < 0) return std::nullopt;
    }
    // Leading zeros go before the size limit is applied, so "$00000000FF" is 255 although it has
    // ten digits. Eight significant digits fill 32 bits, and "$FFFFFFFF" comes out as -1.
    std::size_t first = digits.find_first_not_of('0');
    std::string significant = first == std::string::npos ? "" : digits.substr(first);
    if (significant.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : significant) value = value * 16 + static_cast<std::uint32_t>(hexValue(c));
    if (negative) value = ~value + 1;
    return static_cast<std::int32_t>(value);
  }
  std::string digits = token.substr(i);
  for (char c : digits) {
    if (!isDigit(c)) return std::nullopt;
  }
  std::size_t first = digits.find_first_not_of('0');
  std::string significant = first == std::string::npos ? "" : digits.substr(first);
  // Ten digits at most keep the sum far inside 64 bits. The sign is applied before the range test,
  // so "-2147483648" is accepted and "2147483648" is not.
  if (significant.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (char c : significant) value = value * 10 + (c - '0');
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t modelTextToNumber(const std::string& text) {
  std::string copy = text;
  bool negative = false;
  if (!copy.empty() && copy[0] == '-') {
    negative = true;
    copy.erase(0, 1);
  }
  // Each place weighs ten times the next, all modulo 2^32: Horner's rule gives the same sum.
  std::uint32_t total = 0;
  // Characters that are no hex digit count as 0 but still take a place: "1x2" gives 102. Letters
  // keep their hex value while the base stays ten, so "2f" gives 35.
  for (char c : copy) {
    int digit = hexValue(c);
    total = total * 10u + static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
  }
  if (negative) total = 0u - total;
  return static_cast<std::int32_t>(total);
}

ModelText::ModelText(const std::string& text) : bytes(text) {
  end = bytes.find('\x1a');
  if (end == std::string::npos) end = bytes.size();
  utf16 = bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
  // Two ASCII characters in UTF-16 without a mark: a NUL and another byte, twice alike.
  if (bytes.size() >= 4) {
    const bool nul[4] = {bytes[0] == '\0', bytes[1] == '\0', bytes[2] == '\0', bytes[3] == '\0'};
    utf16 = utf16 || (nul[0] && !nul[1] && nul[2] && !nul[3]) ||
            (!nul[0] && nul[1] && !nul[2] && nul[3]);
  }
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) position = 3;
  // The first line end behind the byte-order mark decides.
  std::size_t first = bytes.find_first_of("\r\n", position);
  // With no line end at all, first is npos and the comparison fails, so the CR rule holds. A line
  // end behind the Ctrl-Z does not decide either.
  lfLineEnds = first < end && bytes[first] == '\n';
}

bool ModelText::endsLineAt(std::size_t at) const {
  return bytes[at] == '\r' || (lfLineEnds && bytes[at] == '\n');
}

void ModelText::skipLine() {
  if (failed) return;
  while (position < end) {
    char c = bytes[position++];
    if (c == '\r' || (lfLineEnds && c == '\n')) {
      // The LF of a CR LF pair is taken under both rules; left in place, it would start the next
      // line or count as an empty one.
      if (c == '\r' && position < end && bytes[position] == '\n') ++position;
      return;
    }
  }
}

std::string ModelText::readLine(std::size_t maxLength) {
  lineLength = 0;
  byteAfterCut = -1;
  highByte = false;
  if (failed) return std::string();
  std::size_t lineEnd = position;
  while (lineEnd < end && !endsLineAt(lineEnd)) ++lineEnd;
  lineLength = lineEnd - position;
  // Only the returned part is cut. For "abcdef" with a maximum of 4, this gives "abcd", lineLength
  // is 6 and byteAfterCut is the code of 'e'.
  std::string line = bytes.substr(position, lineLength < maxLength ? lineLength : maxLength);
  if (lineLength > maxLength)
    byteAfterCut = static_cast<unsigned char>(bytes[position + maxLength]);
  for (std::size_t at = position; at < lineEnd; ++at) {
    if (static_cast<unsigned char>(bytes[at]) >= 0x80) highByte = true;
  }
  // Moving to the line end first lets skipLine take just the terminator, so the cut part is never
  // read as a further line.
  position = lineEnd;
  skipLine();
  return line;
}

std::int32_t ModelText::readNumber() {
  // CR and LF are at most 32 as well, so the search for a number runs on across empty lines.
  if (failed) return 0;
  while (position < end && static_cast<unsigned char>(bytes[position]) <= 32) ++position;
  std::string token;
  // A token stops at 32 characters, and the rest stays for the next read. The line end is not
  // consumed either; that is left to skipLine.
  while (position<end&& static_cast<unsigned char>(bytes[position])> 32 && token.size() < 32) {
    token += bytes[position++];
  }
  if (token.empty()) return 0;
  std::optional<std::int32_t> value = modelToken(token);
  if (!value) {
    failed = true;
    return 0;
  }
  return *value;
}
