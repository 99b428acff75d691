#!/usr/bin/env bash
# check_windows_package.sh WINDOWS_BUILD REFERENCE_BUILD
# Checks the .zip that cpack made in WINDOWS_BUILD, unpacked in a fresh directory: the programs,
# README.txt (with the use on Windows) and every page as text stand at its top and nothing else is
# in it (no shop data file, no directory but the web folder web\ when the build has one, no file
# named like a game's own text); the texts end their lines with CR LF, draw their tables in ASCII
# and say how many programs there are; each .exe says the project's version under Wine, and its
# help names texts of the zip; and the example game directory
# run through the packaged programs under Wine gives the same files as the programs of
# REFERENCE_BUILD. Wine runs with the WINEPREFIX and the wineserver of the caller.
set -euo pipefail
windows_build=$(cd "$1" && pwd)
reference_build=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

version=$(sed -n 's/^project([A-Za-z_]* VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
fail() {
  echo "windows package: $*"
  exit 1
}
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

programs=()
for p in npcmake wepmake armmake npcdump wepdump armdump gamedata-ls; do
  if find "$windows_build" -maxdepth 3 -type f -name "$p.exe" | grep -q .; then programs+=("$p"); fi
done
texts=(README.txt npc-text-format.txt shop-text-format.txt)
manuals=()
for p in npcmake npcdump wepmake wepdump gamedata-ls; do
  if [[ " ${programs[*]} " == *" $p "* ]]; then manuals+=("$p-manual.txt"); fi
done
texts+=("${manuals[@]}")
# The VS Code extension for Windows, when the build directory holds it (see cmake/install.cmake).
extension=gamedata-texts-win32-x64-$version.vsix
[ ! -f "$windows_build/$extension" ] || texts+=("$extension")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zip="$windows_build/gamedata-tools-$version-windows-x86_64.zip"
[ -f "$zip" ] || fail "no $(basename "$zip") in the Windows build"
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")

# The web folder the build takes into the zip as web\ (install_web.cmake), or none.
web_folder=$(sed -n 's/^GAMEDATA_WEB_FOLDER:PATH=//p' "$windows_build/CMakeCache.txt")
web_entries=()
if [ -f "$web_folder/gamedata.js" ]; then
  mapfile -t web_entries < <(cd "$web_folder" && find . -mindepth 1 | sed 's|^\.|web|')
  web_entries+=(web)
fi

# Exactly the programs and the texts at the top, and the web folder.
expected=$( (for p in "${programs[@]}"; do echo "$p.exe"; done; printf '%s\n' "${texts[@]}"
  if [ ${#web_entries[@]} -gt 0 ]; then printf '%s\n' "${web_entries[@]}"; fi) | sort)
found=$(cd "$work/zip" && find . -mindepth 1 | sed 's|^\./||' | sort)
[ "$found" = "$expected" ] || fail "the zip holds
$found
and not exactly
$expected"
if [ ${#web_entries[@]} -gt 0 ]; then
  diff -r "$web_folder" "$work/zip/web" >/dev/null || fail "web\\ is not the web folder $web_folder"
fi
for text in "${texts[@]}"; do
  [ "$text" != "$extension" ] || continue
  [ -s "$work/zip/$text" ] || fail "$text is empty"
  if tr -d '\r' <"$work/zip/$text" | cmp -s - "$work/zip/$text"; then
    fail "$text does not end its lines with CR LF"
  fi
  if [ "$(grep -c $'[^\r]$' "$work/zip/$text" || true)" -ne 0 ]; then
    fail "$text has a line that does not end with CR LF"
  fi
done
grep -q 'COUNT LINES' "$work/zip/npc-text-format.txt" || fail "npc-text-format.txt is not the page"
grep -q 'NUMBERS' "$work/zip/shop-text-format.txt" || fail "shop-text-format.txt is not the page"
grep -q '^# Windows' "$work/zip/README.txt" || fail "README.txt does not hold the use on Windows"
for manual in "${manuals[@]}"; do
  grep -q 'EXIT STATUS\|DESCRIPTION' "$work/zip/$manual" || fail "$manual is not the page"
done
# Read in Notepad (as UTF-8) and with "type" in a console of code page 437 (a byte a character)
# alike: tables and list marks are ASCII; only characters that the examples and the words need
# are not.
for text in "${texts[@]}"; do
  [ "$text" != "$extension" ] || continue
  drawn='[\x{2500}-\x{257F}\x{2022}]'
  if LC_ALL=C.UTF-8 grep -qP "$drawn" "$work/zip/$text"; then
    fail "$text draws with characters outside ASCII: $(LC_ALL=C.UTF-8 grep -m1 -P "$drawn" "$work/zip/$text")"
  fi
done
count=${#programs[@]}
words=([6]=six [7]=seven)
grep -q "the ${words[$count]} programs" "$work/zip/README.txt" ||
  fail "README.txt does not say that the zip holds the ${words[$count]} programs"

if [[ " ${texts[*]} " == *" $extension "* ]]; then
  bash "$source_dir/tests/packaging/check_vsix.sh" "$work/zip/$extension" win32-x64 >/dev/null ||
    fail "$extension: $(bash "$source_dir/tests/packaging/check_vsix.sh" "$work/zip/$extension" win32-x64)"
  cmp "$work/zip/$extension" "$windows_build/$extension" || fail "$extension is not the packed one"
  # It carries the programs of the zip: the same bytes but for the two fields of the PE header
  # that each strip writes anew, the time stamp (at 8 in the header) and the checksum (at 88).
  mkdir "$work/extension"
  (cd "$work/extension" && cmake -E tar xf "$work/zip/$extension")
  for p in "${programs[@]}"; do
    carried="$work/extension/extension/bin/$p.exe"
    pe=$(od -An -tu4 -j 60 -N 4 "$carried" | tr -d ' ')
    [ "$(wc -c <"$carried")" = "$(wc -c <"$work/zip/$p.exe")" ] ||
      fail "$extension does not carry the zip's $p.exe"
    # cmp -l counts bytes from 1.
    other=$( (cmp -l "$carried" "$work/zip/$p.exe" || true) | awk -v pe="$pe" '
      { at = $1 - 1 - pe } !((at >= 8 && at < 12) || (at >= 88 && at < 92)) { n++ } END { print n + 0 }')
    [ "$other" = 0 ] || fail "$extension does not carry the zip's $p.exe ($other bytes differ)"
  done
fi

# wine_run DIRECTORY PROGRAM ARGUMENT...: a packaged program run under Wine, with a time limit.
wine_run() {
  local directory=$1
  shift
  (cd "$directory" && timeout -k 5 120 wine "$@" </dev/null)
}

for p in "${programs[@]}"; do
  shown=$(wine_run "$work" "$work/zip/$p.exe" --version 2>&1 | tr -d '\r')
  [ "$shown" = "$p $version" ] || fail "$p.exe --version says \"$shown\", not \"$p $version\""
  # --help (and /?) name texts that are in the zip.
  help=$(wine_run "$work" "$work/zip/$p.exe" '/?' 2>&1)
  named=$(grep -o '[a-z-]*-\(manual\|text-format\)\.txt' <<<"$help" || true)
  [ -n "$named" ] || fail "$p.exe /? names no text of the zip: $help"
  for text in $named; do
    [ -f "$work/zip/$text" ] || fail "$p.exe --help names $text, which the zip does not hold"
  done
done

# The example game, through the packaged programs and through the reference build's.
# The shop data files start blank: three records of zeros, of the record sizes the build has.
make_game() {
  cp -r "$source_dir/examples" "$1"
  while read -r data size; do
    head -c $((3 * size)) /dev/zero >"$1/$data"
  done <"$windows_build/shop/record_sizes.txt"
}
make_game "$work/game"
wine_run "$work/game" "$work/zip/npcmake.exe" >"$work/out.txt" 2>"$work/table.txt" ||
  fail "npcmake.exe failed: $(cat "$work/out.txt" "$work/table.txt")"
wine_run "$work/game" "$work/zip/wepmake.exe" --data wepshop.dat >"$work/out.txt" 2>&1 ||
  fail "wepmake.exe failed: $(cat "$work/out.txt")"
wine_run "$work/game" "$work/zip/armmake.exe" --data armshop.dat >"$work/out.txt" 2>&1 ||
  fail "armmake.exe failed: $(cat "$work/out.txt")"

make_game "$work/reference"
reference() { find "$reference_build" -maxdepth 3 -type f -name "$1" -perm -u+x | head -1; }
(cd "$work/reference" && setsid -w "$(reference npcmake)" </dev/null >/dev/null 2>&1 &&
  "$(reference wepmake)" --data wepshop.dat && "$(reference armmake)" --data armshop.dat) ||
  fail "the reference build's programs failed"
for file in npc.dat wepshop.dat armshop.dat; do
  cmp "$work/game/$file" "$work/reference/$file" ||
    fail "the packaged programs made another $file than the Linux build"
done
[ "$(wc -c <"$work/game/npc.dat")" -gt 0 ] || fail "npc.dat is empty"
echo "windows package: ${#programs[@]} programs of version $version and ${#texts[@]} texts at the" \
  "top of the zip, the example game made under Wine"
[ ! -f "$windows_build/$extension" ] || echo "windows package: $extension in the zip, checked"
