/*
 * Debounces work by keeping one due time per uri: scheduling overwrites it, and taking removes the
 * uris whose time has come.
 */
#include "editors/gamedata-ls/diagnostic_schedule.h"

void scheduleDiagnostics(DiagnosticSchedule& schedule, const std::string& uri,
                         Clock::time_point at) {
  schedule.due[uri] = at;
}

void cancelDiagnostics(DiagnosticSchedule& schedule, const std::string& uri) {
  schedule.due.erase(uri);
}

std::vector<std::string> takeDueDiagnostics(DiagnosticSchedule& schedule, Clock::time_point now) {
  std::vector<std::string> uris;
  for (auto entry = schedule.due.begin(); entry != schedule.due.end();) {
    if (entry->second <= now) {
      uris.push_back(entry->first);
      // erase returns the entry after the removed one, so the loop must not step again.
      entry = schedule.due.erase(entry);
    } else {
      ++entry;
    }
  }
  return uris;
}

std::optional<Clock::time_point> nextDiagnosticsDue(const DiagnosticSchedule& schedule) {
  std::optional<Clock::time_point> next;
  // A linear scan, as the map is ordered by uri, not by time.
  for (const auto& [uri, at] : schedule.due) {
    if (!next || at < *next) next = at;
  }
  return next;
}
