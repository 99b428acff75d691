#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// One keyword of an NPC with up to five lines of its answer: 397 bytes.
struct KeywordEntry {
  std::uint8_t lineCount;
  unsigned char lines[5][76];  // short strings of at most 75 characters
  unsigned char keyword[16];   // short string of at most 15 characters
};

// One NPC as the game reads it from "npc.dat": 2186 bytes, no gaps, counts last.
struct NpcRecord {
  unsigned char name[16];         // short string of at most 15 characters
  KeywordEntry keywords[5];       // slots above keywordCount are empty entries
  unsigned char huhLines[3][61];  // short strings of at most 60 characters
  std::uint8_t keywordCount;
  std::uint8_t huhCount;
};

constexpr std::uint16_t npcRecordSize = 2186;

static_assert(sizeof(KeywordEntry) == 397);
static_assert(offsetof(KeywordEntry, lines) == 1);
static_assert(offsetof(KeywordEntry, keyword) == 381);
static_assert(sizeof(NpcRecord) == npcRecordSize);
static_assert(offsetof(NpcRecord, keywords) == 16);
static_assert(offsetof(NpcRecord, huhLines) == 2001);
static_assert(offsetof(NpcRecord, keywordCount) == 2184);
static_assert(offsetof(NpcRecord, huhCount) == 2185);

// Both resets clear the whole image, the bytes behind every string length included, so the same
// source always gives the same file.
inline void resetEntry(KeywordEntry& entry) {
  std::memset(&entry, 0, sizeof entry);
}
inline void resetRecord(NpcRecord& record) {
  std::memset(&record, 0, sizeof record);
}
