/*
 * Copies each program once into a shared temporary directory and makes hard links to that copy.
 * linkStagedTool asks stagedTool for the path, so a first link also makes the copy.
 */
#include "tests/support/staged_tool.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "tests/support/temp_dir.h"

const std::string& stagedTool(const std::string& program) {
  static std::mutex guard;
  static TempDir staging;
  static std::map<std::string, std::string> copies;
  // The lock is held through the copying, so a second thread gets the path only when the file is
  // complete.
  std::lock_guard<std::mutex> lock(guard);
  auto found = copies.find(program);
  if (found == copies.end()) {
    // Each copy in a directory of its own, under the program's own name.
    const std::string directory = staging / std::to_string(copies.size());
    makeDirectory(directory);
    const std::size_t slash = program.find_last_of('/');
    const std::string copy =
        directory + "/" + (slash == std::string::npos ? program : program.substr(slash + 1));
    copyFile(program, copy);
    found = copies.emplace(program, copy).first;
  }
  // Later insertions into a std::map leave this reference valid, so it may outlive the lock.
  return found->second;
}

void linkStagedTool(const std::string& program, const std::string& path) {
  if (link(stagedTool(program).c_str(), path.c_str()) != 0) {
    throw std::runtime_error("cannot link " + program + " to " + path);
  }
}
