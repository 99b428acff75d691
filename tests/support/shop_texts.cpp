/*
 * Builds a fixed shop text in memory, the headings first and then five lines for each item.
 */
#include "tests/support/shop_texts.h"

std::string shopSource() {
  std::string text;
  for (int i = 0; i < 7; ++i) text += "heading " + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 15; ++i) {
    // Item 3 has the lines "Item 3", "-3000", "3", "203" and "----".
    text += "Item " + std::to_string(i) + "\r\n" + std::to_string(-1000 * i) + "\r\n" +
            std::to_string(i) + "\r\n" + std::to_string(200 + i) + "\r\n----\r\n";
  }
  return text;
}
