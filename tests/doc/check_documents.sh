#!/usr/bin/env bash
# check_documents.sh SOURCE_DIR
# The top documents: README.md stays a user's page of at most 200 lines (the maintainers'
# material is in CONTRIBUTING.md and ARCHITECTURE.md), and every link of README.md,
# ARCHITECTURE.md and CONTRIBUTING.md to a file or folder of the project leads to one that exists.
set -uo pipefail
source_dir=$1
failures=0
fault() {
  echo "$1"
  failures=$((failures + 1))
}

lines=$(wc -l <"$source_dir/README.md")
[ "$lines" -le 200 ] || fault "README.md: $lines lines, more than 200"

links=0
for document in README.md ARCHITECTURE.md CONTRIBUTING.md; do
  [ -f "$source_dir/$document" ] || {
    fault "$document: missing"
    continue
  }
  # Markdown links "](target)", without a web address or an anchor alone.
  while IFS= read -r target; do
    target=${target%%#*}
    [ -n "$target" ] || continue
    case $target in http://* | https://* | mailto:*) continue ;; esac
    links=$((links + 1))
    [ -e "$source_dir/$target" ] || fault "$document: the link to $target leads nowhere"
  done < <(grep -o '](\([^)]*\))' "$source_dir/$document" | sed 's/^](\(.*\))$/\1/')
done

if [ "$failures" -ne 0 ]; then
  echo "$failures faults"
  exit 1
fi
echo "documents: README.md $lines lines, $links links checked"
