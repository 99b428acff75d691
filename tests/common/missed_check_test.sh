#!/usr/bin/env bash
# missed_check_test.sh COMPILER SOURCE_DIR
# A step that can fail whose result nobody looks at does not compile: each of the module's steps
# called as a statement alone fails to compile, and the same call tested with checkIo, or handed
# to the checkIo below with testedBelow, compiles.
set -uo pipefail
compiler=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

# compiles BODY: 0 when a function of BODY compiles with the project's warnings as errors.
compiles() {
  cat >"$work/try.cpp" <<CODE
#include "common/failure_path.h"
#include "common/record_file.h"
#include "common/replacement_file.h"
#include "common/run.h"
#include "common/source_text.h"
#include "common/text_output.h"
bool tried(Run& run, SourceText& text, RecordFile& file, ShortString& line, char* buffer) {
  (void)run; (void)text; (void)file; (void)line; (void)buffer;
  $1
  return true;
}
CODE
  "$compiler" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$source_dir" \
    "$work/try.cpp" 2>"$work/errors"
}

steps=(
  'openText(run, text, "npc.txt")'
  'readLine(text, 15, line)'
  'skipLine(text)'
  'closeText(text)'
  'openRecords(run, file, "npc.dat", 2186)'
  'createRecords(run, file, "npc.dat", 2186)'
  'seekTo(run, file, 0)'
  'readNext(run, file, buffer)'
  'writeNext(run, file, buffer)'
  'closeRecords(run, file)'
  'createReplacement(run, file, "npc.dat", 2186)'
  'commitReplacement(run, file)'
  'writeTextLine(run, "EOF", false)'
  'flushTextOutput(run)'
  'sendTextToFile(run, "out.txt", file)'
  'finishTextOutput(run)'
)
for step in "${steps[@]}"; do
  checks=$((checks + 3))
  if compiles "$step;"; then
    echo "compiles with its result ignored: $step"
    failures=$((failures + 1))
  elif ! grep -q nodiscard "$work/errors"; then
    echo "fails for another reason than the ignored result: $step"
    cat "$work/errors"
    failures=$((failures + 1))
  fi
  if ! compiles "if (!checkIo(run, $step, StopSite::npcSourceOpen)) return false;"; then
    echo "does not compile tested with checkIo: $step"
    cat "$work/errors"
    failures=$((failures + 1))
  fi
  if ! compiles "testedBelow($step); if (!checkIo(run, StopSite::npcSourceOpen)) return false;"; then
    echo "does not compile handed to the checkIo below: $step"
    cat "$work/errors"
    failures=$((failures + 1))
  fi
done
# The test of a step must be looked at as well.
checks=$((checks + 1))
if compiles "checkIo(run, skipLine(text), StopSite::npcSourceOpen);"; then
  echo "compiles with the result of checkIo ignored"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures of $checks checks failed"
  exit 1
fi
echo "missed checks: $checks checks passed"
