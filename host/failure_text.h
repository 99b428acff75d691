#pragma once

// The host's words for its most recent failed file service, shared by the two system hosts;
// nothing outside host/ includes this.

#include <cstdint>
#include <string>

// Keeps text as the host's words for the failure, for Host::failureText().
void noteHostFailure(const std::string& text);

// A step the host refuses itself: keeps text as the words for it and gives number.
inline std::uint16_t refuse(std::uint16_t number, const char* text) {
  noteHostFailure(text);
  return number;
}
