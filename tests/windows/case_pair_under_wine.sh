#!/usr/bin/env bash
# case_pair_under_wine.sh NPCMAKE_EXE NPCDUMP_EXE WEPDUMP_EXE
# A folder that holds a file under two spellings (npc.dat and NPC.DAT), as a case-sensitive
# folder does, and as any folder does under Wine, whose folders are the build machine's: the
# rebuilt file is the exact name, twice in a row, the other spelling keeps its bytes and no
# hidden file is left. The files are made here, on the build machine, since a Windows program
# finds the one when it asks for the other. Wine runs with the WINEPREFIX and the wineserver of
# the caller.
set -euo pipefail
npcmake=$(realpath "$1")
npcdump=$(realpath "$2")
wepdump=$(realpath "$3")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "case pair under Wine: $*"
  exit 1
}
listing() { ls -A | tr '\n' ' '; }

printf '#@Bob\r\n0\r\n0\r\n#@Ann\r\n0\r\n0\r\nEOF\r\n' >npc.txt
printf 'other spelling\r\n' >NPC.DAT
head -c 2186 /dev/zero | tr '\0' 'o' >npc.dat
for run in 1 2; do
  status=0
  timeout 60 wine "$npcmake" >out.log 2>err.log </dev/null || status=$?
  [ "$status" = 0 ] || fail "npcmake run $run ended with $status: $(cat err.log)"
  [ "$(head -c 4 npc.dat | od -An -c | tr -d ' ')" = '003Bob' ] || fail "npc.dat is not rebuilt"
  [ "$(stat -c %s npc.dat)" = 4372 ] || fail "npc.dat holds $(stat -c %s npc.dat) bytes"
  [ "$(cat NPC.DAT)" = $'other spelling\r' ] || fail "NPC.DAT was changed"
  [ "$(listing)" = "NPC.DAT err.log npc.dat npc.txt out.log " ] || fail "left: $(listing)"
done

mv NPC.DAT NPC.TXT.keep
printf 'the other text\r\n' >NPC.TXT
for run in 1 2; do
  status=0
  timeout 60 wine "$npcdump" --no-backup -o npc.txt >out.log 2>err.log </dev/null || status=$?
  [ "$status" = 0 ] || fail "npcdump -o npc.txt run $run ended with $status: $(cat err.log)"
  grep -q '^#@Bob' npc.txt || fail "npc.txt is not the dump"
  [ "$(cat NPC.TXT)" = $'the other text\r' ] || fail "NPC.TXT was changed"
done
rm NPC.TXT.keep NPC.TXT

head -c $((3 * 6916)) /dev/zero >wepshop.dat
printf 'the other text\r\n' >WEP.TXT
printf 'the old text\r\n' >wep.txt
for run in 1 2; do
  status=0
  timeout 60 wine "$wepdump" --no-backup --data wepshop.dat -o wep.txt >out.log 2>err.log \
    </dev/null || status=$?
  [ "$status" = 0 ] || [ "$status" = 1 ] || fail "wepdump -o wep.txt run $run ended with $status: $(cat err.log)"
  [ "$(cat wep.txt)" != $'the old text\r' ] || fail "wep.txt is not the dump"
  [ "$(cat WEP.TXT)" = $'the other text\r' ] || fail "WEP.TXT was changed"
done
[ "$(listing)" = "WEP.TXT err.log npc.dat npc.txt out.log wep.txt wepshop.dat " ] ||
  fail "left: $(listing)"
echo "case pair under Wine: the exact name is rebuilt beside its other spelling, twice"
