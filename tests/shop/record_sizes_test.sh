#!/usr/bin/env bash
# record_sizes_test.sh COMPILER SOURCE_DIR RECORD_SIZES_TXT
# The build's list of record sizes comes from the compiled settings, not from their spelling:
# record_sizes.txt holds what shop_settings.h gives, and shop/record_sizes.cpp prints the sizes
# of settings written in another form (designated initializers, other sizes, a comment inside
# and the lines wrapped) as they are.
set -euo pipefail
compiler=$1
source_dir=$2
record_sizes=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "$1: expected"
    printf '%s\n' "$2"
    echo "got"
    printf '%s\n' "$3"
    failures=$((failures + 1))
  fi
}

# The build's file against the project's settings, compiled here on their own.
"$compiler" -std=c++20 -I"$source_dir" "$source_dir/shop/record_sizes.cpp" -o "$work/sizes"
expect "record_sizes.txt of the build" "$("$work/sizes")" "$(cat "$record_sizes")"
expect "the sizes of the settings" "wepshop.dat 6916
armshop.dat 6889" "$(cat "$record_sizes")"

# The same program on settings written otherwise.
mkdir -p "$work/other/shop"
cat >"$work/other/shop/shop_settings.h" <<'SETTINGS'
#pragma once
#include <cstdint>
struct ShopSettings {
  const char* dataName;
  const char* sourceName;
  std::uint16_t recordSize;
  const char* updaterName;
  const char* dumperName;
};
inline constexpr ShopSettings weaponShop{
    .dataName = "wepshop.dat",
    .sourceName = "wep.txt",
    .recordSize = 0x1000 + /* headings */ 17,
    .updaterName = "wepmake",
    .dumperName = "wepdump"};
inline constexpr ShopSettings armourShop = {.dataName = "armshop.dat", .sourceName = "arm.txt",
                                            .recordSize = 99, .updaterName = "armmake",
                                            .dumperName = "armdump"};
inline constexpr const ShopSettings* everyShop[] = {&armourShop, &weaponShop};
SETTINGS
"$compiler" -std=c++20 -I"$work/other" "$source_dir/shop/record_sizes.cpp" -o "$work/other_sizes"
expect "settings with designated initializers" "armshop.dat 99
wepshop.dat 4113" "$("$work/other_sizes")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "record sizes: 3 checks passed"
