#!/usr/bin/env bash
# The benchmark: npcmake and wepmake against floor programs of our own, which do the least work
# the formats allow (bench/). Not a test and not part of the test run: it takes a few minutes
# and about 1 GB of disk under build/bench/.
#
# It builds the statically linked release build with the floor programs (the bench preset),
# generates a 100,000-NPC npc.txt of about 175 MB, runs npcmake and its floor in turn, 10 pairs,
# all on one processor, and prints the median wall and CPU time with their ratios; then the peak
# resident memory of npcmake at 1, 1,000 and 100,000 NPCs; then the same pairs for one wepmake
# run against its floor (each sample the mean of 200 runs in a row).
#
# The files go to build/bench/work, or to BENCH_DIRECTORY when it is set (for example a tmpfs
# such as /dev/shm, where the flush to storage costs nothing and the figures show the work of the
# programs alone).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
bin=$PWD/build/bench
# The statically linked programs; the record size of wepshop.dat as the build has it.
tools=$bin/static
wep_size=$(awk '$1 == "wepshop.dat" {print $2}' "$bin/shop/record_sizes.txt")
runner=$bin/bench/bench_runner
work=${BENCH_DIRECTORY:-$bin}/gamedata-bench-work
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# npcmake against its floor: the same text (one file, two names) in two directories.
mkdir "$work/npcmake" "$work/npc-floor"
"$bin/bench/make_npc_text" 100000 "$work/npcmake/npc.txt"
ln "$work/npcmake/npc.txt" "$work/npc-floor/npc.txt"
megabytes=$(($(wc -c <"$work/npcmake/npc.txt") / 1000000))
echo "npcmake against its floor: 100,000 NPCs, npc.txt of $megabytes MB, 10 pairs, in $(df -P "$work" | awk 'NR == 2 { print $1 }')"
"$runner" pairs 10 1 npcmake "$work/npcmake" "$tools/npcmake" \
  floor "$work/npc-floor" "$bin/bench/npc_floor"
if cmp -s "$work/npcmake/npc.dat" "$work/npc-floor/npc.dat"; then
  echo "  the floor made the same npc.dat ($(($(wc -c <"$work/npcmake/npc.dat") / 1000000)) MB)"
else
  echo "  the floor made another npc.dat than npcmake: the comparison does not hold"
  exit 1
fi
rm -rf "$work/npcmake" "$work/npc-floor"

# Peak resident memory of npcmake by the size of the text.
line="peak resident memory of npcmake:"
for count in 1 1000 100000; do
  mkdir "$work/peak-$count"
  "$bin/bench/make_npc_text" "$count" "$work/peak-$count/npc.txt"
  noun=NPCs
  [ "$count" -ne 1 ] || noun=NPC
  line+=" $(printf "%'d" "$count") $noun $("$runner" peak "$work/peak-$count" "$tools/npcmake") MB,"
  rm -rf "$work/peak-$count"
done
echo "${line%,}"

# wepmake against its floor: each beside a blank data file of its own, the example wep.txt.
mkdir "$work/shop-text" "$work/wepmake" "$work/shop-floor"
cp examples/wep.txt "$work/shop-text/"
cp "$tools/wepmake" "$work/wepmake/"
cp "$bin/bench/shop_floor" "$work/shop-floor/"
head -c $((3 * wep_size)) /dev/zero >"$work/wepmake/wepshop.dat"
head -c $((3 * wep_size)) /dev/zero >"$work/shop-floor/wepshop.dat"
echo "wepmake against its floor: one run on examples/wep.txt, 10 pairs of 200 runs each"
"$runner" pairs 10 200 wepmake "$work/shop-text" "$work/wepmake/wepmake" \
  floor "$work/shop-text" "$work/shop-floor/shop_floor"
if cmp -s "$work/wepmake/wepshop.dat" "$work/shop-floor/wepshop.dat"; then
  echo "  the floor made the same wepshop.dat"
else
  echo "  the floor made another wepshop.dat than wepmake: the comparison does not hold"
  exit 1
fi

# For comparison, when the release build is there: its dynamically linked wepmake, whose start
# loads the C++ runtime.
if [ -x build/release/shop/wepmake ]; then
  mkdir "$work/wepmake-dynamic"
  cp build/release/shop/wepmake "$work/wepmake-dynamic/"
  head -c $((3 * wep_size)) /dev/zero >"$work/wepmake-dynamic/wepshop.dat"
  echo "for comparison, the dynamically linked wepmake of build/release against the same floor"
  "$runner" pairs 10 200 dynamic "$work/shop-text" "$work/wepmake-dynamic/wepmake" \
    floor "$work/shop-text" "$work/shop-floor/shop_floor"
fi

# The language server: diagnostics after a change in a 1,000-NPC text, and its peak memory.
"$bin/bench/ls_bench" "$tools/gamedata-ls"
