#!/usr/bin/env bash
# run.sh VSIX BUILD OUTPUT_DIR [GENERIC_VSIX]
# The extension in a real VS Code: installs code-server and playwright-core (tests/vscode/
# install.sh, kept in OUTPUT_DIR/tools between runs), checks the grammar with VS Code's own
# TextMate engine (grammar_test.js), installs VSIX, opens a copy of the example game directory
# and drives the editor through Chromium in three sessions (vscode_test.js). The npcmake of the
# release build BUILD is run on what the editor saved, and its record sizes give the blank shop
# data files. Screenshots of each state are left in
# OUTPUT_DIR/screenshots; nothing else is written outside a temporary directory, which is removed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
vsix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
build=$(cd "$2" && pwd)
npcmake="$build/npc/npcmake"
mkdir -p "$3"
out=$(cd "$3" && pwd)
generic=""
[ -z "${4:-}" ] || generic=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
browser=${CHROMIUM:-/usr/bin/chromium}
[ -x "$browser" ] || { echo "vscode: no chromium at $browser"; exit 1; }
bash "$here/install.sh" "$out/tools" >"$out/install.log" 2>&1 || { cat "$out/install.log"; exit 1; }
tools="$out/tools/node_modules"
code_server="$tools/code-server/out/node/entry.js"

work=$(mktemp -d)
server_pid=""
finish() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
# code-server and Chromium write their configuration, caches and profiles here, not in HOME.
mkdir -p "$work/config" "$work/data" "$work/cache" "$work/state" "$work/tmp" "$work/home"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_STATE_HOME="$work/state" TMPDIR="$work/tmp" HOME="$work/home"
extensions="$work/extensions"
mkdir -p "$extensions"
node "$code_server" --user-data-dir "$work/install-profile" --extensions-dir "$extensions" \
  --install-extension "$vsix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
if [ -n "$generic" ]; then
  mkdir -p "$work/generic-extensions"
  node "$code_server" --user-data-dir "$work/install-profile" \
    --extensions-dir "$work/generic-extensions" --install-extension "$generic" \
    >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
fi

# The game directory: the examples, a text with code page 437 bytes above 127, one with LF-only
# lines, one in UTF-8 and one under a name of gamedata.files, each in a directory of its own.
game="$work/game"
cp -r "$source_dir/examples" "$game"
mkdir "$game/accents" "$game/unix" "$game/utf8" "$game/village"
printf '%s\r\n' 'Accents' '' '#@Old M'$'\x82''rta' '1' 'Eh? '$'\xb0\xb1\xb2' '1' 'well' '1' \
  'The well is deep, dearie. '$'\x9c''1 a bucket.' '' '#@P'$'\x82''ll the Fish'$'\x82''r' '0' '0' \
  '' 'EOF' >"$game/accents/npc.txt"
printf '%s\n' '#@Rowan Hale' '1' 'Hm?' '1' 'job' '1' 'I shoe horses.' 'EOF' >"$game/unix/npc.txt"
printf '%s\r\n' '#@Old M'$'\xc3\xa9''rta' '1' 'Eh? '$'\xe2\x96\x91' '0' '' 'EOF' >"$game/utf8/npc.txt"
printf '%s\r\n' '#@Rowan Hale' '1' 'Hm?' '0' '' 'EOF' >"$game/village/village.npc"
mkdir "$game/hamlet" "$game/stock"
# An armour shop text under a name of no kind, which the editor is told its language by hand.
printf '%s\r\n' 'Armour stock' h2 h3 h4 h5 h6 h7 Helm 10 256 1 >"$game/stock/stock.txt"
printf '%s\r\n' '#@P'$'\x82''ll' '1' 'Hm? '$'\xb0' '0' '' 'EOF' >"$game/hamlet/hamlet.npc"
# Blank shop data files of three records beside the shop texts, as a game directory has them.
while read -r data size; do
  head -c $((3 * size)) /dev/zero >"$game/$data"
done <"$build/shop/record_sizes.txt"

# session NAME SETTINGS [EXTENSIONS]: code-server on the game directory with a fresh profile whose
# user settings are the quiet ones below and the JSON object SETTINGS, with the extensions
# installed in EXTENSIONS (those of VSIX by default), driven by vscode_test.js NAME.
session() {
  local name=$1 extra=$2 extensions=${3:-$extensions} profile="$work/profile-$1" port status=0
  mkdir -p "$profile/User"
  # A user who never changed a setting, with what keeps the editor offline and quiet.
  node -e 'const [file, extra] = process.argv.slice(1);
    const settings = {
      "telemetry.telemetryLevel": "off", "update.mode": "none", "extensions.autoUpdate": false,
      "extensions.autoCheckUpdates": false, "workbench.enableExperiments": false,
      "workbench.startupEditor": "none", "workbench.tips.enabled": false,
      "security.workspace.trust.enabled": false, "editor.inlayHints.enabled": "on",
      "editor.hover.delay": 100, "chat.disableAIFeatures": true, "git.enabled": false,
      ...JSON.parse(extra) };
    require("fs").writeFileSync(file, JSON.stringify(settings, null, 2));' \
    "$profile/User/settings.json" "$extra"
  port=$(node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
  node "$code_server" --bind-addr "127.0.0.1:$port" --auth none --disable-telemetry \
    --disable-update-check --disable-workspace-trust --disable-getting-started-override \
    --user-data-dir "$profile" --extensions-dir "$extensions" "$game" >"$work/$name.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    if node -e 'require("http").get(process.argv[1],(r)=>process.exit(r.statusCode===200?0:1)).on("error",()=>process.exit(1))' \
      "http://127.0.0.1:$port/healthz"; then
      break
    fi
    sleep 0.2
  done
  echo "== VS Code: $name"
  NODE_PATH="$tools" node "$here/vscode_test.js" "$name" "http://127.0.0.1:$port" "$game" \
    "$npcmake" "$out/screenshots" "$browser" "$profile" || status=$?
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  if [ "$status" -ne 0 ]; then
    echo "== code-server's log"
    tail -n 40 "$work/$name.log"
    find "$profile/logs" -name '*.log' -path '*exthost*' -exec tail -n 40 {} + 2>/dev/null || true
    failed+=("$name")
  fi
}
failed=()
rm -rf "$out/screenshots"
mkdir -p "$out/screenshots"
echo "== VS Code: the grammar"
NODE_PATH="$tools/code-server/lib/vscode/node_modules" node "$here/grammar_test.js" || failed+=(grammar)
session editing '{}'
# The settings session's server is the build's, through gamedata.serverPath, by a script that
# leaves a mark when the editor starts it.
cat >"$work/marked-server" <<SERVER
#!/bin/sh
echo started >>"$work/server-started"
exec "$build/editors/gamedata-ls/gamedata-ls" "\$@"
SERVER
chmod +x "$work/marked-server"
export GAMEDATA_SERVER_MARK="$work/server-started"
session settings '{"gamedata.utf8": true, "gamedata.files": {"*.npc": "npc"},
  "gamedata.serverPath": "'"$work/marked-server"'"}'
# The association an earlier version wrote for stock/*.stk with its one shop language, beside one
# of the user's own.
session no-server '{"gamedata.serverPath": "/nowhere/gamedata-ls",
  "gamedata.files": {"hamlet/*.npc": "npc", "stock/*.stk": "wep"},
  "files.associations": {"**/stock/*.stk": "gamedata-shop", "*.stock": "gamedata-shop"}}'
# A server that ends at once, every time it is started.
printf '#!/bin/sh\nexit 3\n' >"$work/ending-server"
chmod +x "$work/ending-server"
session ending-server '{"gamedata.serverPath": "'"$work/ending-server"'"}'
[ -z "$generic" ] || session generic '{}' "$work/generic-extensions"
if [ ${#failed[@]} -gt 0 ]; then
  echo "vscode: failed: ${failed[*]}"
  exit 1
fi
