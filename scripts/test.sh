#!/usr/bin/env bash
# Builds everything and runs every test: the release build and the build with AddressSanitizer
# and UndefinedBehaviorSanitizer (each with its fault-injection sweeps and the lint of the manual
# pages), the packages made and checked, a fixed number of inputs of every fuzz target (clang,
# libFuzzer), one valgrind memcheck pass of each tool, and the Windows build (MinGW-w64) with its
# tests under Wine and its .zip package. Installs the build tools with apt-get where they are
# missing (ccache among them, for the package build, and git for the test of the dumpers'
# version-control recipe).
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  need+=(libclang-rt-14-dev)
command -v valgrind >/dev/null || need+=(valgrind)
command -v ccache >/dev/null || need+=(ccache)
command -v scdoc >/dev/null || need+=(scdoc)
command -v mandoc >/dev/null || need+=(mandoc)
command -v groff >/dev/null || need+=(groff-base)
command -v man >/dev/null || need+=(man-db)
command -v dpkg-deb >/dev/null || need+=(dpkg)
command -v git >/dev/null || need+=(git)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || need+=(wine)
[ -x /usr/lib/wine/wine64 ] || need+=(wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
    "${need[@]}" >/dev/null
fi

jobs=$(nproc)
# The release build and the package build compile the tools with the same commands (the package
# only links them statically): through ccache, with a cache of the test run's own, the package
# build takes the release build's objects instead of compiling them again.
export CCACHE_DIR="$PWD/build/ccache"
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Each stage's heading tells the seconds since the start of the run.
run_start=$(date +%s)
stage() { echo "== $* (at $(($(date +%s) - run_start)) s)"; }
for preset in release sanitize; do
  stage "$preset build"
  if [ "$preset" = release ]; then
    cmake --preset "$preset" "${launcher[@]}" >/dev/null
  else
    cmake --preset "$preset" >/dev/null
  fi
  cmake --build --preset "$preset" -j "$jobs"
  stage "$preset tests"
  rm -f "build/$preset/reliability_totals.txt"
  ctest --preset "$preset" -j "$jobs"
  if [ -f "build/$preset/reliability_totals.txt" ]; then
    echo "== $preset fault-injection totals"
    sort "build/$preset/reliability_totals.txt"
  fi
done

# The packages: a statically linked release build, cpack's .tar.gz and .deb, each checked
# unpacked in a fresh directory (and the .deb installed and removed again, when run as root).
stage "packages"
cmake --preset package "${launcher[@]}" >/dev/null
cmake --build --preset package -j "$jobs"
rm -f build/package/gamedata-tools*.tar.gz build/package/gamedata-tools*.deb
(cd build/package && cpack >/dev/null)
bash tests/packaging/check_packages.sh build/package build/release

# The fuzz targets: each runs a fixed number of inputs, seeded from tests/fuzz/corpus, through
# ctest. Only the targets are built with clang; the tools and their tests are the gcc builds above.
stage "fuzz build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzz_targets
stage "fuzz runs"
ctest --preset fuzz -j "$jobs"

# One valgrind memcheck pass of each release tool on the example game: no error and no
# definite or indirect leak (blocks still reachable from process-wide storage are no leak).
stage "valgrind"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$PWD/build/release"
cp -r examples "$work/game"
mkdir "$work/program"
cp "$bin/shop/wepmake" "$bin/shop/armmake" "$bin/shop/wepdump" "$bin/shop/armdump" "$work/program/"
head -c $((3 * 6916)) /dev/zero >"$work/program/wepshop.dat"
head -c $((3 * 6889)) /dev/zero >"$work/program/armshop.dat"
for tool in "$bin/npc/npcmake" "$work/program/wepmake" "$work/program/armmake" \
  "$bin/npc/npcdump" "$work/program/wepdump" "$work/program/armdump"; do
  status=0
  (cd "$work/game" && valgrind --quiet --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
    "$tool" </dev/null >"$work/out" 2>"$work/err") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "valgrind: $(basename "$tool") ended with $status"
    cat "$work/out" "$work/err"
    exit 1
  fi
  echo "valgrind: $(basename "$tool"): no error, no leak"
done
[ "$(wc -c <"$work/game/npc.dat")" -gt 0 ]

# The Windows build, cross-compiled with MinGW-w64, its tests run under Wine in a prefix of the
# build's own. The wineserver is started first and Wine warmed up once, or every test waits for
# Wine to start; every Wine run has a time limit, and the wineserver is ended at the end.
stage "windows build"
windows_start=$(date +%s)
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
stage "windows tests (Wine)"
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
end_wine() { timeout 30 wineserver -k 2>/dev/null || true; }
trap 'end_wine; rm -rf "$work"' EXIT
end_wine  # a server left running by an earlier run of this prefix
timeout 60 wineserver -p
timeout 120 wine cmd /c exit >/dev/null 2>&1
rm -f build/windows/reliability_totals.txt
ctest --preset windows -j "$jobs" --timeout 150
if [ -f build/windows/reliability_totals.txt ]; then
  echo "== windows fault-injection totals"
  sort build/windows/reliability_totals.txt
fi
# The .zip: the programs, README.txt and the format pages at its top, checked unpacked in a
# fresh directory, each .exe run under Wine.
stage "windows package"
rm -f build/windows/gamedata-tools-*.zip
(cd build/windows && cpack >/dev/null)
bash tests/packaging/check_windows_package.sh build/windows build/release
end_wine
echo "== windows stage: $(($(date +%s) - windows_start)) s"
echo "== all stages passed in $(($(date +%s) - run_start)) s"
