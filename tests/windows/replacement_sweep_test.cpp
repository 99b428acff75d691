// The Windows host's replacement of a file, with each of its system calls failing in turn: every
// documented failure of ReplaceFileW (with what the system has done by then), and the other calls
// with the failures they meet. Whatever fails, the file holds its old bytes or the whole new ones,
// no hidden file is left but one that the failure names, and the next replacement puts a named
// one back. The calls are replaced by failing stand-ins through the host's table of them.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/windows/host_windows.h"
#include "tests/support/temp_dir.h"

namespace {

enum class Kind { createFile, replaceFile, moveFile, deleteFile, readFile, writeFile, end, flush };

const char* kindName(Kind kind) {
  const char* names[] = {"CreateFileW", "ReplaceFileW", "MoveFileExW",  "DeleteFileW",
                         "ReadFile",    "WriteFile",    "SetEndOfFile", "FlushFileBuffers"};
  return names[static_cast<int>(kind)];
}

// What ReplaceFileW has done when it fails with a code: nothing, or moved the old file to the
// kept name (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, and ERROR_UNABLE_TO_MOVE_REPLACEMENT as some
// systems give it after the move).
enum class Done { nothing, oldMovedAside };

struct Failure {
  DWORD code;
  Done done;
  const char* label;
};

std::vector<Failure> failuresFor(Kind kind) {
  switch (kind) {
    case Kind::replaceFile:
      return {
          {ERROR_UNABLE_TO_REMOVE_REPLACED, Done::nothing, "unable to remove replaced"},
          {ERROR_UNABLE_TO_MOVE_REPLACEMENT, Done::nothing, "unable to move replacement"},
          {ERROR_UNABLE_TO_MOVE_REPLACEMENT, Done::oldMovedAside,
           "unable to move replacement, old moved aside"},
          {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Done::oldMovedAside, "unable to move replacement 2"},
          {ERROR_ACCESS_DENIED, Done::nothing, "access denied"},
          {ERROR_SHARING_VIOLATION, Done::nothing, "sharing violation"},
          {ERROR_FILE_NOT_FOUND, Done::nothing, "file not found"},
          {ERROR_DISK_FULL, Done::nothing, "disk full"},
          {ERROR_INVALID_PARAMETER, Done::nothing, "invalid parameter"}};
    case Kind::createFile:
      return {{ERROR_ACCESS_DENIED, Done::nothing, "access denied"},
              {ERROR_SHARING_VIOLATION, Done::nothing, "sharing violation"},
              {ERROR_DISK_FULL, Done::nothing, "disk full"}};
    case Kind::moveFile:
      return {{ERROR_ACCESS_DENIED, Done::nothing, "access denied"},
              {ERROR_ALREADY_EXISTS, Done::nothing, "already exists"}};
    case Kind::deleteFile:
      return {{ERROR_ACCESS_DENIED, Done::nothing, "access denied"}};
    case Kind::readFile:
      return {{ERROR_READ_FAULT, Done::nothing, "read fault"}};
    case Kind::writeFile:
      return {{ERROR_DISK_FULL, Done::nothing, "disk full"},
              {ERROR_WRITE_FAULT, Done::nothing, "write fault"}};
    case Kind::end:
      return {{ERROR_DISK_FULL, Done::nothing, "disk full"}};
    case Kind::flush:
      return {{ERROR_WRITE_FAULT, Done::nothing, "write fault"}};
  }
  return {};
}

// The stand-ins count every call; the one numbered failAt fails as failure says, and with
// failLater every later MoveFileExW and WriteFile fails too (the put-back then fails as well).
struct StandIn {
  int calls = 0;
  int failAt = 0;
  Failure failure{};
  bool failLater = false;
  bool failed = false;
  std::vector<Kind> kinds;
};
StandIn standIn;
const ReplacementCalls systemCalls = replacementCalls;

bool fails(Kind kind) {
  ++standIn.calls;
  standIn.kinds.push_back(kind);
  if (standIn.calls == standIn.failAt) {
    standIn.failed = true;
    return true;
  }
  return standIn.failLater && standIn.failed && (kind == Kind::moveFile || kind == Kind::writeFile);
}

HANDLE WINAPI failingCreateFile(LPCWSTR name, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE model) {
  if (fails(Kind::createFile)) {
    SetLastError(standIn.failure.code);
    return INVALID_HANDLE_VALUE;
  }
  return systemCalls.createFile(name, access, share, security, disposition, flags, model);
}

BOOL WINAPI failingReplaceFile(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                               LPVOID exclude, LPVOID reserved) {
  if (fails(Kind::replaceFile)) {
    if (standIn.failure.done == Done::oldMovedAside) systemCalls.moveFile(replaced, backup, 0);
    SetLastError(standIn.failure.code);
    return FALSE;
  }
  return systemCalls.replaceFile(replaced, replacement, backup, flags, exclude, reserved);
}

BOOL WINAPI failingMoveFile(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (fails(Kind::moveFile)) {
    SetLastError(standIn.failed && standIn.calls != standIn.failAt ? ERROR_ACCESS_DENIED
                                                                   : standIn.failure.code);
    return FALSE;
  }
  return systemCalls.moveFile(from, to, flags);
}

BOOL WINAPI failingDeleteFile(LPCWSTR name) {
  if (fails(Kind::deleteFile)) {
    SetLastError(standIn.failure.code);
    return FALSE;
  }
  return systemCalls.deleteFile(name);
}

BOOL WINAPI failingReadFile(HANDLE file, LPVOID bytes, DWORD count, LPDWORD got, LPOVERLAPPED at) {
  if (fails(Kind::readFile)) {
    SetLastError(standIn.failure.code);
    return FALSE;
  }
  return systemCalls.readFile(file, bytes, count, got, at);
}

// A failing write writes half of what it was given first, as a full disk does.
BOOL WINAPI failingWriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                             LPOVERLAPPED at) {
  if (fails(Kind::writeFile)) {
    DWORD half = 0;
    systemCalls.writeFile(file, bytes, count / 2, &half, at);
    SetLastError(standIn.failure.code == 0 ? ERROR_DISK_FULL : standIn.failure.code);
    if (written != nullptr) *written = half;
    return FALSE;
  }
  return systemCalls.writeFile(file, bytes, count, written, at);
}

BOOL WINAPI failingSetEndOfFile(HANDLE file) {
  if (fails(Kind::end)) {
    SetLastError(standIn.failure.code);
    return FALSE;
  }
  return systemCalls.setEndOfFile(file);
}

BOOL WINAPI failingFlushFile(HANDLE file) {
  if (fails(Kind::flush)) {
    SetLastError(standIn.failure.code);
    return FALSE;
  }
  return systemCalls.flushFile(file);
}

struct StandInsInPlace {
  StandInsInPlace() {
    replacementCalls = ReplacementCalls{failingCreateFile,   failingReplaceFile, failingMoveFile,
                                        failingDeleteFile,   failingReadFile,    failingWriteFile,
                                        failingSetEndOfFile, failingFlushFile};
  }
  ~StandInsInPlace() { replacementCalls = systemCalls; }
};

const std::string oldBytes(3 * 2186, 'o');
const std::string newBytes(5 * 2186, 'N');

// One replacement of npc.dat (with a second link to it when linked), as a tool makes it: gives
// the number of the failed step, 0 for none.
std::uint16_t replaceOnce(const std::string& dir, HostReplacement& replacement) {
  std::uint16_t error = systemHost().createReplacement(dir + "/npc.dat", replacement);
  if (error != 0) return error;
  std::uint32_t written = 0;
  error = systemHost().write(replacement.handle, newBytes.data(),
                             static_cast<std::uint32_t>(newBytes.size()), written);
  if (error == 0) error = systemHost().flush(replacement.handle);
  systemHost().close(replacement.handle);
  if (error == 0) error = systemHost().replace(replacement);
  // The stop cleanup of a tool removes the new file of a run that failed.
  if (error != 0) DeleteFileW(filePath(replacement.created).c_str());
  systemHost().releaseReplacement(replacement);
  return error;
}

struct Layout {
  const char* label;
  bool linked;  // npc-link.dat is a second link of npc.dat: the records are copied in place
  bool missing = false;  // there is no npc.dat before: the new file takes its name
};

// Every case of one layout; gives the count of cases, and adds what went wrong to failures.
// Cases by the call that failed, for the totals.
std::map<std::string, int> casesByCall;

int sweepLayout(const Layout& layout, bool failLater, std::vector<std::string>& failures) {
  // A clean run first: the calls to fail.
  std::vector<Kind> kinds;
  {
    TempDir dir;
    if (!layout.missing) writeFile(dir / "npc.dat", oldBytes);
    if (layout.linked) {
      CreateHardLinkW(filePath(dir / "npc-link.dat").c_str(), filePath(dir / "npc.dat").c_str(),
                      nullptr);
    }
    StandInsInPlace standIns;
    standIn = StandIn{};
    HostReplacement replacement;
    EXPECT_EQ(replaceOnce(dir.path(), replacement), 0) << layout.label;
    EXPECT_EQ(readFile(dir / "npc.dat"), newBytes) << layout.label;
    EXPECT_EQ(replacement.inPlace, layout.linked) << layout.label;
    kinds = standIn.kinds;
  }
  int cases = 0;
  for (std::size_t at = 0; at < kinds.size(); ++at) {
    for (const Failure& failure : failuresFor(kinds[at])) {
      ++cases;
      ++casesByCall[kindName(kinds[at])];
      const std::string label = std::string(layout.label) + (failLater ? ", then all fail" : "") +
                                ": call " + std::to_string(at + 1) + " " + kindName(kinds[at]) +
                                " fails: " + failure.label;
      TempDir dir;
      if (!layout.missing) writeFile(dir / "npc.dat", oldBytes);
      std::vector<std::string> expected{"npc.dat"};
      if (layout.linked) {
        CreateHardLinkW(filePath(dir / "npc-link.dat").c_str(), filePath(dir / "npc.dat").c_str(),
                        nullptr);
        expected = {"npc-link.dat", "npc.dat"};
      }
      HostReplacement replacement;
      std::uint16_t error = 0;
      {
        StandInsInPlace standIns;
        standIn = StandIn{};
        standIn.failAt = static_cast<int>(at + 1);
        standIn.failure = failure;
        standIn.failLater = failLater;
        error = replaceOnce(dir.path(), replacement);
      }
      const bool present = fileExists(dir / "npc.dat");
      const std::string now = present ? readFile(dir / "npc.dat") : std::string();
      std::string problem;
      if (layout.missing) {
        // Nothing to lose: the whole new file, or none.
        if (error == 0 && now != newBytes) problem = "npc.dat does not hold the new bytes";
        if (error != 0 && present) problem = "a failed replacement left an npc.dat";
        const std::vector<std::string> left =
            present ? std::vector<std::string>{"npc.dat"} : std::vector<std::string>{};
        if (problem.empty() && directoryEntries(dir.path()) != left) {
          problem = "files were left behind";
        }
        if (!problem.empty()) failures.push_back(label + ": " + problem);
        continue;
      }
      if (present && now != oldBytes && now != newBytes &&
          !(error != 0 && !replacement.restored && !replacement.backup.empty())) {
        problem = "npc.dat holds neither the old bytes nor the new ones, and no kept copy is named";
      } else if (error != 0 && present && now != oldBytes && replacement.backup.empty()) {
        problem = "a failed replacement left the new bytes";
      } else if (!present && (error == 0 || replacement.backup.empty())) {
        problem = "npc.dat is gone and no kept copy is named";
      } else if (layout.linked && readFile(dir / "npc-link.dat") != now) {
        problem = "the link holds other bytes than npc.dat";
      }
      std::vector<std::string> left = expected;
      const std::string kept = replacement.backup;
      if (!kept.empty()) {
        const std::size_t slash = kept.find_last_of("\\/");
        left.push_back(kept.substr(slash + 1));
        if (!present) left.erase(std::find(left.begin(), left.end(), "npc.dat"));
        std::sort(left.begin(), left.end());
        if (problem.empty() && (!fileExists(kept) || readFile(kept) != oldBytes)) {
          problem = "the kept copy does not hold the old bytes";
        }
      }
      // A kept copy that a run which succeeded could not remove is a stale one.
      std::string stale;
      if (error == 0 && kept.empty()) {
        for (const std::string& name : directoryEntries(dir.path())) {
          if (name.size() > 4 && name.substr(name.size() - 4) == ".old") stale = name;
        }
        if (!stale.empty()) left.push_back(stale);
        std::sort(left.begin(), left.end());
      }
      if (problem.empty() && directoryEntries(dir.path()) != left) {
        problem = "files were left behind";
        for (const std::string& name : directoryEntries(dir.path())) problem += " " + name;
      }
      // The next replacement, without a failure, puts a kept copy back first.
      if (problem.empty() && !present) {
        HostReplacement next;
        if (systemHost().createReplacement(dir / "npc.dat", next) != 0 || !next.leftOverPutBack ||
            readFile(dir / "npc.dat") != oldBytes) {
          problem = "the next run did not put the kept copy back";
        }
        systemHost().close(next.handle);
        DeleteFileW(filePath(next.created).c_str());
        systemHost().releaseReplacement(next);
      }
      // A kept copy beside a file of two links that the failed run had begun to rewrite in place
      // goes back over it first in the next run, which then puts its new records in.
      if (problem.empty() && layout.linked && present && !kept.empty()) {
        HostReplacement next;
        const std::size_t slash = kept.find_last_of("\\/");
        if (replaceOnce(dir.path(), next) != 0 || !next.leftOverPutBack ||
            !next.leftOverOverRewrite || next.leftOver != kept.substr(slash + 1) ||
            directoryEntries(dir.path()) != expected || readFile(dir / "npc.dat") != newBytes ||
            readFile(dir / "npc-link.dat") != newBytes) {
          problem = "the next run did not put the kept copy back over the rewritten file";
        }
        if (!problem.empty()) failures.push_back(label + ": " + problem);
        continue;
      }
      // The next run removes a stale copy once its new records are in place, and names it.
      if (problem.empty() && (!stale.empty() || (present && !kept.empty()))) {
        HostReplacement next;
        if (replaceOnce(dir.path(), next) != 0 || next.leftOver.empty() || next.leftOverPutBack ||
            directoryEntries(dir.path()) != expected || readFile(dir / "npc.dat") != newBytes) {
          problem = "the next run did not remove the stale copy";
        }
      }
      if (!problem.empty()) failures.push_back(label + ": " + problem);
    }
  }
  return cases;
}

TEST(WindowsReplacementSweep, EveryFailedCallLeavesTheOldBytesOrTheWholeNewOnes) {
  const Layout layouts[] = {{"a file of one link", false},
                            {"a file of two links", true},
                            {"no file before", false, true}};
  std::vector<std::string> failures;
  int cases = 0;
  for (const Layout& layout : layouts) {
    for (bool failLater : {false, true}) cases += sweepLayout(layout, failLater, failures);
  }
  std::string listed;
  for (std::size_t i = 0; i < failures.size() && i < 30; ++i) listed += failures[i] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << cases << " cases failed:\n"
                                << listed;
  std::string byCall;
  for (const auto& [call, count] : casesByCall) {
    byCall += (byCall.empty() ? "" : ", ") + call + " " + std::to_string(count);
  }
  std::printf("windows replacement sweep: %d cases (%s), %zu failures\n", cases, byCall.c_str(),
              failures.size());
}

}  // namespace
