#pragma once

// Every place of the tools that tests for a failed step (checkIo) or answers a divide fault
// (answerHostEvents), with the location that the fatal message "Runtime error NNN at SSSS:OOOO."
// shows for it: a segment for the source file the place stands in, and an offset that tells the
// places of that file apart. The values are fixed here and derived from nothing else, so editing,
// moving or commenting the code around a place changes nothing a user sees.
//
// A new place is one line in its file's group: a name, the file's segment and an offset that no
// other place of the segment has (the group's largest plus one will do). A file of its own gets
// a segment that no other file has. Two places with one location do not compile (the
// static_assert below), and each name stands at exactly one call
// (tests/common/stop_sites_test.cpp).

#include <cstddef>
#include <cstdint>

// SITE(name, segment, offset)
#define GAMEDATA_STOP_SITES(SITE)                      \
  /* probe/environment_probe.cpp */                    \
  SITE(probeSwitcherBlock, 0x22C1, 0x009A)             \
  SITE(probeVersionBlock, 0x22C1, 0x00A2)              \
  /* npc/compile_run.cpp */                            \
  SITE(countLineBehindTheEnd, 0x915E, 0x014B)          \
  SITE(countLineRead, 0x915E, 0x014D)                  \
  SITE(countLineValue, 0x915E, 0x0157)                 \
  SITE(huhLineRead, 0x915E, 0x01F8)                    \
  SITE(keywordRead, 0x915E, 0x0208)                    \
  SITE(answerLineRead, 0x915E, 0x021A)                 \
  SITE(npcSummaryShown, 0x915E, 0x0220)                \
  SITE(npcRecordCount, 0x915E, 0x0223)                 \
  SITE(npcRecordSeek, 0x915E, 0x0225)                  \
  SITE(npcRecordWrite, 0x915E, 0x0227)                 \
  SITE(npcSourceOpen, 0x915E, 0x0241)                  \
  SITE(npcDataIsSource, 0x915E, 0x0247)                \
  SITE(npcDataSpelling, 0x915E, 0x024B)                \
  SITE(npcDataCreate, 0x915E, 0x024E)                  \
  SITE(npcTableHeading, 0x915E, 0x0252)                \
  SITE(npcTableRule, 0x915E, 0x0254)                   \
  SITE(npcTextEnd, 0x915E, 0x0259)                     \
  SITE(npcLineRead, 0x915E, 0x0262)                    \
  SITE(npcSourceClose, 0x915E, 0x0277)                 \
  SITE(npcDataCommit, 0x915E, 0x0279)                  \
  SITE(npcDataRecordsCounted, 0x915E, 0x027A)          \
  /* npc/npc_dump.cpp */                               \
  SITE(npcDumpRecordProblem, 0xD41A, 0x003B)           \
  SITE(npcDumpFileProblem, 0xD41A, 0x0045)             \
  SITE(npcDumpOpen, 0xD41A, 0x00DD)                    \
  SITE(npcDumpSize, 0xD41A, 0x00E4)                    \
  SITE(npcDumpCount, 0xD41A, 0x00E6)                   \
  SITE(npcDumpOutputFile, 0xD41A, 0x00E9)              \
  SITE(npcDumpHeading, 0xD41A, 0x00F2)                 \
  SITE(npcDumpSeek, 0xD41A, 0x00F8)                    \
  SITE(npcDumpRead, 0xD41A, 0x00FB)                    \
  SITE(npcDumpRecordHeading, 0xD41A, 0x0100)           \
  SITE(npcDumpBlock, 0xD41A, 0x0103)                   \
  SITE(npcDumpEnd, 0xD41A, 0x010F)                     \
  SITE(npcDumpClose, 0xD41A, 0x0111)                   \
  SITE(npcDumpFinish, 0xD41A, 0x0114)                  \
  SITE(npcDumpLineEndSeek, 0xD41A, 0x0115)             \
  SITE(npcDumpLineEndRead, 0xD41A, 0x0116)             \
  /* shop/data_file.cpp */                             \
  SITE(shopDataLock, 0x0F66, 0x00DD)                   \
  SITE(shopDataCount, 0x0F66, 0x00E3)                  \
  SITE(shopDataSeek, 0x0F66, 0x00E6)                   \
  SITE(shopDataRead, 0x0F66, 0x00ED)                   \
  SITE(shopDataClose, 0x0F66, 0x00F9)                  \
  /* shop/stock_run.cpp */                             \
  SITE(itemNameRead, 0x4645, 0x00B2)                   \
  SITE(itemFirstNumber, 0x4645, 0x00BA)                \
  SITE(itemSecondNumber, 0x4645, 0x00BD)               \
  SITE(itemThirdNumber, 0x4645, 0x00C0)                \
  SITE(itemSeparator, 0x4645, 0x00C2)                  \
  SITE(shopDataSize, 0x4645, 0x00E6)                   \
  SITE(shopDataOfOtherRecords, 0x4645, 0x00E9)         \
  SITE(shopSourceOpen, 0x4645, 0x00F0)                 \
  SITE(shopDataIsSource, 0x4645, 0x00F6)               \
  SITE(shopHeadingSkip, 0x4645, 0x00F9)                \
  SITE(shopTextEnd, 0x4645, 0x00FE)                    \
  SITE(shopRecordSeek, 0x4645, 0x010F)                 \
  SITE(shopRecordWrite, 0x4645, 0x011B)                \
  SITE(shopSourceClose, 0x4645, 0x0121)                \
  SITE(shopNamedFileNotData, 0x4645, 0x0122)           \
  /* shop/shop_dump.cpp */                             \
  SITE(shopDumpHeadings, 0x1481, 0x004A)               \
  SITE(shopDumpItem, 0x1481, 0x005F)                   \
  SITE(shopDumpOpen, 0x1481, 0x007E)                   \
  SITE(shopDumpCount, 0x1481, 0x0085)                  \
  SITE(shopDumpNoRecord, 0x1481, 0x008A)               \
  SITE(shopDumpSize, 0x1481, 0x008F)                   \
  SITE(shopDumpOutputFile, 0x1481, 0x0092)             \
  SITE(shopDumpEnd, 0x1481, 0x00AA)                    \
  SITE(shopDumpFinish, 0x1481, 0x00AF)                 \
  /* the mains: where each answers the divide fault */ \
  SITE(npcmakeDivideFault, 0x6965, 0x0047)             \
  SITE(npcdumpDivideFault, 0x1627, 0x0036)             \
  SITE(shopDivideFault, 0x7337, 0x006D)                \
  SITE(shopdumpDivideFault, 0xEB2E, 0x0068)            \
  /* tests/endtoend/divide_fault.cpp */                \
  SITE(testDivideFault, 0x04AF, 0x000D)

enum class StopSite : std::uint16_t {
#define GAMEDATA_STOP_SITE_NAME(name, segment, offset) name,
  GAMEDATA_STOP_SITES(GAMEDATA_STOP_SITE_NAME)
#undef GAMEDATA_STOP_SITE_NAME
};

// The location of the fatal message, each half written as four upper-case hexadecimal digits.
struct CallSite {
  std::uint16_t segment;
  std::uint16_t offset;
};

struct StopSiteEntry {
  const char* name;
  CallSite location;
};

// The table in the order of StopSite.
inline constexpr StopSiteEntry stopSites[] = {
#define GAMEDATA_STOP_SITE_ENTRY(name, segment, offset) {#name, {segment, offset}},
    GAMEDATA_STOP_SITES(GAMEDATA_STOP_SITE_ENTRY)
#undef GAMEDATA_STOP_SITE_ENTRY
};
inline constexpr std::size_t stopSiteCount = sizeof stopSites / sizeof stopSites[0];

constexpr CallSite locationOf(StopSite site) {
  return stopSites[static_cast<std::size_t>(site)].location;
}

// True when no two of the count entries share a location.
constexpr bool locationsAreDistinct(const StopSiteEntry* entries, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      if (entries[i].location.segment == entries[j].location.segment &&
          entries[i].location.offset == entries[j].location.offset)
        return false;
    }
  }
  return true;
}
static_assert(locationsAreDistinct(stopSites, stopSiteCount),
              "two stop sites share a location: give the new one an offset of its own");
