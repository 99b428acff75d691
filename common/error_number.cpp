#include "common/error_number.h"

const char* errorMeaning(std::uint16_t number) {
  switch (number) {
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "access denied";
    case 6:
      return "invalid file handle";
    case 100:
      return "disk read error";
    case 101:
      return "disk write error";
    case 103:
      return "file not open";
    case 104:
      return "file not open for input";
    case 106:
      return "invalid numeric format";
    case 150:
      return "disk write-protected";
    case 151:
      return "unit not recognized";
    case 152:
      return "drive not ready";
    case 153:
      return "command not recognized";
    case 154:
      return "data error (bad CRC)";
    case 155:
      return "bad request structure length";
    case 156:
      return "seek error";
    case 157:
      return "media type not recognized";
    case 158:
      return "sector not found";
    case 159:
      return "printer out of paper";
    case 160:
      return "write fault";
    case 161:
      return "read fault";
    case 162:
      return "general failure";
    case 200:
      return "division by zero";
    case 201:
      return "range check error";
    case 203:
      return "heap overflow";
    default:
      return "unknown error";
  }
}
