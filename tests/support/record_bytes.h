#pragma once

// The bytes of the game's data files as a test lays or expects them.

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/npc_texts.h"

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

// The npc.dat record of an NPC with these texts (each cut to its field) and counts: the name, five
// keyword slots (the line count, five answer lines and the keyword; zeros for a slot not used),
// three Huh lines, the keyword count and the Huh count.
std::string npcRecord(const std::string& name, const std::vector<std::string>& huh,
                      const std::vector<Keyword>& keywords);
