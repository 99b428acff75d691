/*
 * Builds the whole text in memory: a heading line, seven lines for each NPC and a closing EOF
 * line, which remain even when count is 0.
 */
#include "tests/support/npc_texts.h"

std::string npcText(int count, const std::string& end) {
  std::string text = "villagers" + end;
  for (int n = 0; n < count; ++n) {
    text += "#@Folk " + std::to_string(n) + end + "1" + end + "Eh?" + end + "1" + end + "job" +
            end + "1" + end + "I am " + std::to_string(n) + "." + end;
  }
  return text + "EOF" + end;
}
