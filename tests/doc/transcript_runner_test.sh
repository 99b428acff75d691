#!/usr/bin/env bash
# transcript_runner_test.sh PROGRAM...
# The runner of the documents' transcripts against small documents of its own: a transcript that
# matches passes, with the state a marker asks for; one line of output that drifted fails and is
# shown as a diff; a block the runner would not check is a fault of the document; and the update
# mode rewrites a drifted transcript so that it passes.
set -uo pipefail
runner="$(cd "$(dirname "$0")" && pwd)/run_transcripts.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# expect NAME WANTED_STATUS PATTERN...: the runner on $work/NAME ends with WANTED_STATUS (0 or
# not 0) and its output holds every PATTERN (a fixed string) on a line.
expect() {
  local name=$1 wanted=$2
  shift 2
  local out got=0
  out=$(bash "$runner" "$work/$name" "${programs[@]}" 2>&1) || got=1
  if [ "$got" -ne "$wanted" ]; then
    echo "$name: the runner ended with $got, not $wanted:"
    echo "$out"
    status=1
  fi
  local pattern
  for pattern in "$@"; do
    if ! grep -qF -- "$pattern" <<<"$out"; then
      echo "$name: the runner's output lacks \"$pattern\":"
      echo "$out"
      status=1
    fi
  done
}
programs=("$@")

cat >"$work/good.md" <<'DOCUMENT'
Text of the page.

<!-- file: npc.txt -->
```text
#@Anna
0
0
EOF
```

```console
$ npcmake
NPC Name        #Huh?          #Words
-------------------------------------
Anna             0                0
$ cd ~/mods && ls
armour
weapons
```

<!-- transcript: continue -->
```console
$ pwd
/home/you/mods
$ wepmake --data nowhere.dat >/dev/null; echo $?
wepmake: the data file "nowhere.dat" could not be opened: there is no such file (file not open)
103
```

<!-- transcript: dos -->
```console
$ ls
ARMSHOP.DAT
NPC.DAT
WEPSHOP.DAT
```

```sh
cmake --preset release
```
DOCUMENT
expect good.md 0 "good.md: 3 transcripts, 5 commands, 11 lines of output, 1 files, 1 blocks not run; 0 faults"

sed 's/^Anna             0                0$/Anna             1                0/' "$work/good.md" \
  >"$work/drifted.md"
expect drifted.md 1 "drifted.md:11: the transcript differs" "-Anna             1                0" \
  "+Anna             0                0"

# A fresh block does not see what the block before it did.
sed 's/^<!-- transcript: continue -->$//' "$work/good.md" >"$work/fresh.md"
expect fresh.md 1 "fresh.md:22: the transcript differs" "+/home/you/games/emberford"

cat >"$work/unmarked.scd" <<'DOCUMENT'
x(1)

# EXAMPLES

```
npcmake
```

; console
```
$ printf 'a\\\\b\\n'
a\\b
```
DOCUMENT
expect unmarked.scd 1 'unmarked.scd:5: a literal block without a marker line' \
  "unmarked.scd: 1 transcripts, 1 commands, 1 lines of output, 0 files, 0 blocks not run; 1 faults"

printf '```sh\nnpcmake --utf8\n```\n```text\nx\n```\n' >"$work/unrun.md"
expect unrun.md 1 "unrun.md:1: a block of commands that are not run names a program" \
  'unrun.md:4: a block of kind "text"'

cp "$work/drifted.md" "$work/updated.md"
TRANSCRIPTS_UPDATE=1 bash "$runner" "$work/updated.md" "${programs[@]}" >/dev/null 2>&1
cmp -s "$work/updated.md" "$work/good.md" || {
  echo "updated.md: the update did not give back the document that matches:"
  diff "$work/good.md" "$work/updated.md"
  status=1
}

[ "$status" -eq 0 ] && echo "the transcript runner: every case as expected"
exit "$status"
