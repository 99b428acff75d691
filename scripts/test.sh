#!/usr/bin/env bash
# Builds everything and runs every test: the release build (gcc) and the build with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer (each with its fault-injection sweeps and the
# lint of the manual pages), the packages made from the release build's statically linked copies
# of the programs and checked, a fixed number of inputs of every fuzz target (libFuzzer, linked
# against the sanitizer build's objects), one valgrind memcheck pass of each tool, and the
# Windows build (MinGW-w64) with its tests under Wine and its .zip package. Each kind of build
# compiles the code once. Installs the build tools with apt-get where they are missing (git
# among them, for the test of the dumpers' version-control recipe).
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
command -v nvim >/dev/null || need+=(neovim)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
    "${need[@]}" >/dev/null
fi

jobs=$(nproc)
# Each stage's heading tells the seconds since the start of the run.
run_start=$(date +%s)
stage() { echo "== $* (at $(($(date +%s) - run_start)) s)"; }
# The release build also links the static copies of the programs for the packages; the sanitizer
# build also links the fuzz targets, which run in a stage of their own.
for preset in release sanitize; do
  stage "$preset build"
  if [ "$preset" = release ]; then
    cmake --preset "$preset" -DGAMEDATA_TESTS=ON -DGAMEDATA_STATIC=ON >/dev/null
  else
    cmake --preset "$preset" -DGAMEDATA_TESTS=ON >/dev/null
  fi
  cmake --build --preset "$preset" -j "$jobs"
  stage "$preset tests"
  rm -f "build/$preset/reliability_totals.txt"
  ctest --preset "$preset" -j "$jobs" --no-tests=error
  if [ -f "build/$preset/reliability_totals.txt" ]; then
    echo "== $preset fault-injection totals"
    sort "build/$preset/reliability_totals.txt"
  fi
done

# The packages: cpack's .tar.gz and .deb of the release build, with its statically linked
# programs, in build/package; each checked unpacked in a fresh directory (and the .deb installed
# and removed again, when run as root).
stage "packages"
rm -rf build/package/gamedata-tools*.tar.gz build/package/gamedata-tools*.deb
(cd build/release && cpack -B "$PWD/../package" >/dev/null)
bash tests/packaging/check_packages.sh build/release build/package
# The VS Code extension, packed with vsce from the npm registry into a .vsix beside the packages.
stage "VS Code extension"
rm -f build/package/gamedata-texts-*.vsix
(cd editors/vscode && npm ci --no-audit --no-fund >/dev/null &&
  npx vsce package --skip-license -o ../../build/package/ >/dev/null)
bash tests/packaging/check_vsix.sh build/package/gamedata-texts-*.vsix

# The fuzz targets, built with the sanitizer build: each runs a fixed number of inputs, seeded
# from tests/fuzz/corpus, through ctest.
stage "fuzz runs"
ctest --preset fuzz -j "$jobs" --no-tests=error

# One valgrind memcheck pass of each release tool on the example game: no error and no
# definite or indirect leak (blocks still reachable from process-wide storage are no leak).
stage "valgrind"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$PWD/build/release"
cp -r examples "$work/game"
mkdir "$work/program"
cp "$bin/shop/wepmake" "$bin/shop/armmake" "$bin/shop/wepdump" "$bin/shop/armdump" "$work/program/"
# Blank data files of three records, of the record sizes the build has.
while read -r data size; do
  head -c $((3 * size)) /dev/zero >"$work/program/$data"
done <"$bin/shop/record_sizes.txt"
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
ctest --preset windows -j "$jobs" --timeout 150 --no-tests=error
if [ -f build/windows/reliability_totals.txt ]; then
  echo "== windows fault-injection totals"
  sort build/windows/reliability_totals.txt
fi
# The .zip: the programs, README.txt and the pages as text at its top, checked unpacked in a
# fresh directory, each .exe run under Wine.
stage "windows package"
rm -f build/windows/gamedata-tools-*.zip
(cd build/windows && cpack >/dev/null)
bash tests/packaging/check_windows_package.sh build/windows build/release
end_wine
echo "== windows stage: $(($(date +%s) - windows_start)) s"
echo "== all stages passed in $(($(date +%s) - run_start)) s"
