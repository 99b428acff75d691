#pragma once

// When a document's diagnostics are due: at its last change, or a delay after it when its
// analysis is slow, so that a burst of changes is analysed once.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

struct DiagnosticSchedule {
  std::map<std::string, Clock::time_point> due;
};

void scheduleDiagnostics(DiagnosticSchedule& schedule, const std::string& uri,
                         Clock::time_point at);
void cancelDiagnostics(DiagnosticSchedule& schedule, const std::string& uri);
// The documents due at now, taken out of the schedule.
std::vector<std::string> takeDueDiagnostics(DiagnosticSchedule& schedule, Clock::time_point now);
std::optional<Clock::time_point> nextDiagnosticsDue(const DiagnosticSchedule& schedule);
