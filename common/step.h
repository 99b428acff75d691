#pragma once

// What a step that can fail (a read, a write, an open, a close) gives its caller: the run's
// pending error number after it, 0 when there is none. The caller must look at it, so a step
// whose failure nobody tests does not compile: checkIo(run, step, site) right behind the step
// (the usual case), or testedBelow(step) where a few steps are tested together by the checkIo
// behind the last of them (each step does nothing while an error is pending, so the first
// failure is the one that checkIo stops the run with).

#include <cstdint>

struct Run;

struct [[nodiscard]] Step {
  std::uint16_t pendingError;
};

// The step that run's pendingError tells of.
Step stepOf(const Run& run);

// Marks step as tested by the checkIo that follows the steps behind it.
constexpr void testedBelow(Step) {}
