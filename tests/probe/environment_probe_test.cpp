// The start-up probe's judging of the platform services' answers, its start-up values and its
// stop when a block cannot be reserved, run against the fake host services.

#include "probe/environment_probe.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "common/failure_path.h"
#include "common/run.h"
#include "npc/compile_run.h"
#include "tests/probe/fake_host_services.h"
#include "tests/support/fatal_message.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

EnvironmentProbe environmentProbe;

// Storage full of a pattern no step writes, so a field a step forgets to set shows.
void scrambleProbe() {
  std::memset(&environmentProbe, 0xA5, sizeof environmentProbe);
}

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFakeHost();
    scrambleProbe();
  }
  ::Run run{fakeServicesHost(), "npcmake"};
};

// What the probe must put into the registers of each service; all others stay 0.
ServiceRegisters expectedInput(char service) {
  switch (service) {
    case '1':
      return ServiceRegisters{0x3000, 0, 0, 0};
    case '2':
      return ServiceRegisters{0x3306, 0, 0, 0};
    case '3':
      return ServiceRegisters{0x2B01, 0, 0x4445, 0x5351};
    default:
      return ServiceRegisters{0x1600, 0, 0, 0};
  }
}

struct SwitcherCase {
  const char* name;
  std::uint16_t versionAx;      // service 1: AL major, AH minor
  std::uint16_t desqviewAx;     // service 3: AL FFh absent
  std::uint16_t windowsAx;      // service 4: AL 00h, 01h, 80h, FFh absent
  std::uint16_t trueVersionBx;  // service 2: 3205h under Windows NT
  std::uint8_t kind;
  std::uint16_t reportedMajor;
  std::uint16_t reportedMinor;
  std::uint16_t os2Kind;
  std::uint8_t os2Found;
  std::uint8_t desqviewFound;
  std::uint8_t windowsFound;
  std::uint8_t ntFound;
  const char* calls;  // the services called, in order
};

// Where a check must not be made, its answer is set to "present", so that a call made anyway
// changes the result as well as the log.
const SwitcherCase switcherCases[] = {
    {"DOS 3.30", 0x1E03, 0x2BFF, 0x1600, 0x3205, 0, 3, 30, 0, 0, 0, 0, 0, "134"},
    {"DOS 4.01", 0x0104, 0x2BFF, 0x1600, 0x3205, 0, 4, 1, 0, 0, 0, 0, 0, "134"},
    {"DOS 6.22", 0x1606, 0x2BFF, 0x1600, 0x0006, 5, 6, 22, 0, 0, 0, 0, 0, "1342"},
    {"DOS 9.00, the last asked for its true version", 0x0009, 0x2BFF, 0x1600, 0x0009, 5, 9, 0, 0, 0,
     0, 0, 0, "1342"},
    {"DOS 5 with a true major version of 4", 0x0005, 0x2BFF, 0x1600, 0x0004, 0, 5, 0, 0, 0, 0, 0, 0,
     "1342"},
    {"Windows NT", 0x0005, 0x2BFF, 0x1600, 0x3205, 4, 5, 0, 0, 0, 0, 0, 1, "1342"},
    {"Windows 3.1 enhanced on DOS 6", 0x0006, 0x2BFF, 0x1603, 0x3205, 2, 6, 0, 0, 0, 0, 1, 0,
     "134"},
    {"DOS 5, Windows check AL 01h", 0x0005, 0x2BFF, 0x1601, 0x0005, 5, 5, 0, 0, 0, 0, 0, 0, "1342"},
    {"DOS 5, Windows check AL 80h", 0x0005, 0x2BFF, 0x1680, 0x0005, 5, 5, 0, 0, 0, 0, 0, 0, "1342"},
    {"DOS 5, Windows check AL FFh", 0x0005, 0x2BFF, 0x16FF, 0x0005, 5, 5, 0, 0, 0, 0, 0, 0, "1342"},
    {"DESQview on DOS 5", 0x0005, 0x2B00, 0x1603, 0x3205, 1, 5, 0, 0, 0, 1, 0, 0, "13"},
    {"OS/2 2.x", 0x1E14, 0x2B00, 0x1603, 0x3205, 3, 20, 30, 2, 1, 0, 0, 0, "1"},
    {"OS/2 1.x", 0x000A, 0x2B00, 0x1603, 0x3205, 3, 10, 0, 1, 1, 0, 0, 0, "1"},
    {"major 11, nothing present", 0x000B, 0x2BFF, 0x1600, 0x3205, 0, 11, 0, 0, 0, 0, 0, 0, "134"},
    {"major 11 with DESQview", 0x000B, 0x2B01, 0x1603, 0x3205, 1, 11, 0, 0, 0, 1, 0, 0, "13"},
    {"major 30 with Windows enhanced", 0x001E, 0x2BFF, 0x1602, 0x3205, 2, 30, 0, 0, 0, 0, 1, 0,
     "134"},
};

TEST_F(ProbeTest, JudgesTheServicesAnswers) {
  for (const SwitcherCase& c : switcherCases) {
    SCOPED_TRACE(c.name);
    resetFakeHost();
    scrambleProbe();
    fakeHost.answer[platformService::dosVersion].ax = c.versionAx;
    fakeHost.answer[platformService::desqviewCheck].ax = c.desqviewAx;
    fakeHost.answer[platformService::windowsCheck].ax = c.windowsAx;
    fakeHost.answer[platformService::trueVersion].bx = c.trueVersionBx;

    detectTaskSwitcher(fakeServicesHost(), environmentProbe);

    const TaskSwitcherRecord& s = environmentProbe.switcher;
    EXPECT_EQ(s.switcherKind, c.kind);
    EXPECT_EQ(s.reportedMajor, c.reportedMajor);
    EXPECT_EQ(s.reportedMinor, c.reportedMinor);
    EXPECT_EQ(s.os2Kind, c.os2Kind);
    EXPECT_EQ(s.os2Found, c.os2Found);
    EXPECT_EQ(s.desqviewFound, c.desqviewFound);
    EXPECT_EQ(s.windowsFound, c.windowsFound);
    EXPECT_EQ(s.ntFound, c.ntFound);
    EXPECT_EQ(fakeHost.log, c.calls);
    for (int i = 0; i < fakeHost.serviceCalls && i < 16; ++i) {
      ServiceRegisters want = expectedInput(fakeHost.log[static_cast<std::size_t>(i)]);
      const ServiceRegisters& got = fakeHost.input[i];
      EXPECT_TRUE(got.ax == want.ax && got.bx == want.bx && got.cx == want.cx && got.dx == want.dx)
          << "registers of call " << i + 1 << " (service " << fakeHost.log[i] << ")";
    }
  }
}

TEST_F(ProbeTest, StartUpRunsTheStepsInOrderAndSetsEveryValue) {
  // Each start-up step asks for the version on its own call and keeps its own copy.
  fakeHost.answer[platformService::dosVersion].ax = 0x1606;  // 6.22
  fakeHost.answer[platformService::trueVersion].bx = 0x0006;
  fakeHost.laterDosVersion = 0x0A07;  // 7.10

  runStartupProbe(run, environmentProbe);

  EXPECT_EQ(run.pendingError, 0);
  EXPECT_EQ(fakeHost.log, "1342R1R");  // switcherBlock before the second version call
  ASSERT_EQ(fakeHost.reservations, 2);
  EXPECT_EQ(fakeHost.reservedSize[0], 4000);
  EXPECT_EQ(fakeHost.reservedSize[1], 4000);

  const TaskSwitcherRecord& s = environmentProbe.switcher;
  EXPECT_EQ(s.switcherKind, 5);
  EXPECT_EQ(s.reportedMajor, 6);
  EXPECT_EQ(s.reportedMinor, 22);
  EXPECT_EQ(s.os2Kind, 0);
  EXPECT_EQ(s.os2Found, 0);
  EXPECT_EQ(s.desqviewFound, 0);
  EXPECT_EQ(s.windowsFound, 0);
  EXPECT_EQ(s.ntFound, 0);
  EXPECT_EQ(s.switcherBlockFlag, 0);
  EXPECT_EQ(s.switcherBlock, fakeHost.reserved[0]);

  const VersionRecord& v = environmentProbe.version;
  EXPECT_EQ(v.dosMajor, 7);
  EXPECT_EQ(v.dosMinor, 10);
  EXPECT_EQ(v.versionBlockFlag, 0);
  EXPECT_EQ(v.versionBlock, fakeHost.reserved[1]);

  EXPECT_EQ(environmentProbe.start.startWord, 0);
  EXPECT_EQ(environmentProbe.start.startFlag, 1);
}

// A start of npcmake as its main makes it, with the fake refusing one reservation: the probe,
// then the compile run, which must never begin.
[[noreturn]] void startNpcmake(const std::string& directory, const std::string& outputPath,
                               int refusedReservation) {
  resetFakeHost();
  fakeHost.refusedReservation = refusedReservation;
  fakeHost.traceOnStandardError = true;
  int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (output < 0 || dup2(output, STDOUT_FILENO) < 0 || chdir(directory.c_str()) != 0) {
    std::_Exit(99);
  }
  NpcRun run(fakeServicesHost());
  runStartupProbe(run, environmentProbe);
  if (!run.ended) compileNpcText(run);
  run.host.exit(run.status);
  std::abort();  // an exit that came back
}

std::set<std::string> namesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct RefusalCase {
  const char* name;
  int refusedReservation;
  bool npcDatBefore;
  const char* trace;  // the fake's log on standard error, ahead of the diagnostic line
};

const RefusalCase refusalCases[] = {
    {"switcherBlock refused, npc.dat present", 1, true,
     "service 1\nservice 3\nservice 4\nservice 2\nreserve 4000: refused\n"},
    {"versionBlock refused, npc.dat present", 2, true,
     "service 1\nservice 3\nservice 4\nservice 2\nreserve 4000\nservice 1\n"
     "reserve 4000: refused\n"},
    {"switcherBlock refused, no npc.dat", 1, false,
     "service 1\nservice 3\nservice 4\nservice 2\nreserve 4000: refused\n"},
};

TEST(ProbeDeathTest, RefusedBlockStopsWith203BeforeAnyFile) {
  const char oldBytes[] = "old records\0\1\2 kept";
  const std::string oldData(oldBytes, sizeof oldBytes - 1);
  for (const RefusalCase& c : refusalCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TempDir outside;
    writeFile(dir / "npc.txt", "#@Bob\r\n0\r\n0\r\nEOF\r\n");
    if (c.npcDatBefore) writeFile(dir / "npc.dat", oldData);

    EXPECT_EXIT(startNpcmake(dir.path(), outside / "stdout", c.refusedReservation),
                ::testing::ExitedWithCode(203),
                ::testing::StrEq(std::string(c.trace) +
                                 "npcmake: cannot reserve a 4000-byte block at start-up "
                                 "(heap overflow)\n"));

    EXPECT_TRUE(isFatalMessage(readFile(outside / "stdout"), 203)) << readFile(outside / "stdout");
    if (c.npcDatBefore) {
      EXPECT_EQ(readFile(dir / "npc.dat"), oldData);
      EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"npc.dat", "npc.txt"}));
    } else {
      EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"npc.txt"});
    }
  }
}

}  // namespace
