/*
 * Holds the one pending error of the program: failStep sets it, a later failure overwrites it,
 * checkIo stops on it and takeError clears it.
 */
#include "common/pending_error.h"

#include "common/run_end.h"

std::uint16_t pendingError = 0;
std::uint8_t openMode = defaultOpenMode;
FailureReport failureReport;

void failStep(std::uint16_t number, const std::string& file, std::uint32_t line,
              const std::string& detail) {
  pendingError = number;
  failureReport.number = number;
  failureReport.file = file;
  failureReport.line = line;
  failureReport.detail = detail;
}

void checkIo(SourcePlace where) {
  if (pendingError != 0) fatalStop(pendingError, callSiteOf(where));
}

// Only the number is cleared; failureReport keeps its old contents.
std::uint16_t takeError() {
  std::uint16_t number = pendingError;
  pendingError = 0;
  return number;
}
