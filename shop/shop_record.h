#pragma once

#include <cstddef>
#include <cstdint>

#include "shop/shop_settings.h"

// One of the fifteen item slots of a shop record, byte-packed as the game reads it. Only the
// name's length byte and characters and the three numbers are ever written; slotTail and the
// name bytes behind the length belong to the game and are carried over.
struct ShopItem {
  unsigned char itemName[256];  // short string of at most 255 characters
  unsigned char number2;        // low 8 bits of the second number
  unsigned char number1[4];     // the first number, signed 32-bit, little-endian
  unsigned char number3;        // low 8 bits of the third number
  unsigned char slotTail[3];
};
static_assert(sizeof(ShopItem) == 265);
static_assert(offsetof(ShopItem, itemName) == 0);
static_assert(offsetof(ShopItem, number2) == 256);
static_assert(offsetof(ShopItem, number1) == 257);
static_assert(offsetof(ShopItem, number3) == 261);
static_assert(offsetof(ShopItem, slotTail) == 262);

constexpr int shopItemCount = 15;
// A shop's text opens with seven heading lines, which the update skips and the dump writes.
constexpr int shopHeadingLines = 7;
constexpr std::size_t shopItemsOffset = 261;
constexpr std::size_t shopTailOffset = shopItemsOffset + shopItemCount * sizeof(ShopItem);
static_assert(shopTailOffset == 4236);

// The record of a shop, with room for the larger of the two: the shops differ only in the length
// of recordTail, and a record of the smaller is the first recordSize bytes of this.
struct ShopRecord {
  unsigned char recordHead[shopItemsOffset];
  ShopItem items[shopItemCount];
  unsigned char recordTail[largestShopRecordSize - shopTailOffset];
};
static_assert(sizeof(ShopRecord) == largestShopRecordSize);
static_assert(offsetof(ShopRecord, items) == 261);
static_assert(offsetof(ShopRecord, items) + 14 * sizeof(ShopItem) == 3971);  // slot 15
static_assert(offsetof(ShopRecord, recordTail) == 4236);

// Record offset of slot i (1 to 15).
constexpr std::size_t slotOffset(int i) {
  return shopItemsOffset + sizeof(ShopItem) * static_cast<std::size_t>(i - 1);
}
static_assert(slotOffset(1) == 261 && slotOffset(2) == 526 && slotOffset(15) == 3971);

// Stores the first number little-endian, whatever the byte order of the host.
inline void storeNumber1(ShopItem& item, std::int32_t value) {
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    item.number1[i] = static_cast<unsigned char>(bits & 0xFF);
    bits >>= 8;
  }
}

// The low 8 bits of a number, negative values taken in two's complement (-1 gives 255).
inline unsigned char lowByte(std::int32_t value) {
  return static_cast<unsigned char>(static_cast<std::uint32_t>(value) & 0xFF);
}
