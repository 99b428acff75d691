#pragma once

#include <cstdint>

// What makes one shop's tools out of the common shop code: the data file beside the program, the
// source text in the current directory, the size of one shop record, and the tools' names. The
// two shops differ in nothing else; these are the one place their record sizes are written (the
// build prints them from here with shop/record_sizes.cpp for the scripts that lay a blank data
// file).
struct ShopSettings {
  const char* dataName;      // "wepshop.dat"
  const char* sourceName;    // "wep.txt"
  std::uint16_t recordSize;  // bytes of one record
  const char* updaterName;   // "wepmake"
  const char* dumperName;    // "wepdump"
};

inline constexpr ShopSettings weaponShop{"wepshop.dat", "wep.txt", 6916, "wepmake", "wepdump"};
inline constexpr ShopSettings armourShop{"armshop.dat", "arm.txt", 6889, "armmake", "armdump"};

// Every shop, for the build's list of record sizes.
inline constexpr const ShopSettings* everyShop[] = {&weaponShop, &armourShop};

// The larger of the two record sizes, which a record in memory has room for.
inline constexpr std::uint16_t largestShopRecordSize =
    weaponShop.recordSize > armourShop.recordSize ? weaponShop.recordSize : armourShop.recordSize;
