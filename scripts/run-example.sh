#!/usr/bin/env bash
# Builds the tools of the release build (the programs alone, no test: a compiler, CMake and Ninja
# are all it needs) and runs them on a copy of the example game directory in example-game/ (the
# tracked files in examples/ stay as they are). The language server gamedata-ls is built too when
# the JSON library is there (package nlohmann-json3-dev).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target programs
if [ ! -x build/release/editors/gamedata-ls/gamedata-ls ]; then
  echo "gamedata-ls not built: nlohmann/json.hpp is missing (package nlohmann-json3-dev)"
fi

bin=build/release
rm -rf example-game
cp -r examples example-game
cd example-game

echo "== npcmake"
"../$bin/npc/npcmake"
echo "npc.dat: $(wc -c < npc.dat) bytes"

for tool in wepmake armmake; do
  if [ -x "../$bin/shop/$tool" ]; then
    echo "== $tool"
    "../$bin/shop/$tool"
  fi
done
for data in wepshop.dat armshop.dat; do
  if [ -f "../$bin/shop/$data" ]; then
    file="../$bin/shop/$data"
    echo "$data (beside the program, $bin/shop/): $(wc -c < "$file") bytes"
    # The name of item 1: its length byte at record offset 261, the characters behind it.
    length=$(od -An -tu1 -j 261 -N 1 "$file" | tr -d ' ')
    echo "  item 1: $(dd if="$file" bs=1 skip=262 count="$length" status=none)"
  fi
done
