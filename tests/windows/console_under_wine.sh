#!/usr/bin/env bash
# console_under_wine.sh NPCMAKE_EXE NPCDUMP_EXE
# The Windows programs in a console window: Wine gives a program a console when it runs on a
# terminal, and shows that console's characters there as UTF-8. The table of npcmake must show
# the same characters for a code page 437 text as for its UTF-8 twin read with --utf8, and a
# message must show a file name's characters, whatever the code page of the console. Wine runs
# with the WINEPREFIX and the wineserver of the caller. Skipped (77) without script(1).
set -euo pipefail
npcmake=$(realpath "$1")
npcdump=$(realpath "$2")
command -v script >/dev/null || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "console under Wine: $*"
  exit 1
}

# What the console showed for one run, with the terminal's control sequences taken out.
shown() {
  timeout 60 script -qec "wine $*" /dev/null </dev/null | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' || true
}

emile=$'\xc3\x89mile \xe2\x96\x88'  # "Émile █" in UTF-8
printf '#@\x90mile \xdb\r\n0\r\n0\r\nEOF\r\n' >npc.txt
plain=$(shown "$npcmake")
grep -qF "$emile" <<<"$plain" || fail "the code page 437 name is not shown as its characters: $plain"

printf '#@%s\r\n0\r\n0\r\nEOF\r\n' "$emile" >npc.txt
utf8=$(shown "$npcmake" --utf8)
grep -qF "$emile" <<<"$utf8" || fail "the UTF-8 name is not shown as its characters: $utf8"

name=$'M\xc3\xbcller.dat'  # "Müller.dat"
message=$(shown "$npcdump" "$name")
grep -qF "npcdump: $name: cannot open the file" <<<"$message" ||
  fail "the message does not show the file name's characters: $message"
# The first line of a dump names the file by its characters, in a code page 437 text too.
printf '#@Bob\r\n0\r\n0\r\nEOF\r\n' >npc.txt
timeout 60 wine "$npcmake" >/dev/null 2>&1 </dev/null || fail "npcmake did not make npc.dat"
cp npc.dat "$name"
first=$(shown "$npcdump" "$name")
grep -qF "npc.txt written by npcdump from $name: 1 record" <<<"$first" ||
  fail "the first line of the dump does not show the file name's characters: $first"
echo "console under Wine: the table, a message and a dump's first line show their characters"
