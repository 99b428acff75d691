#pragma once

// npcmake's start-up environment probe: the DOS version, the multitasking environment that
// hosts the program, two 4000-byte blocks and the defaults of four serial ports, all set once
// at start-up and never changed afterwards. Nothing in the program reads them.

#include <cstdint>

constexpr int probePortCount = 4;  // serial ports 1 to 4
constexpr std::uint16_t probeBlockSize =
    4000;  // one 80 x 25 text screen of character and attribute

// switcherKind: which environment hosts the program.
namespace switcherKindCode {
constexpr std::uint8_t none = 0;  // none of these, DOS before version 5 included
constexpr std::uint8_t desqview = 1;
constexpr std::uint8_t windowsEnhanced = 2;
constexpr std::uint8_t os2 = 3;
constexpr std::uint8_t windowsNt = 4;
constexpr std::uint8_t dos5 = 5;  // DOS 5 or later with none of the above
}  // namespace switcherKindCode

struct VersionRecord {
  std::uint16_t dosMajor;
  std::uint16_t dosMinor;
  std::uint8_t versionBlockFlag;
  void* versionBlock;
};

struct TaskSwitcherRecord {
  std::uint8_t switcherKind;
  void* switcherBlock;
  std::uint16_t reportedMajor;  // from a call of the version service of its own
  std::uint16_t reportedMinor;
  std::uint16_t os2Kind;  // 1 for a reported major version of 10, 2 for 20, else 0
  std::uint8_t switcherBlockFlag;
  std::uint8_t os2Found;
  std::uint8_t windowsFound;   // 0 when the check is not made
  std::uint8_t ntFound;        // 0 when the check is not made
  std::uint8_t desqviewFound;  // 0 when the check is not made
};

// Every entry of a table gets the same value.
struct PortDefaults {
  std::uint8_t portSettingA;
  std::uint16_t portSettingB;
  std::uint16_t portSettingC;
  std::uint8_t portSettingD;
  std::uint32_t portLongA[probePortCount];
  std::uint32_t portLongB[probePortCount];
  std::uint16_t portWordA[probePortCount];
  std::uint16_t portWordB[probePortCount];
  std::uint16_t portWordC[probePortCount];
  std::uint16_t portWordD[probePortCount];
  std::uint16_t portWordE[probePortCount];
  std::uint16_t portWordF[probePortCount];
  std::uint16_t portWordG[probePortCount];
  std::uint16_t portWordH[probePortCount];
  std::uint8_t portCharA[probePortCount];
  std::uint8_t portCharB[probePortCount];
  std::uint8_t portByteA[probePortCount];
  std::uint8_t portByteB[probePortCount];
  std::uint8_t portByteC[probePortCount];
  std::uint8_t portByteD[probePortCount];
  std::uint16_t portWordI[probePortCount];
  std::uint8_t portFlag;
  std::uint32_t portLongC[probePortCount];
};

struct StartValues {
  std::uint16_t startWord;
  std::uint8_t startFlag;
};

struct EnvironmentProbe {
  VersionRecord version;
  TaskSwitcherRecord switcher;
  PortDefaults ports;
  StartValues start;
};

class Host;
struct Run;

// The five start-up steps, in the order runStartupProbe calls them, filling probe (zero before
// start-up).
void initPortTables(EnvironmentProbe& probe);
void initPortSettings(EnvironmentProbe& probe);
// Ends the run with 203 when switcherBlock cannot be reserved.
void initTaskSwitcher(Run& run, EnvironmentProbe& probe);
// Ends the run with 203 when versionBlock cannot be reserved.
void initVersionRecord(Run& run, EnvironmentProbe& probe);
void initStartValues(EnvironmentProbe& probe);

// Runs the five start-up steps once, in order. A block that cannot be reserved ends the run
// through fatalStop with 203 before any later step.
void runStartupProbe(Run& run, EnvironmentProbe& probe);

// Fills the task-switcher record but for its block and block flag.
void detectTaskSwitcher(Host& host, EnvironmentProbe& probe);

// Thin wrappers around the four platform services.
// Version service: gives the major version and stores the minor version.
std::uint16_t queryDosVersion(Host& host, std::uint16_t& minor);
// Version service as queryDosVersion, and os2Kind from the major version.
std::uint16_t queryReportedVersion(Host& host, std::uint16_t& minor, std::uint16_t& os2Kind);
// DESQview check: 1 unless AL is FFh.
std::uint8_t desqviewPresent(Host& host);
// Windows enhanced-mode check: 0 when AL is 00h, 01h, 80h or FFh, else 1.
std::uint8_t windowsEnhancedPresent(Host& host);
// True-version service: gives BL, the true major version; ntFlag is 1 when BX is 3205h.
std::uint16_t queryTrueVersion(Host& host, std::uint8_t& ntFlag);
