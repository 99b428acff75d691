#pragma once

// The ordinary user that a test running as root makes some runs as (through setpriv), to see what
// a user without root's rights gets.

#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

inline constexpr uid_t otherUser = 65534;
inline constexpr gid_t otherGroup = 65534;

inline bool isRoot() {
  return geteuid() == 0;
}

// The arguments of /usr/bin/setpriv that run tool as the ordinary user.
inline std::vector<std::string> asOtherUser(const std::string& tool) {
  return {"--reuid=" + std::to_string(otherUser), "--regid=" + std::to_string(otherGroup),
          "--clear-groups", tool};
}
