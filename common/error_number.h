#pragma once

#include <cstdint>

#include "host/host_error.h"

// The error numbers a run can end with: those of the host's file services (host/host_error.h)
// and those of the module's own checks. They all fit in 8 bits and are the exit status of a
// fatal stop.
namespace errorNumber {
constexpr std::uint16_t diskReadError = 100;
constexpr std::uint16_t fileNotOpen = 103;
constexpr std::uint16_t fileNotOpenForInput = 104;
constexpr std::uint16_t invalidNumericFormat = 106;
constexpr std::uint16_t divisionByZero = 200;
constexpr std::uint16_t rangeCheckError = 201;
constexpr std::uint16_t heapOverflow = 203;
}  // namespace errorNumber

// The meaning of an error number in a few words, for the diagnostic line ("file not found").
const char* errorMeaning(std::uint16_t number);
