#!/usr/bin/env bash
# neovim_client.sh SERVER LUA_SCRIPT
# Neovim's built-in LSP client, headless, on an npc.txt with a keyword count out of range, in a
# fresh directory: the error on its line, a hover, the count fix applied through the client and
# the diagnostics cleared after it, and the client's own messages (sent through a copy of the
# server's input) of full open and incremental change.
set -euo pipefail
source "$(dirname "$0")/neovim_headless.sh"
server=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Villagers\r\n#@Anna\r\n3\r\nWhat?\r\nEh?\r\nHm?\r\n7\r\njob\r\n1\r\nI work.\r\nEOF\r\n' \
  >"$work/npc.txt"
export GAMEDATA_LS_COMMAND="exec '$server' < <(tee '$work/input.log')"
export NPC_FILE="$work/npc.txt" RESULT_FILE="$work/result.txt"
export XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
run_neovim 60 -c "luafile $script"
expect() {
  grep -qxF -- "$1" "$work/result.txt" || {
    echo "missing: $1"
    exit 1
  }
}
expect "started true"
expect "diagnostics true"
expect "diagnostic 6 range-check-error keyword count 7 is outside 0..5 (range check error)"
expect "hover Huh count of 'Anna': 3, so the next 3 lines are Huh lines"
expect "action Set the keyword count to 1, so the block ends right before line 11"
expect "line 7 1"
expect "cleared true"
expect "stopped true"
# What the client sent: initialize, the open, an incremental change, the requests, shutdown
# (its JSON writes "/" as "\/").
sed 's|\\/|/|g' "$work/input.log" >"$work/sent.log"
for method in initialize initialized textDocument/didOpen textDocument/didChange \
  textDocument/hover textDocument/codeAction shutdown exit; do
  grep -q "\"method\":\"$method\"" "$work/sent.log" || {
    echo "the client sent no $method"
    exit 1
  }
done
grep -q '"contentChanges":\[{[^]]*"range"' "$work/sent.log" || {
  echo "the client's change was not incremental"
  exit 1
}
echo "neovim: $(nvim --version | head -1): diagnostics, hover, code action and incremental sync"
