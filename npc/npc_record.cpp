/*
 * Zeroes the whole image of an entry or record, count bytes included.
 */
#include "npc/npc_record.h"

#include <cstring>

void resetEntry(KeywordEntry& entry) {
  std::memset(&entry, 0, sizeof entry);
}

void resetRecord(NpcRecord& record) {
  std::memset(&record, 0, sizeof record);
}
