// The token conversion against its model, on tokens of any bytes and length.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/number_token.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int32_t value = 12345;
  bool valid = tokenValue(data, size, value);
  std::optional<std::int32_t> expected =
      modelToken(std::string(reinterpret_cast<const char*>(data), size));
  require(valid == expected.has_value(), "the token is judged as the model judges it");
  if (valid) require(value == *expected, "the token's value is the model's");
  if (valid && size > 0 && data[0] != '$' && data[0] != '+' && data[0] != '-') {
    // A plain decimal token without leading zeros reads back as its own digits.
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.size() == 1 || text[0] != '0') {
      require(std::to_string(value) == text, "a plain decimal token gives its own digits");
    }
  }
  return 0;
}
