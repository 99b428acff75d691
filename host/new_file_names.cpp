/*
 * Makes the random-looking tag of a hidden file name and recognises names built with one; both
 * directions share tagAlphabet and uniqueTagLength, so a change to either affects both.
 */
#include "host/new_file_names.h"

namespace {

constexpr std::string_view tagAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string uniqueTag(unsigned long long entropy) {
  static unsigned long calls = 0;
  // The multiplied call count changes the seed even when two calls pass the same entropy.
  unsigned long long mixed = entropy ^ (++calls * 7919);
  std::string tag;
  for (int i = 0; i < uniqueTagLength; ++i) {
    mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat after short periods, so the character is chosen from
    // bit 33 upwards.
    tag += tagAlphabet[(mixed >> 33) % tagAlphabet.size()];
  }
  return tag;
}

namespace {

// "." base "." tag ending.
bool isHiddenFileOf(std::string_view entry, std::string_view base, std::string_view ending) {
  const std::size_t tag = 1 + base.size() + 1;
  // The length is compared first, which keeps the later indexes in range. For base "a.txt", tag is
  // 7 and ".a.txt.abc123.new" has 7 + 6 + 4 = 17 characters.
  if (entry.size() != tag + uniqueTagLength + ending.size() || entry[0] != '.' ||
      entry.substr(1, base.size()) != base || entry[tag - 1] != '.' ||
      entry.substr(tag + uniqueTagLength) != ending) {
    return false;
  }
  for (int i = 0; i < uniqueTagLength; ++i) {
    if (tagAlphabet.find(entry[tag + static_cast<std::size_t>(i)]) == std::string_view::npos)
      return false;
  }
  return true;
}

}  // namespace

bool isNewFileOf(std::string_view entry, std::string_view base) {
  return isHiddenFileOf(entry, base, ".new");
}

bool isOldFileOf(std::string_view entry, std::string_view base) {
  return isHiddenFileOf(entry, base, ".old");
}
