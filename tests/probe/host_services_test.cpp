// The system host's platform services and what the start-up probe makes of them: a POSIX host
// answers as DOS 5.00 with nothing else present, a Windows host as a Windows NT console does.

#include <gtest/gtest.h>

#include "common/failure_path.h"
#include "common/run.h"
#include "host/host.h"
#include "probe/environment_probe.h"

namespace {

struct HostAnswers {
  std::uint16_t trueVersionBx;
  std::uint8_t switcherKind;
  std::uint8_t ntFound;
};

#ifdef _WIN32
constexpr HostAnswers expected{0x3205, 4, 1};  // 5.50: Windows NT underneath
#else
constexpr HostAnswers expected{0x0005, 5, 0};  // 5.00: DOS 5 with nothing else present
#endif

TEST(HostServices, AnswerAsTheHostsDosDoes) {
  ServiceRegisters version =
      systemHost().platformService(platformService::dosVersion, {0x3000, 0, 0, 0});
  EXPECT_EQ(version.ax, 0x0005);  // AL 5, AH 0
  ServiceRegisters trueVersion =
      systemHost().platformService(platformService::trueVersion, {0x3306, 0, 0, 0});
  EXPECT_EQ(trueVersion.bx, expected.trueVersionBx);
  ServiceRegisters desqview =
      systemHost().platformService(platformService::desqviewCheck, {0x2B01, 0, 0x4445, 0x5351});
  EXPECT_EQ(desqview.ax & 0xFF, 0xFF);
  ServiceRegisters windows =
      systemHost().platformService(platformService::windowsCheck, {0x1600, 0, 0, 0});
  EXPECT_EQ(windows.ax & 0xFF, 0x00);

  ::Run run{systemHost(), "npcmake"};
  // Kept as the tool keeps it, with its blocks, until the process ends.
  static EnvironmentProbe probe{};
  runStartupProbe(run, probe);

  EXPECT_EQ(run.pendingError, 0);
  EXPECT_EQ(probe.switcher.switcherKind, expected.switcherKind);
  EXPECT_EQ(probe.switcher.reportedMajor, 5);
  EXPECT_EQ(probe.switcher.reportedMinor, 0);
  EXPECT_EQ(probe.switcher.ntFound, expected.ntFound);
  EXPECT_EQ(probe.version.dosMajor, 5);
  EXPECT_EQ(probe.version.dosMinor, 0);
  ASSERT_NE(probe.switcher.switcherBlock, nullptr);
  ASSERT_NE(probe.version.versionBlock, nullptr);
  EXPECT_NE(probe.switcher.switcherBlock, probe.version.versionBlock);
}

}  // namespace
