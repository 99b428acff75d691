#!/usr/bin/env bash
# wine_protocol.sh SERVER_EXE
# The Windows gamedata-ls under Wine (the caller's WINEPREFIX and wineserver), at the protocol
# level: initialize, the open of an npc.txt with a count out of range, its diagnostics, a hover,
# shutdown and exit, all written to its standard input at once; the answers on standard output
# must come byte for byte as framed (no CR added to the LF of a body) and the exit status be 0.
set -euo pipefail
server=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frame() {
  printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"
}
text='#@Anna\r\n1A\r\nx\r\n0\r\nEOF\r\n'
{
  frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},"initializationOptions":{"debounceMilliseconds":0}}}'
  frame '{"jsonrpc":"2.0","method":"initialized","params":{}}'
  frame '{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///C:/Games/NPC.TXT","languageId":"gamedata-npc","version":1,"text":"'"$text"'"}}}'
  frame '{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///C:/Games/NPC.TXT"},"position":{"line":1,"character":0}}}'
  frame '{"jsonrpc":"2.0","id":3,"method":"shutdown"}'
  frame '{"jsonrpc":"2.0","method":"exit"}'
} >"$work/input"
status=0
timeout -k 5 120 wine "$server" <"$work/input" >"$work/output" 2>"$work/error" || status=$?
fail() {
  echo "wine protocol: $*"
  cat -v "$work/output"
  cat "$work/error"
  exit 1
}
[ "$status" -eq 0 ] || fail "exit status $status"
# Each answer's Content-Length is the length of its body, so no byte was added on the way.
node - "$work/output" <<'SCRIPT' || fail "the answers are not as expected"
const fs = require('fs');
let data = fs.readFileSync(process.argv[2]);
const messages = [];
while (data.length) {
  const end = data.indexOf('\r\n\r\n');
  if (end < 0) throw new Error('a header without its end');
  const length = Number(/Content-Length: (\d+)/.exec(data.slice(0, end).toString())[1]);
  const body = data.slice(end + 4, end + 4 + length);
  if (body.length !== length) throw new Error('a body shorter than its Content-Length');
  messages.push(JSON.parse(body.toString()));
  data = data.slice(end + 4 + length);
}
const [init, published, hover, shutdown] = messages;
const problems = [];
if (messages.length !== 4) problems.push(`${messages.length} messages`);
if (init.result.serverInfo.name !== 'gamedata-ls') problems.push('initialize');
const d = published.params.diagnostics;
if (published.method !== 'textDocument/publishDiagnostics' || d.length !== 1 ||
    d[0].code !== 'range-check-error' || d[0].range.start.line !== 1) problems.push('diagnostics');
if (hover.id !== 2 || !hover.result.contents.value.startsWith("Huh count of 'Anna': 20")) {
  problems.push('hover');
}
if (shutdown.id !== 3 || shutdown.result !== null) problems.push('shutdown');
if (problems.length) { console.error(problems.join(', ')); process.exit(1); }
SCRIPT
echo "wine protocol: initialize, diagnostics, hover, shutdown and exit through gamedata-ls.exe"
