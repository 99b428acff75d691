#!/usr/bin/env bash
# Builds everything and runs every test: the release build (gcc) and the build with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer (each with its fault-injection sweeps and the
# lint of the manual pages), the packages made from the release build's statically linked copies
# of the programs and checked, every fuzz target for a few seconds (libFuzzer, linked against the
# sanitizer build's objects), one valgrind memcheck pass of each tool, the VS Code extension (its
# package for every platform and the Linux one carrying the release build's programs, which is
# tested in a real VS Code: code-server driven through Chromium), the Windows build (MinGW-w64)
# with its tests under Wine, the Windows package of the extension and the .zip package, and the
# web module (emscripten) with its tests against the programs under node, and the page built with
# it, tested in Debian's chromium against the programs. Each kind of build
# compiles the code once; the end-to-end test programs, which only run the programs, are compiled
# by the release build alone and run on the sanitizer build's programs as well. Installs the build tools with apt-get where they are missing (git among
# them, for the test of the dumpers' version-control recipe).
#
# The builds follow one another, each using every core; a stage that mostly waits (a test run,
# whose tests spend much of their time on the tools' start and their writes to the disk, the
# download of the extension's packages, the installation of the tools the later builds need)
# runs in the background beside them, its output in build/logs/STAGE.log: its closing lines are
# shown when it has passed, its whole log when it has failed. Each heading tells the seconds
# since the start of the run, and the run ends with a table of the stages' times.
set -euo pipefail
cd "$(dirname "$0")/.."

run_start=$(date +%s)
now() { echo $(($(date +%s) - run_start)); }
stage() { echo "== $* (at $(now) s)"; }
logs="$PWD/build/logs"
rm -rf "$logs"
mkdir -p "$logs"

# The stages' times: "name start end" lines, shown as a table at the end.
times="$logs/stage_times.txt"
: >"$times"
timed() { # timed NAME COMMAND...: runs the command in the foreground as the stage NAME
  local name=$1 start
  shift
  start=$(now)
  stage "$name"
  "$@"
  echo "$name $start $(now)" >>"$times"
}

# Background stages. bg NAME FUNCTION: runs it with its output in build/logs/NAME.log; what it
# writes to "$summary" is shown when it has passed. join NAME waits for it.
declare -A bg_pid bg_start
bg() {
  local name=$1
  shift
  bg_start[$name]=$(now)
  echo "== $name: started in the background (at $(now) s)"
  (
    log="$logs/$name.log" summary="$logs/$name.summary"
    : >"$summary"
    "$@"
    now >"$logs/$name.end"
  ) >"$logs/$name.log" 2>&1 </dev/null &
  bg_pid[$name]=$!
}
join() {
  local name=$1 status=0 started ended
  started=${bg_start[$name]}
  wait "${bg_pid[$name]}" || status=$?
  unset "bg_pid[$name]"
  if [ "$status" -ne 0 ]; then
    echo "$name $started $(now)" >>"$times"
    echo "== $name: FAILED with status $status (at $(now) s); its log, build/logs/$name.log:"
    cat "$logs/$name.log"
    exit 1
  fi
  ended=$(cat "$logs/$name.end")
  echo "$name $started $ended" >>"$times"
  echo "== $name: passed (it ran from $started s to $ended s)"
  cat "$logs/$name.summary"
}
# ctest's closing lines, for a stage's summary.
closing_lines() { grep -E '^[0-9]+% tests passed|^Total Test time' "$1" || true; }

# A process that the run started, with everything it started in turn.
end_tree() {
  local pid=$1 child
  for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do end_tree "$child"; done
  kill "$pid" 2>/dev/null || true
}
end_wine() {
  if [ -n "${WINEPREFIX:-}" ] && command -v wineserver >/dev/null; then
    timeout 30 wineserver -k 2>/dev/null || true
  fi
}
work=""
on_exit() {
  local status=$? pid
  if [ "$status" -ne 0 ]; then
    for pid in "${bg_pid[@]}"; do end_tree "$pid"; done
  fi
  end_wine
  [ -z "$work" ] || rm -rf "$work"
}
trap on_exit EXIT

# What the builds need, in the order they need it: the release build and its tests first (they
# find the page tools and Neovim when configured), then clang for the sanitizer build, then the
# cross compiler and Wine. The first part is installed before the release build, the rest in the
# background while it compiles; each later build waits for its part.
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
command -v scdoc >/dev/null || need+=(scdoc)
command -v mandoc >/dev/null || need+=(mandoc)
command -v groff >/dev/null || need+=(groff-base)
command -v man >/dev/null || need+=(man-db)
command -v dpkg-deb >/dev/null || need+=(dpkg)
command -v git >/dev/null || need+=(git)
command -v nvim >/dev/null || need+=(neovim)
command -v npm >/dev/null || need+=(npm)
command -v em++ >/dev/null || need+=(emscripten)
command -v node >/dev/null || need+=(nodejs)
need_clang=()
command -v clang++ >/dev/null || need_clang+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
  need_clang+=(libclang-rt-14-dev)
command -v valgrind >/dev/null || need_clang+=(valgrind)
# The real VS Code of the extension's test: code-server's native modules are built from source,
# its ripgrep and the browser (the page's, below) are the system's.
need_vscode=()
for pkg in make python3 pkg-config libkrb5-dev libxkbfile-dev libsecret-1-dev libx11-dev \
  ripgrep; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need_vscode+=("$pkg")
done
need_windows=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need_windows+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || need_windows+=(wine)
[ -x /usr/lib/wine/wine64 ] || need_windows+=(wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || need_windows+=(googletest)
# The browser of the page's tests: Debian's chromium, driven headless by playwright-core.
need_browser=()
command -v chromium >/dev/null || need_browser+=(chromium)

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
apt_install() {
  echo "installing: $*"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
    "$@" >/dev/null
}
if [ $((${#need[@]} + ${#need_clang[@]} + ${#need_vscode[@]} + ${#need_windows[@]} + ${#need_browser[@]})) -gt 0 ]; then
  timed "package lists" $sudo_cmd apt-get update -qq
fi
if [ ${#need[@]} -gt 0 ]; then
  timed "installing for the release build" apt_install "${need[@]}"
fi
# The background installation marks each part done with a file of its own.
install_rest() {
  if [ ${#need_clang[@]} -gt 0 ]; then apt_install "${need_clang[@]}"; fi
  touch "$logs/installed-clang"
  if [ ${#need_browser[@]} -gt 0 ]; then apt_install "${need_browser[@]}"; fi
  touch "$logs/installed-browser"
  if [ ${#need_vscode[@]} -gt 0 ]; then apt_install "${need_vscode[@]}"; fi
  touch "$logs/installed-vscode"
  if [ ${#need_windows[@]} -gt 0 ]; then apt_install "${need_windows[@]}"; fi
  touch "$logs/installed-windows"
  if [ $((${#need_clang[@]} + ${#need_vscode[@]} + ${#need_windows[@]} + ${#need_browser[@]})) -gt 0 ]; then
    echo "installed: ${need_clang[*]} ${need_browser[*]} ${need_vscode[*]} ${need_windows[*]}" >>"$summary"
  fi
}
bg "installing for the later builds" install_rest
# wait_installed PART: until the background installation has done PART (or has failed).
wait_installed() {
  local pid=${bg_pid[installing for the later builds]}
  while [ ! -e "$logs/installed-$1" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      [ -e "$logs/installed-$1" ] && break
      echo "== the installation for the later builds failed; its log:"
      cat "$logs/installing for the later builds.log"
      return 1
    fi
    sleep 1
  done
}

jobs=$(nproc)
# Each library, program and test program of the three builds is compiled as one file (a unity
# build): the headers it includes, the standard library's, GoogleTest's and the JSON library's
# above all, are then parsed once for it rather than once for each of its files.
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0)
# The tests spend much of their time waiting for the tools they run (their start, their writes
# to the disk), so a few more of them run at once than there are cores.
test_jobs=$((jobs + 4))

version=$(sed -n 's/^project([A-Za-z_]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The VS Code extension, packed with vsce from the npm registry into a .vsix beside the packages:
# mostly the download of its packages, started first. Packing needs neither vsce's optional
# packages nor the install scripts of its packages (the keychain and the signing binaries, for
# publishing): they are left out, which makes the same .vsix with less work.
vsix_stage() {
  rm -f build/package/gamedata-texts-*.vsix
  mkdir -p build/package
  (cd editors/vscode && npm ci --no-audit --no-fund --omit=optional --ignore-scripts >/dev/null)
  bash editors/vscode/pack.sh build/package
  bash tests/packaging/check_vsix.sh "build/package/gamedata-texts-$version.vsix"
  echo "vsix: gamedata-texts-$version.vsix packed and checked" >>"$summary"
}
bg "VS Code extension" vsix_stage

# The web module (emscripten): its folder build/web/site goes into the packages, so it is built
# before the builds that make them are configured. emscripten's linker finds acorn through
# NODE_PATH (the web preset sets it).
web_build() {
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$jobs"
  echo "web: gamedata.wasm $(wc -c <build/web/site/gamedata.wasm) bytes," \
    "gamedata.mjs $(wc -c <build/web/site/gamedata.mjs), gamedata.js $(wc -c <build/web/site/gamedata.js)," \
    "the folder $(du -sb build/web/site | cut -f1)"
}
timed "web build" web_build

# The release build also links the static copies of the programs for the packages.
release_build() {
  cmake --preset release -DGAMEDATA_TESTS=ON -DGAMEDATA_STATIC=ON "${unity[@]}" >/dev/null
  cmake --build --preset release -j "$jobs"
}
timed "release build" release_build

# The extension's package for Linux, with the release build's statically linked programs
# (stripped, as installed), checked, and then tested in a real VS Code: code-server 4.100.3 and
# playwright-core from the npm registry (kept in build/vscode/tools between runs) driving the
# system's Chromium. Its screenshots are left in build/vscode/screenshots.
join "VS Code extension"
vscode_stage() {
  local programs
  programs=$(mktemp -d)
  cmake --install build/release --prefix "$programs" --strip >/dev/null
  bash editors/vscode/pack.sh build/package linux-x64 "$programs"/bin/*
  rm -rf "$programs"
  bash tests/packaging/check_vsix.sh "build/package/gamedata-texts-linux-x64-$version.vsix" linux-x64
  wait_installed browser
  wait_installed vscode
  bash tests/vscode/run.sh "build/package/gamedata-texts-linux-x64-$version.vsix" build/release \
    build/vscode "build/package/gamedata-texts-$version.vsix"
  grep -E '^keystroke to|^screenshot:|^vsix:' "$log" >>"$summary" || true
  echo "vsix: gamedata-texts-linux-x64-$version.vsix packed, checked and tested in VS Code" \
    >>"$summary"
}
bg "VS Code" vscode_stage

# tests_of PRESET: the tests of a build, and its fault-injection totals.
tests_of() {
  local preset=$1
  rm -f "build/$preset/reliability_totals.txt"
  ctest --preset "$preset" -j "$test_jobs" --no-tests=error
  closing_lines "$log" >>"$summary"
  if [ -f "build/$preset/reliability_totals.txt" ]; then
    echo "== $preset fault-injection totals"
    sort "build/$preset/reliability_totals.txt"
  fi >>"$summary"
}

# The packages: cpack's .tar.gz and .deb of the release build, with its statically linked
# programs, in build/package; each checked unpacked in a fresh directory (and the .deb installed
# and removed again, when run as root).
packages_stage() {
  rm -rf build/package/gamedata-tools*.tar.gz build/package/gamedata-tools*.deb
  (cd build/release && cpack -B "$PWD/../package" >/dev/null)
  bash tests/packaging/check_packages.sh build/release build/package
  echo "packages: $(cd build/package && echo gamedata-tools*.tar.gz gamedata-tools*.deb) checked" \
    >>"$summary"
}

# One valgrind memcheck pass of each release tool on the example game: no error and no
# definite or indirect leak (blocks still reachable from process-wide storage are no leak).
valgrind_stage() {
  local work bin tool status
  work=$(mktemp -d)
  bin="$PWD/build/release"
  cp -r examples "$work/game"
  mkdir "$work/program"
  cp "$bin/shop/wepmake" "$bin/shop/armmake" "$bin/shop/wepdump" "$bin/shop/armdump" \
    "$work/program/"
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
      rm -rf "$work"
      return 1
    fi
    echo "valgrind: $(basename "$tool"): no error, no leak" | tee -a "$summary"
  done
  [ "$(wc -c <"$work/game/npc.dat")" -gt 0 ]
  rm -rf "$work"
}

# The release build's tests, then its packages and the valgrind pass, beside the sanitizer build.
release_checks() {
  tests_of release
  packages_stage
  wait_installed clang
  valgrind_stage
}
bg "release tests, packages, valgrind" release_checks

# The web module against the release build's programs (node's test runner).
web_tests() {
  GAMEDATA_WEB_SITE=build/web/site GAMEDATA_PROGRAMS=build/release node --test tests/web/ |
    tee "$logs/web-tests.tap"
  echo "web tests: $(grep -E '^# (tests|pass|fail) ' "$logs/web-tests.tap" | tr '\n' ' ')" >>"$summary"
}
bg "web module tests" web_tests

# The page in a real browser, opened from its folder as a file, against the release build's
# programs; a screenshot of each state in build/web-test/screenshots.
page_tests() {
  wait_installed browser
  node tests/web/page.browser.mjs build/web/site build/release build/web/page_modules/node_modules \
    build/web-test/screenshots | tee "$logs/page-tests.tap"
  echo "page tests: $(grep -E '^# (tests|pass|fail) ' "$logs/page-tests.tap" | tr '\n' ' ')," \
    "screenshots: $(ls build/web-test/screenshots | tr '\n' ' ')" >>"$summary"
}
bg "page tests in the browser" page_tests

# The sanitizer build also links the fuzz targets, which run in a stage of their own.
sanitize_build() {
  wait_installed clang
  # Line tables are all the debug information a sanitizer's report needs, and much quicker to
  # make than the full one. The end-to-end test programs, which only run the programs, are the
  # release build's, run on the sanitized programs.
  cmake --preset sanitize -DGAMEDATA_TESTS=ON -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
    -DGAMEDATA_ENDTOEND_FROM="$PWD/build/release" "${unity[@]}" >/dev/null
  cmake --build --preset sanitize -j "$jobs"
}
timed "sanitize build" sanitize_build

# The sanitizer build's tests start with the longest ones, as the release build's run timed them.
join "release tests, packages, valgrind"
mkdir -p build/sanitize/Testing/Temporary
if [ -f build/release/Testing/Temporary/CTestCostData.txt ]; then
  cp build/release/Testing/Temporary/CTestCostData.txt build/sanitize/Testing/Temporary/
fi
sanitize_tests() {
  tests_of sanitize
}
bg "sanitize tests" sanitize_tests

# The fuzz targets, built with the sanitizer build: each runs for a few seconds (or a fixed
# number of inputs, when those are done first), seeded from tests/fuzz/corpus, through ctest.
# They run from their own directory of the build, so that their ctest keeps its records apart
# from the one of the tests beside it.
timed "fuzz runs" ctest --test-dir build/sanitize/tests/fuzz --output-on-failure -j "$jobs" \
  --no-tests=error

# The Windows build, cross-compiled with MinGW-w64, its tests run under Wine in a prefix of the
# build's own. The wineserver is started first and Wine warmed up once (in the background, while
# the build compiles), or every test waits for Wine to start; every Wine run has a time limit,
# and the wineserver is ended at the end.
wait_installed windows
join "installing for the later builds"
export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wine_start() {
  end_wine # a server left running by an earlier run of this prefix
  timeout 60 wineserver -p
  timeout 120 wine cmd /c exit >/dev/null 2>&1
  echo "wine: the prefix is ready" >>"$summary"
}
bg "Wine start" wine_start
windows_build() {
  cmake --preset windows "${unity[@]}" >/dev/null
  cmake --build --preset windows -j "$jobs"
}
timed "windows build" windows_build
join "Wine start"
windows_tests() {
  rm -f build/windows/reliability_totals.txt
  ctest --preset windows -j "$jobs" --timeout 150 --no-tests=error
  if [ -f build/windows/reliability_totals.txt ]; then
    echo "== windows fault-injection totals"
    sort build/windows/reliability_totals.txt
  fi
}
timed "windows tests (Wine)" windows_tests
# The .zip: the programs, README.txt and the pages as text at its top, checked unpacked in a
# fresh directory, each .exe run under Wine.
windows_package() {
  local programs
  rm -f build/windows/gamedata-tools-*.zip build/windows/gamedata-texts-*.vsix
  # The extension's package for Windows, with the stripped programs of this build, which the
  # .zip then holds (cmake/install.cmake); a copy beside the other packages.
  programs=$(mktemp -d)
  cmake --install build/windows --prefix "$programs" --strip >/dev/null
  bash editors/vscode/pack.sh build/windows win32-x64 "$programs"/*.exe
  rm -rf "$programs"
  bash tests/packaging/check_vsix.sh "build/windows/gamedata-texts-win32-x64-$version.vsix" win32-x64
  cp "build/windows/gamedata-texts-win32-x64-$version.vsix" build/package/
  (cd build/windows && cpack >/dev/null)
  bash tests/packaging/check_windows_package.sh build/windows build/release
}
timed "windows package" windows_package

join "sanitize tests"
join "VS Code"
join "web module tests"
join "page tests in the browser"
end_wine

echo "== stage times (seconds since the start; background stages ran beside the others)"
while read -r line; do
  start=$(echo "$line" | awk '{print $(NF-1)}')
  end=$(echo "$line" | awk '{print $NF}')
  name=${line% "$start" "$end"}
  printf '%-36s %4d -> %4d  %4d s\n' "$name" "$start" "$end" $((end - start))
done <"$times"
echo "== all stages passed in $(now) s"
