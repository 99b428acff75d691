/*
 * Fills an EnvironmentProbe at start-up with fixed port defaults, the multitasking environment
 * found, the DOS version and two reserved blocks. The query functions pass register values to
 * host.platformService and take their answers from the bytes of the registers that come back.
 * detectTaskSwitcher combines those answers into one switcherKind. Only the two steps that reserve
 * a block can end the run, so runStartupProbe looks at run.ended after each of them.
 */
#include "probe/environment_probe.h"

#include <algorithm>

#include "common/error_number.h"
#include "common/failure_path.h"
#include "common/run.h"
#include "host/host.h"

namespace {

constexpr std::uint16_t ntTrueVersion = 0x3205;  // 5.50, as Windows NT reports it

std::uint8_t lowByte(std::uint16_t value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t highByte(std::uint16_t value) {
  return static_cast<std::uint8_t>(value >> 8);
}

// Gives a block of probeBlockSize bytes, or null with the failure recorded for checkIo.
void* reserveBlock(Run& run) {
  void* block = run.host.reserveBlock(probeBlockSize);
  // failStep only records the failure here; the run is stopped by the checkIo that each caller
  // makes after storing the pointer.
  if (block == nullptr) {
    failStep(run, errorNumber::heapOverflow, "", 0, "cannot reserve a 4000-byte block at start-up");
  }
  return block;
}

}  // namespace

// The major version is in the low byte of AX and the minor in the high byte: AX 1E03h gives 3 and
// stores 30, which is DOS 3.30.
std::uint16_t queryDosVersion(Host& host, std::uint16_t& minor) {
  ServiceRegisters in{};
  in.ax = 0x3000;
  ServiceRegisters out = host.platformService(platformService::dosVersion, in);
  minor = highByte(out.ax);
  return lowByte(out.ax);
}

std::uint16_t queryReportedVersion(Host& host, std::uint16_t& minor, std::uint16_t& os2Kind) {
  os2Kind = 0;
  std::uint16_t major = queryDosVersion(host, minor);
  if (major == 10) os2Kind = 1;
  if (major == 20) os2Kind = 2;
  return major;
}

// Function 2Bh of DOS sets the date, and CX and DX hold no valid date here, so plain DOS refuses
// with FFh in AL. Another answer is taken as DESQview's.
std::uint8_t desqviewPresent(Host& host) {
  ServiceRegisters in{};
  in.ax = 0x2B01;
  in.cx = 0x4445;
  in.dx = 0x5351;
  ServiceRegisters out = host.platformService(platformService::desqviewCheck, in);
  return lowByte(out.ax) != 0xFF ? 1 : 0;
}

std::uint8_t windowsEnhancedPresent(Host& host) {
  ServiceRegisters in{};
  in.ax = 0x1600;
  ServiceRegisters out = host.platformService(platformService::windowsCheck, in);
  switch (lowByte(out.ax)) {
    case 0x00:
    case 0x01:
    case 0x80:
    case 0xFF:
      return 0;
    default:
      return 1;
  }
}

std::uint16_t queryTrueVersion(Host& host, std::uint8_t& ntFlag) {
  ServiceRegisters in{};
  in.ax = 0x3306;
  ServiceRegisters out = host.platformService(platformService::trueVersion, in);
  // The whole word is compared, not just the major version: BX 0005h gives major 5 with the flag
  // 0, while 3205h gives major 5 with the flag 1.
  ntFlag = out.bx == ntTrueVersion ? 1 : 0;
  return lowByte(out.bx);
}

// The found flags are cleared first because later checks are skipped once an earlier one has
// settled the matter, and a skipped check must read as not found.
void detectTaskSwitcher(Host& host, EnvironmentProbe& probe) {
  TaskSwitcherRecord& s = probe.switcher;
  s.switcherKind = switcherKindCode::none;
  s.desqviewFound = 0;
  s.os2Found = 0;
  s.windowsFound = 0;
  s.ntFound = 0;
  std::uint16_t trueMajor = 0;

  s.reportedMajor = queryReportedVersion(host, s.reportedMinor, s.os2Kind);

  if (s.os2Kind == 1 || s.os2Kind == 2) {
    s.os2Found = 1;
  } else {
    s.desqviewFound = desqviewPresent(host);
  }

  if (s.desqviewFound == 0 && s.os2Found == 0) {
    s.windowsFound = windowsEnhancedPresent(host);
    // Outside reported versions 5 to 9 the service is not asked and trueMajor stays 0, so a
    // reported 3.30 with nothing else found ends as none. A reported 5 with BX 3205h sets ntFound
    // and ends as windowsNt, not dos5.
    if (s.windowsFound == 0 && s.reportedMajor >= 5 && s.reportedMajor <= 9) {
      trueMajor = queryTrueVersion(host, s.ntFound);
    }
  }

  // The first that holds wins: under Windows NT the true major version is 5 as well.
  if (s.desqviewFound == 1) {
    s.switcherKind = switcherKindCode::desqview;
  } else if (s.windowsFound == 1) {
    s.switcherKind = switcherKindCode::windowsEnhanced;
  } else if (s.os2Found == 1) {
    s.switcherKind = switcherKindCode::os2;
  } else if (s.ntFound == 1) {
    s.switcherKind = switcherKindCode::windowsNt;
  } else if (trueMajor >= 5) {
    s.switcherKind = switcherKindCode::dos5;
  }
}

// Writes constants only and cannot fail, so it needs no check of run.ended after it.
void initPortTables(EnvironmentProbe& probe) {
  PortDefaults& p = probe.ports;
  std::ranges::fill(p.portLongA, std::uint32_t{0});
  std::ranges::fill(p.portLongB, std::uint32_t{0});
  std::ranges::fill(p.portWordA, std::uint16_t{0});
  std::ranges::fill(p.portWordB, std::uint16_t{0});
  std::ranges::fill(p.portWordC, std::uint16_t{0});
  std::ranges::fill(p.portWordD, std::uint16_t{0});
  std::ranges::fill(p.portWordE, std::uint16_t{0});
  std::ranges::fill(p.portWordF, std::uint16_t{0});
  std::ranges::fill(p.portWordG, std::uint16_t{0xFFFF});
  std::ranges::fill(p.portWordH, std::uint16_t{0xFFFF});
  std::ranges::fill(p.portCharA, std::uint8_t{17});  // DC1
  std::ranges::fill(p.portCharB, std::uint8_t{19});  // DC3
  std::ranges::fill(p.portByteA, std::uint8_t{5});
  std::ranges::fill(p.portByteB, std::uint8_t{0});
  std::ranges::fill(p.portByteC, std::uint8_t{0});
  std::ranges::fill(p.portByteD, std::uint8_t{0});
  std::ranges::fill(p.portWordI, std::uint16_t{0});
  std::ranges::fill(p.portLongC, std::uint32_t{0});
  p.portFlag = 0;
}

void initPortSettings(EnvironmentProbe& probe) {
  PortDefaults& p = probe.ports;
  p.portSettingA = 1;
  p.portSettingB = 2048;
  p.portSettingC = 2048;
  p.portSettingD = 1;
}

void initTaskSwitcher(Run& run, EnvironmentProbe& probe) {
  TaskSwitcherRecord& s = probe.switcher;
  detectTaskSwitcher(run.host, probe);
  s.switcherBlockFlag = 0;
  s.switcherBlock = reserveBlock(run);
  (void)checkIo(run, StopSite::probeSwitcherBlock);
}

// Asks the version service again instead of copying the switcher record, so this step does not
// depend on detectTaskSwitcher. The version is stored before the block is reserved and is kept
// even when that fails.
void initVersionRecord(Run& run, EnvironmentProbe& probe) {
  VersionRecord& v = probe.version;
  v.dosMajor = queryDosVersion(run.host, v.dosMinor);
  v.versionBlockFlag = 0;
  v.versionBlock = reserveBlock(run);
  (void)checkIo(run, StopSite::probeVersionBlock);
}

void initStartValues(EnvironmentProbe& probe) {
  StartValues& start = probe.start;
  start.startWord = 0;
  start.startFlag = 1;
}

// When the first block cannot be reserved, the version record and the start values are left as the
// caller passed them.
void runStartupProbe(Run& run, EnvironmentProbe& probe) {
  initPortTables(probe);
  initPortSettings(probe);
  initTaskSwitcher(run, probe);
  if (run.ended) return;
  initVersionRecord(run, probe);
  if (run.ended) return;
  initStartValues(probe);
}
