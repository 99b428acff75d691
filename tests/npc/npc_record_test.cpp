/*
 * Pins where the slots, answer lines, Huh lines and counts of an NpcRecord lie in its 2186 bytes,
 * and checks that resetRecord and resetEntry zero every byte they are given.
 */
#include "npc/npc_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::size_t offsetIn(const NpcRecord& record, const void* field) {
  return static_cast<std::size_t>(static_cast<const unsigned char*>(field) -
                                  reinterpret_cast<const unsigned char*>(&record));
}

TEST(NpcRecord, FieldsLieAtTheOffsetsTheGameReads) {
  NpcRecord record{};
  // A slot is a count byte, five lines of 76 bytes and a 16-byte keyword, so the keyword lies at 1
  // + 5 * 76 = 381 and the next slot starts 397 bytes on.
  const std::size_t slots[] = {16, 413, 810, 1207, 1604};
  const std::size_t lines[] = {1, 77, 153, 229, 305};
  // The five slots end at 16 + 5 * 397 = 2001, where the Huh lines follow 61 bytes apart.
  const std::size_t huh[] = {2001, 2062, 2123};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(offsetIn(record, &record.keywords[j]), slots[j]);
    EXPECT_EQ(offsetIn(record, &record.keywords[j].lineCount), slots[j]);
    EXPECT_EQ(offsetIn(record, record.keywords[j].keyword), slots[j] + 381);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(offsetIn(record, record.keywords[j].lines[i]), slots[j] + lines[i]);
    }
  }
  for (int k = 0; k < 3; ++k) EXPECT_EQ(offsetIn(record, record.huhLines[k]), huh[k]);
  EXPECT_EQ(offsetIn(record, &record.keywordCount), 2184u);
  EXPECT_EQ(offsetIn(record, &record.huhCount), 2185u);
  EXPECT_EQ(sizeof record, 2186u);
}

TEST(NpcRecord, ResetsClearTheWholeImage) {
  NpcRecord record;
  // The nonzero filler makes any byte that the reset misses show up.
  std::memset(&record, 0xAB, sizeof record);
  resetRecord(record);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (std::size_t i = 0; i < sizeof record; ++i) ASSERT_EQ(bytes[i], 0) << "offset " << i;

  KeywordEntry entry;
  std::memset(&entry, 0xCD, sizeof entry);
  resetEntry(entry);
  const unsigned char* entryBytes = reinterpret_cast<const unsigned char*>(&entry);
  for (std::size_t i = 0; i < sizeof entry; ++i) ASSERT_EQ(entryBytes[i], 0) << "offset " << i;
}

}  // namespace
