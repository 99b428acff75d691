/*
 * Builds NPC source texts and table lines by joining strings.
 */
#include "tests/support/npc_texts.h"

std::string npcText(int count, const std::string& end) {
  std::string text = "villagers" + end;
  // With count 0 only the villagers line and EOF remain.
  for (int n = 0; n < count; ++n) {
    text += "#@Folk " + std::to_string(n) + end + "1" + end + "Eh?" + end + "1" + end + "job" +
            end + "1" + end + "I am " + std::to_string(n) + "." + end;
  }
  return text + "EOF" + end;
}

namespace {

// Fills but never cuts: a text already width long or longer comes back unchanged, with no blank
// behind it.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string npcTableLine(const std::string& shownName, std::size_t huhCount,
                         std::size_t keywordCount) {
  return padded(shownName, 17) + padded(std::to_string(huhCount), 17) +
         std::to_string(keywordCount) + "\r\n";
}
