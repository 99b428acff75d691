#pragma once

// The bytes of the game's data files as a test lays or expects them.

#include <cstddef>
#include <string>

// The bytes of one record of each data file.
constexpr std::size_t npcDatRecordSize = 2186;
constexpr std::size_t wepshopDatRecordSize = 6916;
constexpr std::size_t armshopDatRecordSize = 6889;

// A short string field of 1 + maximum bytes: the length, the text (cut to maximum bytes), zeros
// behind it.
std::string field(const std::string& text, std::size_t maximum);

// count old shop records of recordSize bytes (the wepmake build's by default) as the game left
// them: no byte 0, and every record different, so that a record or byte a run must keep shows.
std::string oldRecords(std::size_t count, std::size_t recordSize = wepshopDatRecordSize);
