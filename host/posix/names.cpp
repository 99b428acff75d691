#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/posix/host_posix.h"
#include "host/system_host.h"

namespace {

// 0 with exists set, or the number of a failure other than a missing entry.
std::uint16_t entryExists(const std::string& path, bool& exists) {
  struct stat info;
  // lstat, not stat: a symbolic link whose target is gone still counts as an entry of that name.
  exists = lstat(systemPath(path).c_str(), &info) == 0;
  if (exists || errno == ENOENT || errno == ENOTDIR) return 0;
  noteHostFailure(std::strerror(errno));
  return dosErrorOf(errno, HostStep::query);
}

std::uint16_t listingFailed() {
  noteHostFailure(std::string("cannot list the directory: ") + std::strerror(errno));
  return dosErrorOf(errno, HostStep::query);
}

bool sameIgnoringCase(const char* a, const std::string& b) {
  for (std::size_t i = 0;; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    // Past its end b reads as 0, like the terminator of a, so names of unequal length differ where
    // the shorter one ends.
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
    if (x == 0) return i == b.size();
  }
}

// The entries of directory whose names equal base but for letter case, in the order the
// directory lists them. A directory on the path that is missing holds none: the open that
// follows finds it out.
std::uint16_t entriesIgnoringCase(const std::string& directory, const std::string& base,
                                  std::vector<std::string>& names) {
  names.clear();
  const std::string listed = systemPath(directory);
  DIR* listing;
  do {
    listing = opendir(listed.c_str());
  } while (listing == nullptr && errno == EINTR);
  if (listing == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    return listingFailed();
  }
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) {
        std::uint16_t error = listingFailed();
        closedir(listing);
        names.clear();
        return error;
      }
      break;
    }
    if (sameIgnoringCase(entry->d_name, base)) names.emplace_back(entry->d_name);
  }
  closedir(listing);
  return 0;
}

// The entries of path's directory whose names equal its last part (base) but for letter case;
// prefix is path up to its last '/' (empty for none), to put in front of each. None for a path
// that ends in '/'.
std::uint16_t spellingsOfLastPart(const std::string& path, std::string& prefix, std::string& base,
                                  std::vector<std::string>& names) {
  const std::size_t slash = path.rfind('/');
  prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  base = path.substr(prefix.size());
  names.clear();
  if (base.empty()) return 0;
  return entriesIgnoringCase(prefix.empty() ? std::string(".") : prefix, base, names);
}

}  // namespace

std::uint16_t resolveLetterCase(const std::string& path, std::string& resolved) {
  resolved = path;
  if (path.empty()) return 0;
  bool exists = false;
  if (std::uint16_t error = entryExists(path, exists)) return error;
  if (exists) return 0;
  std::string prefix;
  std::string base;
  std::vector<std::string> names;
  if (std::uint16_t error = spellingsOfLastPart(path, prefix, base, names)) return error;
  if (names.size() == 1) {
    resolved = prefix + names[0];
  } else if (names.size() > 1) {
    std::string all;
    for (const std::string& name : names) all += (all.empty() ? "" : ", ") + name;
    noteHostFailure("several names differ only in letter case (" + all + ")");
    return errorNumber::fileNotFound;
  }
  return 0;
}

std::uint16_t missingPathError(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // With no slash, or only a leading one, the directory is the current one or the root, so the
  // file itself is reported missing.
  if (slash == std::string::npos || slash == 0) return errorNumber::fileNotFound;
  struct stat info;
  std::string directory = path.substr(0, slash);
  if (stat(systemPath(directory).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return errorNumber::pathNotFound;
  return errorNumber::fileNotFound;
}

std::uint16_t SystemHost::nameInUse(const std::string& path, std::string& name) {
  std::string resolved;
  if (std::uint16_t error = resolveLetterCase(path, resolved)) {
    name = path;
    return error;
  }
  name = resolved;
  return 0;
}

std::uint16_t SystemHost::otherSpellings(const std::string& path,
                                         std::vector<std::string>& others) {
  others.clear();
  std::string prefix;
  std::string base;
  std::vector<std::string> names;
  if (std::uint16_t error = spellingsOfLastPart(path, prefix, base, names)) return error;
  bool exact = false;
  for (const std::string& name : names) {
    if (name == base) {
      exact = true;
    } else {
      others.push_back(prefix + name);
    }
  }
  if (!exact) others.clear();
  std::sort(others.begin(), others.end());
  return 0;
}
