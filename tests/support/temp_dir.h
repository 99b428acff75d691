#pragma once

#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes (read-only files and directories included).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void makeDirectory(const std::string& path);
// Copies a file with its permission bits (used to place a tool into a program directory).
void copyFile(const std::string& from, const std::string& to);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> directoryEntries(const std::string& path);
