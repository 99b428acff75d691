#pragma once

#include <string>
#include <vector>

// An NPC text "villagers" of count NPCs "Folk n", each with one Huh line and the keyword "job"
// answered "I am n.", every line ended by end.
std::string npcText(int count, const std::string& end = "\r\n");

// A keyword of an NPC and its answer lines.
struct Keyword {
  std::string word;
  std::vector<std::string> lines;
};

// The line of npcmake's table for an NPC, as the terminal gets it: the name as shown (at most 15
// characters) and the Huh count, each filled with blanks to 17 characters, the keyword count,
// CR LF.
std::string npcTableLine(const std::string& shownName, std::size_t huhCount,
                         std::size_t keywordCount);
