#include "tests/support/built_path.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

const char* builtPath(const char* path) {
  static const char* const tested = std::getenv("GAMEDATA_TESTED_BUILD");
  if (tested == nullptr || *tested == '\0') return path;
  const std::string own = GAMEDATA_BUILD_DIRECTORY "/";
  const std::string given = path;
  if (given.compare(0, own.size(), own) != 0) return path;
  // Each path is made once and kept: the callers hold on to the text.
  static std::mutex guard;
  static std::map<std::string, std::string> paths;
  const std::lock_guard<std::mutex> held(guard);
  const auto made = paths.try_emplace(given, std::string(tested) + "/" + given.substr(own.size()));
  return made.first->second.c_str();
}
