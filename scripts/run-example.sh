#!/usr/bin/env bash
# Builds the programs of the release build alone, no test (a compiler, CMake, Ninja and the
# header-only JSON library of nlohmann-json3-dev, which the findings in JSON are written with, are
# all it needs; the library is installed with apt-get when it is missing) and runs them on a copy
# of the example game directory in example-game/ (the tracked files in examples/ stay as they are).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f /usr/include/nlohmann/json.hpp ]; then
  echo "installing: nlohmann-json3-dev"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
    nlohmann-json3-dev >/dev/null
fi
cmake --preset release >/dev/null
cmake --build --preset release --target programs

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
