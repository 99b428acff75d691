// The count parser and the small text operations of npcmake against their models.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "npc/npc_text.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/reference.h"

namespace {

// The length is held in one byte, so input beyond 255 bytes is dropped: 300 bytes are tested by
// their first 255, and empty input gives an empty text.
ShortString shortOf(const std::uint8_t* data, std::size_t size) {
  ShortString text{};
  text.length = static_cast<std::uint8_t>(size > 255 ? 255 : size);
  std::memcpy(text.chars, data, text.length);
  return text;
}

std::string stringOf(const ShortString& text) {
  return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ShortString text = shortOf(data, size);
  const std::string bytes = stringOf(text);
  std::int32_t value = textToNumber(text);
  require(value == modelTextToNumber(bytes), "textToNumber gives the model's value");
  require(textToNumber(text) == value, "the same text gives the same value twice");

  require(stringOf(numberToText(value)) == std::to_string(value),
          "numberToText gives the decimal digits");

  ShortString upper = upperCopy(text);
  require(upper.length == text.length, "upperCopy keeps the length");
  for (std::size_t i = 0; i < text.length; ++i) {
    unsigned char c = text.chars[i];
    unsigned char want = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
    require(upper.chars[i] == want, "upperCopy changes a to z only");
  }

  // The first input byte also sets the width, from -64 to 191, so negative widths and widths below
  // the text's length occur. A first byte of 10 asks for -54 and must leave the text unpadded.
  std::int32_t width = size > 0 ? static_cast<std::int32_t>(data[0]) - 64 : 0;
  ShortString padded = padRight(text, width);
  std::size_t wanted = width > static_cast<std::int32_t>(text.length)
                           ? static_cast<std::size_t>(width)
                           : static_cast<std::size_t>(text.length);
  require(padded.length == wanted, "padRight pads to the width");
  require(stringOf(padded).compare(0, text.length, bytes) == 0, "padRight keeps the text");
  for (std::size_t i = text.length; i < padded.length; ++i) {
    require(padded.chars[i] == ' ', "padRight pads with blanks");
  }

  // The model gets one character at a time here, which checks the digit lookup apart from the
  // place values: 'f' gives 15 and 'g' gives 0.
  for (std::size_t i = 0; i < text.length; ++i) {
    std::int32_t digit = modelTextToNumber(std::string(1, static_cast<char>(text.chars[i])));
    if (text.chars[i] == '-') digit = 0;
    require(digitValue(text.chars[i]) == digit, "digitValue is the place in the digit table");
  }
  // The product is unsigned so that overflow wraps instead of being undefined. The loop starts at
  // 1, so a first byte of 0 or 1 expects 1, while bytes 3 and 10 expect 100.
  if (size >= 2) {
    std::uint32_t power = 1;
    for (int k = 1; k < data[0]; ++k) power *= data[1];
    require(powerOfBase(data[0], data[1]) == static_cast<std::int32_t>(power),
            "powerOfBase is base to the power n - 1, wrapping");
  }
  return 0;
}
