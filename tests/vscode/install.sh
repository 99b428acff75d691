#!/usr/bin/env bash
# install.sh PREFIX
# Installs code-server (a VS Code in the browser) and playwright-core from the npm registry into
# PREFIX, for the test of the extension in a real VS Code. Nothing is downloaded but npm packages:
# code-server's native modules are built against the system's node headers, its ripgrep is the
# system's, and the browser is the system's chromium. An installation of the same versions left
# by an earlier run is kept.
set -euo pipefail
code_server_version=4.100.3
playwright_version=1.66.1
prefix=$1
stamp="$prefix/installed.txt"
want="code-server@$code_server_version playwright-core@$playwright_version"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi
rm -rf "$prefix"
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
# Node's headers from the system rather than a download; node-pty's install script runs npx,
# which must not stop at a prompt.
export npm_config_nodedir=/usr npm_config_yes=true
export npm_config_audit=false npm_config_fund=false npm_config_update_notifier=false
npm install --prefix "$prefix" --ignore-scripts --no-save \
  "code-server@$code_server_version" "playwright-core@$playwright_version"
(cd "$prefix" && npm rebuild argon2)
vscode="$prefix/node_modules/code-server/lib/vscode"
(cd "$vscode" && npm install --omit=dev --ignore-scripts)
# The ripgrep package's install script downloads its program unless bin/ is there already.
mkdir -p "$vscode/node_modules/@vscode/ripgrep/bin"
ln -sf "$(command -v rg)" "$vscode/node_modules/@vscode/ripgrep/bin/rg"
(cd "$vscode" && npm rebuild)
# What code-server's postinstall does besides its downloads.
ln -sfn node_modules "$vscode/node_modules.asar"
ln -sf code-linux.sh "$vscode/bin/remote-cli/code-server"
ln -sf browser-linux.sh "$vscode/bin/helpers/browser.sh"
(cd "$vscode/extensions" && npm install --omit=dev)
echo "$want" >"$stamp"
