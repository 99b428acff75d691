/*
 * Runs tokenValue over a table of tokens and compares each outcome, a 32-bit value or a refusal,
 * with the expected one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/number_token.h"

namespace {

// Folds the bool result and the out parameter of tokenValue into one optional, so a refused token
// compares as nullopt and cannot be mistaken for a 0.
std::optional<std::int32_t> convert(const std::string& token) {
  std::int32_t value = 12345;
  if (!tokenValue(reinterpret_cast<const unsigned char*>(token.data()), token.size(), value)) {
    return std::nullopt;
  }
  return value;
}

struct TokenCase {
  const char* token;
  std::optional<std::int32_t> value;
};

TEST(TokenValue, ConvertsEveryRowOfTheTable) {
  // Decimal tokens must fit the signed range, while hexadecimal ones may fill all 32 bits:
  // $FFFFFFFF gives -1. Nine digits pass with a leading zero, as $000000001 does, but $100000000
  // overflows.
  const TokenCase cases[] = {
      {"42", 42},
      {"+5", 5},
      {"-0", 0},
      {"0007", 7},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", INT32_MIN},
      {"-2147483649", std::nullopt},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$000000001", 1},
      {"$100000000", std::nullopt},
      {"$", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+$", std::nullopt},
      {"12abc", std::nullopt},
      {"1.5", std::nullopt},
      {"1,000", std::nullopt},
      {"0x1F", std::nullopt},
      {"+-5", std::nullopt},
      {"5-", std::nullopt},
      {"$1G", std::nullopt},
      {"$$1", std::nullopt},
      {"00000000000000000000000000000042", 42},
      {"11111111111111111111111111111111", std::nullopt},
  };
  for (const TokenCase& c : cases) {
    EXPECT_EQ(convert(c.token), c.value) << "token " << c.token;
  }
}

}  // namespace
