#pragma once

// The two shops' programs as the end-to-end tests run them: the WEPMAKE_PATH, WEPDUMP_PATH,
// ARMMAKE_PATH and ARMDUMP_PATH of the test program that includes this, with the text, the data
// file and the record size of each shop.

#include <cstddef>
#include <ostream>

#include "tests/support/built_path.h"
#include "tests/support/record_bytes.h"

struct ShopTools {
  const char* updater;  // "wepmake" or "armmake"
  const char* updaterPath;
  const char* dumper;  // "wepdump" or "armdump"
  const char* dumperPath;
  const char* dataName;
  const char* sourceName;
  std::size_t recordSize;
};

inline void PrintTo(const ShopTools& tools, std::ostream* out) {
  *out << tools.updater << " and " << tools.dumper;
}

inline const ShopTools weaponShopTools{"wepmake",           WEPMAKE_PATH,  "wepdump",
                                       WEPDUMP_PATH,        "wepshop.dat", "wep.txt",
                                       wepshopDatRecordSize};
inline const ShopTools armourShopTools{"armmake",           ARMMAKE_PATH,  "armdump",
                                       ARMDUMP_PATH,        "armshop.dat", "arm.txt",
                                       armshopDatRecordSize};
