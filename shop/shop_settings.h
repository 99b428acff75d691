#pragma once

#include <cstddef>
#include <cstdint>

// The three settings that make one shop updater out of the common source: the data file beside
// the program, the source text in the current directory and the size of one shop record. The
// build gives them (wepmake and armmake are built from the same files).
#if !defined(GAMEDATA_SHOP_DATA_NAME) || !defined(GAMEDATA_SHOP_SOURCE_NAME) || \
    !defined(GAMEDATA_SHOP_RECORD_SIZE)
#error "the shop updater is built with its data name, source name and record size"
#endif

constexpr const char* shopDataName = GAMEDATA_SHOP_DATA_NAME;
constexpr const char* shopSourceName = GAMEDATA_SHOP_SOURCE_NAME;
constexpr std::uint16_t shopRecordSize = GAMEDATA_SHOP_RECORD_SIZE;

// A shop tool is named after its source text and what it does: "wep.txt" and "make" give
// "wepmake".
struct ShopToolName {
  char text[16];
};
constexpr ShopToolName shopToolNameOf(const char* doing) {
  ShopToolName name{};
  std::size_t length = 0;
  for (const char* p = shopSourceName; *p != '\0' && *p != '.' && length < 11; ++p) {
    name.text[length++] = *p;
  }
  for (std::size_t i = 0; i < 4 && doing[i] != '\0'; ++i) name.text[length++] = doing[i];
  return name;
}
inline constexpr ShopToolName shopMakerName = shopToolNameOf("make");
inline constexpr ShopToolName shopDumperName = shopToolNameOf("dump");
