#pragma once

#include <cstdint>

// The DOS error numbers a host service gives for a failed step. The module adds the numbers of
// its own checks to the same namespace (common/error_number.h).
namespace errorNumber {
constexpr std::uint16_t fileNotFound = 2;
constexpr std::uint16_t pathNotFound = 3;
constexpr std::uint16_t tooManyOpenFiles = 4;
constexpr std::uint16_t accessDenied = 5;
constexpr std::uint16_t invalidHandle = 6;
constexpr std::uint16_t invalidAccessCode = 12;
constexpr std::uint16_t diskWriteError = 101;
// A device fault during a file step: 150 plus the fault code 0 to 12.
constexpr std::uint16_t diskWriteProtected = 150;
constexpr std::uint16_t unitNotRecognized = 151;
constexpr std::uint16_t driveNotReady = 152;
constexpr std::uint16_t commandNotRecognized = 153;
constexpr std::uint16_t dataError = 154;
constexpr std::uint16_t badRequestLength = 155;
constexpr std::uint16_t seekError = 156;
constexpr std::uint16_t mediaTypeNotRecognized = 157;
constexpr std::uint16_t sectorNotFound = 158;
constexpr std::uint16_t printerOutOfPaper = 159;
constexpr std::uint16_t writeFault = 160;
constexpr std::uint16_t readFault = 161;
constexpr std::uint16_t generalFailure = 162;
}  // namespace errorNumber
