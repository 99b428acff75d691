/*
 * Makes temporary directories that last as long as their TempDir, and gives tests small helpers to
 * write, read, find, copy and list files. Paths are plain strings, and a TempDir stores its own
 * with forward slashes so that names can be joined to it the same way on every platform.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

TempDir::TempDir() {
  // A name nobody else has: create_directory fails on an existing one, and the next is tried.
  const fs::path base = fs::temp_directory_path();
  static std::mt19937_64 numbers{std::random_device{}()};
  static std::mutex guard;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t number;
    {
      // Drawing a number changes the generator, which all TempDir objects share across threads.
      std::lock_guard<std::mutex> lock(guard);
      number = numbers() % 1000000000;
    }
    const fs::path candidate = base / ("gamedata-test-" + std::to_string(number));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  // A destructor must not throw, so errors during the clean-up are dropped.
  std::error_code ignored;
  // Give write bits back so that read-only entries can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The rights are added before the iterator steps on, so it can then enter a directory that was
    // closed to its owner.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps CR LF and LF as given on Windows too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool fileExists(const std::string& path) {
  std::error_code ignored;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing.
  return fs::symlink_status(path, ignored).type() != fs::file_type::not_found &&
         fs::symlink_status(path, ignored).type() != fs::file_type::none;
}

void makeDirectory(const std::string& path) {
  // Missing parents are made too, and a directory that is already there is no error.
  fs::create_directories(path);
}

void copyFile(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::vector<std::string> directoryEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}
