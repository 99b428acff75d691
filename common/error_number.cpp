/*
 * Maps an error number to a short fixed phrase through one switch, covering the numbers of the
 * host's file services and those of the module's own checks.
 */
#include "common/error_number.h"

// Gives a string literal, so the caller neither frees it nor has to copy it, and the result is
// never null. errorCode in common/findings.cpp builds the code of a finding from these words, so
// rewording a phrase also changes that code.
const char* errorMeaning(std::uint16_t number) {
  // Two constants with the same value would not compile here, which keeps the numbers of both
  // headers apart.
  switch (number) {
    case errorNumber::fileNotFound:
      return "file not found";
    case errorNumber::pathNotFound:
      return "path not found";
    case errorNumber::tooManyOpenFiles:
      return "too many open files";
    case errorNumber::accessDenied:
      return "access denied";
    case errorNumber::invalidHandle:
      return "invalid file handle";
    case errorNumber::diskReadError:
      return "disk read error";
    case errorNumber::diskWriteError:
      return "disk write error";
    case errorNumber::fileNotOpen:
      return "file not open";
    case errorNumber::fileNotOpenForInput:
      return "file not open for input";
    case errorNumber::invalidNumericFormat:
      return "invalid numeric format";
    case errorNumber::diskWriteProtected:
      return "disk write-protected";
    case errorNumber::unitNotRecognized:
      return "unit not recognized";
    case errorNumber::driveNotReady:
      return "drive not ready";
    case errorNumber::commandNotRecognized:
      return "command not recognized";
    case errorNumber::dataError:
      // With its capitals and brackets this becomes the code "data-error-bad-crc".
      return "data error (bad CRC)";
    case errorNumber::badRequestLength:
      return "bad request structure length";
    case errorNumber::seekError:
      return "seek error";
    case errorNumber::mediaTypeNotRecognized:
      return "media type not recognized";
    case errorNumber::sectorNotFound:
      return "sector not found";
    case errorNumber::printerOutOfPaper:
      return "printer out of paper";
    case errorNumber::writeFault:
      return "write fault";
    case errorNumber::readFault:
      return "read fault";
    case errorNumber::generalFailure:
      return "general failure";
    case errorNumber::divisionByZero:
      return "division by zero";
    case errorNumber::rangeCheckError:
      return "range check error";
    case errorNumber::heapOverflow:
      return "heap overflow";
    // Numbers without a phrase, 0 among them, still give a usable text, so callers need no test of
    // their own.
    default:
      return "unknown error";
  }
}
