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
