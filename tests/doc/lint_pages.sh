#!/usr/bin/env bash
# lint_pages.sh VERSION PAGE...
# Every rendered manual page passes groff's checks with all warnings on (-ww) and mandoc's lint
# at error level without a single line of output, carries the project's version in its title
# line, reads without leftover markup, and a page of section 1 has the sections a user looks for.
set -uo pipefail
version=$1
shift
status=0
for page in "$@"; do
  name=$(basename "$page")
  out=$(groff -man -t -ww -z "$page" 2>&1)
  if [ -n "$out" ]; then
    echo "$name: groff: $out"
    status=1
  fi
  out=$(mandoc -Tlint -W error "$page" 2>&1)
  if [ -n "$out" ]; then
    echo "$name: mandoc: $out"
    status=1
  fi
  if ! grep -q "^\.TH .* \"[^\"]* $version\" " "$page"; then
    echo "$name: the title line does not carry version $version"
    status=1
  fi
  case "$name" in
    *.1)
      for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" WARNINGS EXAMPLES \
        "SEE ALSO"; do
        if ! grep -qx "\.SH $section" "$page"; then
          echo "$name: no section $section"
          status=1
        fi
      done
      ;;
  esac
  # Emphasis that scdoc did not take (an unbalanced "*" or "_") stays in the text as it is.
  leftover=$(groff -man -t -Tascii -P-cbou "$page" 2>/dev/null | grep -nE '\*[A-Za-z#-]|[A-Za-z.]\*' |
    head -3)
  if [ -n "$leftover" ]; then
    echo "$name: markup left in the text: $leftover"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$# pages: no warning"
exit "$status"
