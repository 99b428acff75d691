#pragma once

#include <cstdint>
#include <string>

// A data file of one kind given where another kind is meant (the armour shop's file to the weapon
// shop's tool, a shop file to npcdump) shows in its size: it is no whole number of the tool's
// records. The kinds of data file the tools know, with their record sizes.
struct RecordFileKind {
  const char* dataName;
  std::uint16_t recordSize;
};
extern const RecordFileKind recordFileKinds[3];

// Empty when size bytes are a whole number of recordSize-byte records, or fewer than one record
// that are no whole number of another kind's records either. Otherwise what is wrong with them:
// "its 20667 bytes are not a whole number of 6916-byte records", followed by "; they are 3
// records of 6889 bytes, so it may be armshop.dat" when the size is a whole number of another
// kind's records; for fewer than one record (an npc.dat of three NPCs given to wepmake) "its 6558
// bytes are less than one 6916-byte record; they are 3 records of 2186 bytes, so it may be
// npc.dat".
std::string recordSizeMismatch(std::int64_t size, std::uint16_t recordSize);

// The same for a data file the user names (--data): there a file of fewer than one record is
// refused too, unless it is empty, since a file of notes given by mistake would otherwise be
// overwritten with records: "its 18 bytes are less than one 6916-byte record and it is not
// empty, so it is no data file".
std::string namedFileSizeMismatch(std::int64_t size, std::uint16_t recordSize);
