#!/usr/bin/env bash
# pack.sh OUTPUT_DIR [TARGET PROGRAM...]
# Packs the extension with vsce into OUTPUT_DIR (its packages installed first with npm ci).
# Without TARGET: the package for every platform, which starts gamedata-ls from
# gamedata.serverPath or PATH. With TARGET (linux-x64, win32-x64): the package of that platform,
# which carries the PROGRAMs (gamedata-ls and the tools, built for it) in bin/ and starts the
# server from there. A platform package is packed from a copy of the extension in OUTPUT_DIR,
# so that the source tree never holds the programs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
target=${2:-}
if [ ! -d "$here/node_modules/vscode-languageclient" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --omit=optional --ignore-scripts >/dev/null)
fi
if [ -z "$target" ]; then
  (cd "$here" && npx vsce package --skip-license -o "$out/" >/dev/null)
  exit 0
fi
shift 2
stage="$out/extension-$target"
rm -rf "$stage"
mkdir -p "$stage/bin"
(cd "$here" && cp -a .vscodeignore README.md extension.js language-configuration.json \
  package.json package-lock.json syntaxes "$stage/")
# The packages as links to the installed ones: the same files, nothing copied.
cp -al "$here/node_modules" "$stage/node_modules"
for program in "$@"; do
  cp "$program" "$stage/bin/"
  chmod 755 "$stage/bin/$(basename "$program")"
done
(cd "$stage" && npx vsce package --skip-license --target "$target" -o "$out/" >/dev/null)
rm -rf "$stage"
