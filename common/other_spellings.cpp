/*
 * Joins the other spellings of a file name into a single warning; a failed look returns its number
 * before anything is warned, and an empty list gives 0 silently.
 */
#include "common/other_spellings.h"

#include <vector>

#include "common/run.h"
#include "common/warnings.h"

std::uint16_t warnOtherSpellings(Run& run, const std::string& path, std::size_t hiddenPrefix,
                                 const char* use) {
  std::vector<std::string> others;
  if (std::uint16_t error = run.host.otherSpellings(path, others)) return error;
  if (others.empty()) return 0;
  auto shown = [&](const std::string& name) {
    // A name no longer than the prefix is shown whole, not as empty text.
    return name.size() > hiddenPrefix ? name.substr(hiddenPrefix) : name;
  };
  std::string names;
  for (std::size_t i = 0; i < others.size(); ++i) {
    // Three names read "A, B and C".
    if (i > 0) names += i + 1 == others.size() ? " and " : ", ";
    names += shown(others[i]);
  }
  warnUser(run, "other-spellings", std::string(), 0,
           names + (others.size() == 1 ? " is" : " are") + " here too; " + shown(path) +
               " is the one " + use);
  return 0;
}
