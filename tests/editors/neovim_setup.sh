#!/usr/bin/env bash
# neovim_setup.sh SERVER NPCMAKE NPCDUMP SETUP_LUA TEST_LUA
# The project's Neovim set-up in Neovim headless (neovim_setup.lua drives it), in a fresh
# directory with the built server and npcmake on PATH: the results it notes, the saved files'
# bytes (code page 437 kept, CR LF and CR kept, every line not edited unchanged), and the
# findings shown after the edits against npcmake --check on the saved text.
set -euo pipefail
source "$(dirname "$0")/neovim_headless.sh"
fail() {
  echo "FAILED: $1"
  exit 1
}
server=$1
npcmake=$2
npcdump=$3
setup=$4
script=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/cr" "$work/mixed" "$work/dump"
ln -s "$server" "$work/bin/gamedata-ls"
ln -s "$npcmake" "$work/bin/npcmake"
ln -s "$npcdump" "$work/bin/npcdump"
# The village: names with code page 437 bytes, a keyword count out of range on line 10.
printf 'Villagers\r\n#@Old M\x82rta\r\n1\r\nP\x82ll the Fish\x82r\r\n1\r\nwell\r\n1\r\nDeep.\r\n\r\n#@Grell\r\n0\r\n7\r\nEOF\r\n' \
  >"$work/npc.txt"
printf 'Villagers\r#@Anna\r0\r9\rEOF\r' >"$work/cr/npc.txt"
printf 'Villagers\r\n#@Anna\r\n0\r\n1\r\njob\n1\r\nI work.\r\nEOF\r\n' >"$work/mixed/npc.txt"
cp "$work/npc.txt" "$work/npc.txt.orig"
printf '#@Anna\r\n0\r\n1\r\njob\r\n1\r\nI work.\r\nEOF\r\n' >"$work/dump/npc.txt"
(cd "$work/dump" && "$npcmake" >/dev/null 2>&1) || fail "npcmake of the dump's text"
export RESULT_FILE="$work/result.txt" PATH="$work/bin:$PATH"
export XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
run_neovim 120 -c "luafile $setup" -c "luafile $script"
expect() {
  grep -qxF -- "$1" "$work/result.txt" || fail "missing: $1"
}
! grep -q '^failed' "$work/result.txt" || fail "the script failed"
expect "encoding cp437 dos gamedata-npc"
expect "name #@Old Mérta"
expect "keys true true K "
# The findings as npcmake has them on each saved text, by line and code.
findings() {
  (cd "$1" && npcmake --check "$2" --diagnostics=json 2>&1 >/dev/null || true) |
    sed -n 's/^{"file":"[^"]*","line":\([0-9]*\),.*"code":"\([^"]*\)".*/\1 \2/p'
}
expect "opened 12 range-check-error"
expect "opened count 1"
expect "inserted 21 range-check-error"
expect "inserted count 1"
expect "hover inserted Keyword count of 'Grell': 7, outside 0..5: the compile stops here"
expect "deleted 15 range-check-error"
expect "hover deleted Keyword count of 'Grell': 7, outside 0..5: the compile stops here"
expect "role 13 NPC"
expect "saved npc.txt"
expect "renamed 3 range-check-error"
expect "restarted true"
# The saved village: npcmake's findings are the ones shown, every line not edited is kept byte
# for byte (CR LF and the code page's bytes).
[ "$(findings "$work" renamed.txt)" = "$(grep '^restarted [0-9]' "$work/result.txt" | cut -d' ' -f2-)" ] ||
  fail "the findings after the restart are not npcmake's: $(findings "$work" renamed.txt)"
[ "$(findings "$work" npc.txt)" = "15 range-check-error" ] || fail "npc.txt: $(findings "$work" npc.txt)"
cmp <(head -c 11 "$work/npc.txt.orig"; printf '#@Second\r\n0\r\n0\r\n'; tail -c +12 "$work/npc.txt.orig") \
  "$work/npc.txt" || fail "npc.txt is not the village with the three lines inserted"
# A CR-only text keeps its CR line ends.
expect "cr mac 5"
expect "cr opened 4 range-check-error"
expect "cr inserted 7 range-check-error"
[ "$(tr -cd '\n' <"$work/cr/npc.txt" | wc -c)" = 0 ] || fail "the CR text got LF line ends"
[ "$(findings "$work/cr" npc.txt)" = "7 range-check-error" ] || fail "cr: $(findings "$work/cr" npc.txt)"
# The mixed text: told once, no findings on wrong lines.
expect "mixed unix"
expect "mixed messages 1"
expect "mixed count 0"
expect "written 4 range-check-error"
expect "written count 1"
grep -q '^compile npcmake: ' "$work/result.txt" || fail "no compile output"
expect "compile npcmake: written.txt:4: keyword count 9 is outside 0..5 (range check error)"
expect "compile [exit status 201]"
expect "dump #@Anna"
expect "dump I work."
expect "dump [exit status 0]"
echo "neovim: $(nvim --version | head -1): the project's set-up"
