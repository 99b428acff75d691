#!/usr/bin/env bash
# run_transcripts.sh DOCUMENT PROGRAM...
# Runs the transcripts of one document (README.md, doc/*.md or a manual page doc/*.scd) against
# the real programs and compares what they print with what the document shows.
#
# A transcript is a block of commands and their output:
#
#   Markdown: a fenced block ```console
#   scdoc:    a literal block ``` right behind the comment line "; console"
#
# A line "$ COMMAND" is run by bash as it stands; the lines up to the next "$ " line are its
# expected standard output and standard error together, in the order they were written. A
# command line ending in "\" goes on in the next line, as in the shell. The commands of a block
# run one after the other in one shell, so a "cd" holds for the rest of the block and "echo $?"
# shows the status of the command before.
#
# Each block starts in a fresh game directory, ~/games/emberford, in a home directory of its own
# (HOME is a temporary directory): a copy of examples/ with the npc.dat, wepshop.dat and
# armshop.dat made from it; the programs in ~/bin (on PATH), each shop program with a blank data
# file of three records of zeros beside it; ~/mods/weapons/wep.txt and ~/mods/armour/arm.txt, copies
# of the examples. Markers on the line before a block change that:
#
#   Markdown "<!-- transcript: dos -->", scdoc "; console: dos"
#       the game directory as copied from DOS: NPC.DAT, WEPSHOP.DAT and ARMSHOP.DAT only
#   Markdown "<!-- transcript: continue -->", scdoc "; console: continue"
#       the files and the current directory that the block before left
#   Markdown "<!-- file: NAME -->" (any fenced block), scdoc "; file: NAME" (a literal block)
#       not run: the block is the text of NAME, written into the game directory of the next
#       transcript (with LF line ends)
#   Markdown "<!-- copy: PATH -->" (any fenced block), scdoc "; copy: PATH" (a literal block)
#       not run: the block shows a file of the project (PATH from the top of the project, such
#       as an editor's configuration) and must be the same as that file, line for line
#
# The output is compared as a terminal shows it: a CR in front of a line end is dropped, and the
# temporary home directory is shown as /home/you. There is no terminal (the table of npcmake goes
# to standard error, where the transcript takes it) and standard input is empty.
#
# With TRANSCRIPTS_UPDATE=1 in the environment, every transcript that differs is rewritten in the
# document with what the programs printed, for a document that has to follow a change of the
# programs (look at the change with git diff before it is committed).
#
# Every other block must be of a kind that names no program of the project: "sh" (commands of
# the build), "bat" and "powershell" (Windows, not run here). An scdoc literal block without a
# marker, and a Markdown block of any other kind, are faults of the document.
set -uo pipefail
document=$1
shift
programs=("$@")
# The record sizes of the build's shop data files, written by the build beside its wepmake.
record_sizes="$(dirname "${programs[2]}")/record_sizes.txt"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
name=${document#"$source_dir"/}
tools='npcmake|npcdump|wepmake|armmake|wepdump|armdump'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
shown_home=/home/you

failures=0
blocks=0
commands=0
output_lines=0
files=0
not_run=0

fault() {
  echo "$name:$1: $2"
  failures=$((failures + 1))
}

# make_home KIND: a fresh home directory with the game directory of KIND (game or dos). The first
# one of each kind is made with the programs and kept; every later one is a copy of it.
make_home() {
  rm -rf "$home"
  if [ -d "$work/fresh-$1" ]; then
    cp -a "$work/fresh-$1" "$home"
    echo "$home/games/emberford" >"$work/cwd"
    return
  fi
  mkdir -p "$home/bin" "$home/games/emberford" "$home/mods/weapons" "$home/mods/armour"
  local p
  for p in "${programs[@]}"; do cp "$p" "$home/bin/"; done
  local data size
  while read -r data size; do
    head -c $((3 * size)) /dev/zero >"$home/bin/$data"
  done <"$record_sizes"
  cp "$source_dir/examples/wep.txt" "$home/mods/weapons/"
  cp "$source_dir/examples/arm.txt" "$home/mods/armour/"
  local game="$home/games/emberford"
  cp "$source_dir/examples/"* "$game/"
  cp "$home/bin/wepshop.dat" "$game/wepshop.dat"
  cp "$home/bin/armshop.dat" "$game/armshop.dat"
  (cd "$game" && setsid -w "$home/bin/npcmake" </dev/null >/dev/null 2>&1 &&
    "$home/bin/wepmake" --data wepshop.dat && "$home/bin/armmake" --data armshop.dat) \
    </dev/null >"$work/setup.txt" 2>&1 || {
    echo "$name: the game directory could not be made: $(cat "$work/setup.txt")"
    exit 1
  }
  if [ "$1" = dos ]; then
    (cd "$game" && rm npc.txt wep.txt arm.txt && mv npc.dat NPC.DAT && mv wepshop.dat WEPSHOP.DAT &&
      mv armshop.dat ARMSHOP.DAT)
  fi
  cp -a "$home" "$work/fresh-$1"
  echo "$game" >"$work/cwd"
}

# run_block START END MODE: runs the transcript held in $work/block (its lines unescaped), the
# block between the fence lines START and END of the document.
run_block() {
  local start=$1 end=$2 mode=$3
  if [ "$mode" != continue ] || [ ! -d "$home" ]; then make_home "$mode"; fi
  local pending
  for pending in "$work"/files/*; do
    [ -e "$pending" ] || continue
    mv "$pending" "$home/games/emberford/$(basename "$pending")"
  done

  # The script: each command's output into a file of its own, its status kept for the next.
  local script="$work/script.sh" expected="$work/expected.txt" count=0 command="" line
  rm -rf "$work/out"
  mkdir "$work/out"
  : >"$expected"
  printf 'cd "$(cat %q)" || exit 1\n' "$work/cwd" >"$script"
  flush() {
    [ -n "$command" ] || return 0
    count=$((count + 1))
    printf '{\n%s\n} >%q 2>&1 </dev/null\n__status=$?\n(exit $__status)\n' "$command" \
      "$work/out/$count" >>"$script"
    command=""
  }
  local continued=""
  while IFS= read -r line; do
    if [ -n "$continued" ]; then
      command+=$'\n'"$line"
    elif [[ "$line" == '$ '* ]]; then
      flush
      command=${line#'$ '}
      commands=$((commands + 1))
    elif [ -z "$command" ] && [ "$count" -eq 0 ]; then
      fault "$start" "a transcript must begin with a command line \"\$ ...\""
      return
    else
      output_lines=$((output_lines + 1))
    fi
    echo "$line" >>"$expected"
    if [[ "$line" == *'\' && ( "$line" == '$ '* || -n "$continued" ) ]]; then continued=yes; else
      continued=""
    fi
  done <"$work/block"
  flush
  printf 'pwd >%q\n' "$work/cwd" >>"$script"

  (cd "$home" && timeout -k 5 120 setsid -w env -i HOME="$home" PATH="$home/bin:/usr/bin:/bin" \
    LANG=C.UTF-8 TZ=UTC bash --noprofile --norc "$script" </dev/null >"$work/script-out.txt" 2>&1)
  local status=$?
  if [ "$status" -ne 0 ] && [ -s "$work/script-out.txt" ]; then
    fault "$start" "the shell stopped with status $status: $(cat "$work/script-out.txt")"
  fi

  # What the commands printed, beside their command lines as the document shows them.
  local actual="$work/actual.txt" i=0
  : >"$actual"
  continued=""
  while IFS= read -r line; do
    if [ -z "$continued" ] && [[ "$line" == '$ '* ]]; then
      if [ "$i" -gt 0 ]; then show_output "$i" >>"$actual"; fi
      i=$((i + 1))
    fi
    if [ -n "$continued" ] || [[ "$line" == '$ '* ]]; then
      echo "$line" >>"$actual"
      if [[ "$line" == *'\' ]]; then continued=yes; else continued=""; fi
    fi
  done <"$work/block"
  if [ "$i" -gt 0 ]; then show_output "$i" >>"$actual"; fi

  blocks=$((blocks + 1))
  if ! cmp -s "$expected" "$actual" && [ "${TRANSCRIPTS_UPDATE:-}" = 1 ]; then
    if [ "$kind" = scdoc ]; then
      sed -i 's/\\/\\\\/g' "$actual"
    fi
    sed -i "s/^/$indent/" "$actual"
    cp "$actual" "$work/updates/$start-$end"
    echo "$name:$start: the transcript is rewritten with what the programs print"
  elif ! cmp -s "$expected" "$actual"; then
    fault "$start" "the transcript differs from what the programs print (- document, + programs):"
    diff -u --label "$name (document)" --label "programs" "$expected" "$actual" | sed 's/^/    /'
  fi
}

# show_output N: what command N printed, as a terminal shows it.
show_output() {
  local file="$work/out/$1"
  [ -s "$file" ] || return 0
  sed -e 's/\r$//' -e "s|$home|$shown_home|g" "$file"
  [ -z "$(tail -c 1 "$file")" ] || echo
}

# The blocks of the document, one after the other.
mkdir "$work/files" "$work/updates"
kind=markdown
case "$document" in *.scd) kind=scdoc ;; esac
markdown_marker='^<!-- (transcript|file|copy): *([^ ]*) *-->$'
markdown_fence='^( *)```([a-z]*)$'
scdoc_marker='^; (console|file|copy)(: *([^ ]*))?$'
marker="" marker_line=0 number=0 in_block="" block_kind="" block_start=0 indent=""
while IFS= read -r line || [ -n "$line" ]; do
  number=$((number + 1))
  if [ -n "$in_block" ]; then
    stripped=${line#"$indent"}
    if [ "$stripped" = '```' ]; then
      in_block=""
      case "$block_kind" in
        console:*) run_block "$block_start" "$number" "${block_kind#console:}" ;;
        file:*)
          files=$((files + 1))
          cp "$work/block" "$work/files/${block_kind#file:}"
          ;;
        copy:*)
          files=$((files + 1))
          copied="$source_dir/${block_kind#copy:}"
          if [ ! -f "$copied" ]; then
            fault "$block_start" "the block shows ${block_kind#copy:}, which the project does not hold"
          elif ! cmp -s "$copied" "$work/block"; then
            fault "$block_start" "the block differs from ${block_kind#copy:} (- document, + file):"
            diff -u --label "$name (document)" --label "${block_kind#copy:}" "$work/block" \
              "$copied" | sed 's/^/    /'
          fi
          ;;
        sh | bat | powershell)
          not_run=$((not_run + 1))
          if [ "$block_kind" = sh ] && grep -qwE "$tools" "$work/block"; then
            fault "$block_start" "a block of commands that are not run names a program; make it a transcript"
          fi
          ;;
        *) ;;
      esac
      continue
    fi
    if [ "$kind" = scdoc ]; then
      # scdoc takes a backslash as the escape of the character behind it, in literal blocks too.
      stripped=$(sed -e 's/\\\(.\)/\1/g' -e 's/\\$//' <<<"$stripped")
    fi
    printf '%s\n' "$stripped" >>"$work/block"
    continue
  fi
  if [ "$kind" = markdown ]; then
    if [[ "$line" =~ $markdown_marker ]]; then
      marker="${BASH_REMATCH[1]}:${BASH_REMATCH[2]}"
      marker_line=$number
      continue
    fi
    if [[ "$line" =~ $markdown_fence ]]; then
      indent=${BASH_REMATCH[1]}
      tag=${BASH_REMATCH[2]}
      in_block=yes
      block_start=$number
      : >"$work/block"
      block_kind=""
      if [ "$marker" != "" ] && [ "$marker_line" -ne $((number - 1)) ]; then
        fault "$marker_line" "a marker must stand on the line right before its block"
      fi
      case "$marker:$tag" in
        file:* | copy:*) block_kind=$marker ;;
        transcript:*:console) block_kind="console:${marker#transcript:}" ;;
        transcript:*) fault "$number" "a transcript marker before a block that is not \"console\"" ;;
        :console) block_kind="console:game" ;;
        :sh | :bat | :powershell) block_kind=$tag ;;
        *) fault "$number" "a block of kind \"$tag\": make it a transcript (\`\`\`console), a file (<!-- file: NAME -->) or commands of the build (\`\`\`sh)" ;;
      esac
      marker=""
    fi
  else
    if [[ "$line" =~ $scdoc_marker ]]; then
      marker="${BASH_REMATCH[1]}:${BASH_REMATCH[3]}"
      marker_line=$number
      continue
    fi
    if [ "$line" = '```' ]; then
      indent=""
      in_block=yes
      block_start=$number
      : >"$work/block"
      block_kind=""
      if [ -n "$marker" ] && [ "$marker_line" -eq $((number - 1)) ]; then
        case "$marker" in
          console:) block_kind="console:game" ;;
          *) block_kind=$marker ;;
        esac
      else
        fault "$number" "a literal block without a marker line (\"; console\" or \"; file: NAME\") before it"
      fi
      marker=""
    fi
  fi
done <"$document"
[ -z "$in_block" ] || fault "$block_start" "a block that does not end"
if compgen -G "$work/files/*" >/dev/null; then
  fault "$number" "a file block with no transcript behind it"
fi

# The rewritten transcripts put in their places.
if compgen -G "$work/updates/*" >/dev/null; then
  number=0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    skip=""
    for update in "$work"/updates/*; do
      range=$(basename "$update")
      if [ "$number" -gt "${range%-*}" ] && [ "$number" -lt "${range#*-}" ]; then skip=yes; fi
    done
    [ -n "$skip" ] || printf '%s\n' "$line"
    if [ -f "$work/updates/$number-"* ] 2>/dev/null; then cat "$work/updates/$number-"*; fi
  done <"$document" >"$work/updated"
  cat "$work/updated" >"$document"
fi

echo "$name: $blocks transcripts, $commands commands, $output_lines lines of output, $files files," \
  "$not_run blocks not run; $failures faults"
[ "$failures" -eq 0 ]
