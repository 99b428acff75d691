#!/usr/bin/env bash
# reader_gone_under_wine.sh NPCDUMP_EXE
# A dump into a pipe of the build machine whose reader goes away after 100 bytes, as in
# "npcdump | head -c 100": the dump ends silently with 141, as a POSIX shell shows a writer that
# the pipe's signal ended. Wine reports such a pipe as not connected, where a Windows pipe says
# that it is being closed or has ended. Wine runs with the WINEPREFIX and the wineserver of the
# caller.
set -euo pipefail
npcdump=$(realpath "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "reader gone under Wine: $*"
  exit 1
}

# 3,000 records of one NPC: a dump of some megabytes.
{ printf '\003Bob'; head -c 2182 /dev/zero; } >record.dat
for _ in $(seq 3000); do cat record.dat; done >npc.dat
(
  status=0
  timeout 60 wine "$npcdump" 2>err.log </dev/null || status=$?
  echo "$status" >status.log
) | head -c 100 >taken.txt
[ "$(cat status.log)" = 141 ] || fail "the dump ended with $(cat status.log): $(cat err.log)"
[ ! -s err.log ] || fail "the dump said: $(cat err.log)"
[ "$(wc -c <taken.txt)" = 100 ] || fail "the reader got $(wc -c <taken.txt) bytes"
echo "reader gone under Wine: the dump ended silently with 141"
