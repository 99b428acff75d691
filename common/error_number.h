#pragma once

#include <cstdint>

// The error numbers a run can end with. They all fit in 8 bits and are the exit status of a
// fatal stop.
namespace errorNumber {
constexpr std::uint16_t fileNotFound = 2;
constexpr std::uint16_t pathNotFound = 3;
constexpr std::uint16_t tooManyOpenFiles = 4;
constexpr std::uint16_t accessDenied = 5;
constexpr std::uint16_t invalidHandle = 6;
constexpr std::uint16_t diskReadError = 100;
constexpr std::uint16_t diskWriteError = 101;
constexpr std::uint16_t fileNotOpen = 103;
constexpr std::uint16_t fileNotOpenForInput = 104;
constexpr std::uint16_t invalidNumericFormat = 106;
constexpr std::uint16_t diskWriteProtected = 150;
constexpr std::uint16_t driveNotReady = 152;
constexpr std::uint16_t seekError = 156;
constexpr std::uint16_t writeFault = 160;
constexpr std::uint16_t readFault = 161;
constexpr std::uint16_t generalFailure = 162;
constexpr std::uint16_t divisionByZero = 200;
constexpr std::uint16_t rangeCheckError = 201;
constexpr std::uint16_t heapOverflow = 203;
}  // namespace errorNumber

// The meaning of an error number in a few words, for the diagnostic line ("file not found").
const char* errorMeaning(std::uint16_t number);
