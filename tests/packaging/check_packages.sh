#!/usr/bin/env bash
# check_packages.sh BUILD PACKAGE_DIRECTORY
# Checks the .tar.gz and the .deb that cpack made of BUILD (configured with GAMEDATA_STATIC) in
# PACKAGE_DIRECTORY, each unpacked in a fresh directory, and the layout of `cmake --install BUILD`: the layout (programs in bin/, pages in share/man/man1 and man5, the README, the
# documents of doc/ and the examples in share/doc/<project>/, the web folder in
# share/gamedata-tools/web when the build has one, no shop data file anywhere), programs that need no shared
# library, each program's --version against the project's one version number, and the example
# game directory run through the packaged programs, giving the same files as the dynamically
# linked programs of BUILD that the tests ran. The .deb is then installed with dpkg into a root
# directory of its own, with a package database of its own (never the machine's, which stays as
# it was, whoever runs the check), `man npcmake` and `npcmake --help` are checked there, and the
# package is removed again.
set -euo pipefail
package_build=$(cd "$1" && pwd)
package_directory=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

version=$(sed -n 's/^project([A-Za-z_]* VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
project=$(sed -n 's/^project(\([A-Za-z_]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] && [ -n "$project" ] || {
  echo "packages: no project version in CMakeLists.txt"
  exit 1
}

# The programs this build has, and the manual page each is documented in.
programs=()
for p in npcmake wepmake armmake npcdump wepdump armdump gamedata-ls; do
  if find "$package_build" -maxdepth 3 -type f -name "$p" -perm -u+x | grep -q .; then
    programs+=("$p")
  fi
done

# The web folder the build takes into the packages (install_web.cmake), or none.
web_folder=$(sed -n 's/^GAMEDATA_WEB_FOLDER:PATH=//p' "$package_build/CMakeCache.txt")
[ -f "$web_folder/gamedata.js" ] || web_folder=""

work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "packages: $*"
  exit 1
}

# check_tree ROOT LABEL: the installed layout under ROOT.
check_tree() {
  local root=$1 label=$2
  for p in "${programs[@]}"; do
    [ -x "$root/bin/$p" ] || fail "$label: no bin/$p"
    [ -f "$root/share/man/man1/$p.1" ] || fail "$label: no share/man/man1/$p.1"
  done
  for page in npc.txt.5 wep.txt.5 arm.txt.5; do
    [ -f "$root/share/man/man5/$page" ] || fail "$label: no share/man/man5/$page"
  done
  local doc="$root/share/doc/$project"
  [ -f "$doc/README.md" ] || fail "$label: no share/doc/$project/README.md"
  for text in "$source_dir"/doc/*.md; do
    cmp -s "$doc/doc/$(basename "$text")" "$text" ||
      fail "$label: no share/doc/$project/doc/$(basename "$text")"
  done
  for text in npc.txt wep.txt arm.txt; do
    cmp -s "$doc/examples/$text" "$source_dir/examples/$text" ||
      fail "$label: share/doc/$project/examples/$text differs from examples/$text"
  done
  # The web folder, when the build was configured with one: the very files of that folder.
  if [ -n "$web_folder" ]; then
    diff -r "$web_folder" "$root/share/gamedata-tools/web" >/dev/null ||
      fail "$label: share/gamedata-tools/web is not the web folder $web_folder"
  fi
  local data
  data=$(find "$root" -iname '*.dat')
  [ -z "$data" ] || fail "$label: holds a data file: $data"
}

# check_programs BIN LABEL: static, --version, and the example game through the programs.
check_programs() {
  local bin=$1 label=$2
  for p in "${programs[@]}"; do
    if readelf -l "$bin/$p" | grep -q 'INTERP'; then
      fail "$label: $p is not statically linked"
    fi
    local shown
    shown=$("$bin/$p" --version)
    [ "$shown" = "$p $version" ] || fail "$label: $p --version says \"$shown\", not \"$p $version\""
  done
  if [[ " ${programs[*]} " == *" gamedata-ls "* ]]; then
    # The language server answers initialize and ends with 0 after shutdown and exit.
    local reply
    reply=$(lsp_session | timeout 30 "$bin/gamedata-ls") ||
      fail "$label: gamedata-ls ended with $?"
    grep -q '"name":"gamedata-ls"' <<<"$reply" || fail "$label: gamedata-ls answered $reply"
  fi
  run_example "$bin" "$work/$label-game"
  run_example "$work/reference-bin" "$work/$label-reference"
  for file in npc.dat wepshop.dat armshop.dat; do
    cmp "$work/$label-game/$file" "$work/$label-reference/$file" ||
      fail "$label: the packaged programs made another $file than the built ones"
  done
  [ "$(wc -c <"$work/$label-game/npc.dat")" -gt 0 ] || fail "$label: npc.dat is empty"
  echo "packages: $label: ${#programs[@]} programs of version $version, the example game made"
}

# lsp_session: framed messages of a short session with the language server.
lsp_session() {
  local body
  for body in '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}' \
    '{"jsonrpc":"2.0","id":2,"method":"shutdown"}' '{"jsonrpc":"2.0","method":"exit"}'; do
    printf 'Content-Length: %d\r\n\r\n%s' "${#body}" "$body"
  done
}

# blank_data FILE [DATA NAME]: three records of zeros, of the record size of DATA NAME (by default
# the name of FILE) in the build.
blank_data() {
  local size
  size=$(awk -v name="${2:-$(basename "$1")}" '$1 == name {print $2}' \
    "$package_build/shop/record_sizes.txt")
  [ -n "$size" ] || fail "no record size of ${2:-$(basename "$1")} in the build"
  head -c $((3 * size)) /dev/zero >"$1"
}

# run_example BIN GAME: copies the examples into GAME and runs the programs of BIN there, the
# shop data files starting blank.
run_example() {
  local bin=$1 game=$2
  cp -r "$source_dir/examples" "$game"
  blank_data "$game/wepshop.dat"
  blank_data "$game/armshop.dat"
  # No terminal: the table goes to standard error.
  (cd "$game" && setsid -w "$bin/npcmake" </dev/null >out.txt 2>table.txt) ||
    fail "npcmake failed in $game: $(cat "$game/out.txt" "$game/table.txt")"
  (cd "$game" && "$bin/wepmake" --data wepshop.dat && "$bin/armmake" --data armshop.dat) ||
    fail "a shop tool failed in $game"
  if [[ " ${programs[*]} " == *" wepdump "* ]]; then
    # What the shop dumper writes rebuilds the same records.
    (cd "$game" && "$bin/wepdump" --data wepshop.dat >dumped-wep.txt && mkdir again-wep &&
      mv dumped-wep.txt again-wep/wep.txt && blank_data again-wep/shop.dat wepshop.dat &&
      cd again-wep && "$bin/wepmake" --data shop.dat && cmp -s shop.dat ../wepshop.dat) ||
      fail "wepdump does not round-trip in $game"
  fi
  if [[ " ${programs[*]} " == *" npcdump "* ]]; then
    # What the dumper writes rebuilds the same npc.dat.
    (cd "$game" && "$bin/npcdump" npc.dat >dumped.txt && mkdir again &&
      mv dumped.txt again/npc.txt && cd again && setsid -w "$bin/npcmake" </dev/null \
      >/dev/null 2>&1 && cmp -s npc.dat ../npc.dat) || fail "npcdump does not round-trip in $game"
  fi
}

cd "$package_directory"
tarball="gamedata-tools-$version-linux-x86_64.tar.gz"
deb="gamedata-tools_${version}_amd64.deb"
[ -f "$tarball" ] || fail "no $tarball in $package_directory"
[ -f "$deb" ] || fail "no $deb in $package_directory"

# The dynamically linked programs of the build, gathered in one directory.
mkdir "$work/reference-bin"
for p in "${programs[@]}"; do
  found=$(find "$package_build" -maxdepth 3 -type f -name "$p" -perm -u+x -not -path '*/static/*' |
    head -1)
  [ -n "$found" ] || fail "no dynamically linked $p in the build"
  cp "$found" "$work/reference-bin/$p"
done

# cmake --install under a prefix of its own
cmake --install "$package_build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix" install

# The .tar.gz
mkdir "$work/tar"
tar -xzf "$tarball" -C "$work/tar"
tar_root="$work/tar/gamedata-tools-$version-linux-x86_64"
[ -d "$tar_root" ] || fail "$tarball has no top directory gamedata-tools-$version-linux-x86_64"
check_tree "$tar_root" tar.gz
check_programs "$tar_root/bin" tar.gz

# The .deb, unpacked
[ "$(dpkg-deb -f "$deb" Package)" = "gamedata-tools" ] || fail "$deb: wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: version is not $version"
[ -z "$(dpkg-deb -f "$deb" Depends)" ] || fail "$deb: depends on other packages"
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
check_tree "$work/deb/usr" deb
check_programs "$work/deb/usr/bin" deb

# The .deb, installed with dpkg into a private root: its own directory tree and its own package
# database, so that the machine's packages are left as they were. Maintainer scripts, of which
# the package has none, would run without a chroot.
root="$work/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/status"
private_dpkg() {
  dpkg --root="$root" --admindir="$admin" --force-not-root --force-script-chrootless \
    --log=/dev/null "$@"
}
private_dpkg -i "$deb" >"$work/dpkg.txt" 2>&1 || fail "dpkg -i $deb (private root): $(cat "$work/dpkg.txt")"
status=$(dpkg-query --admindir="$admin" -W -f='${Status}' gamedata-tools 2>&1) ||
  fail "the private package database knows no gamedata-tools: $status"
[ "$status" = "install ok installed" ] || fail "gamedata-tools is \"$status\" in the private root"
[ -x "$root/usr/bin/npcmake" ] || fail "the private root holds no usr/bin/npcmake"
manpath="$root/usr/share/man"
[ "$(man -M "$manpath" -w npcmake)" = "$manpath/man1/npcmake.1" ] ||
  fail "man -w npcmake: $(man -M "$manpath" -w npcmake)"
page=$(MANPAGER=cat MANWIDTH=80 man -M "$manpath" npcmake 2>&1) || fail "man npcmake: $page"
grep -q 'npcmake - compile' <<<"$page" || fail "man npcmake shows no NAME line: $page"
grep -q 'EXIT STATUS' <<<"$page" || fail "man npcmake shows no EXIT STATUS"
page=$(MANPAGER=cat MANWIDTH=80 man -M "$manpath" 5 npc.txt 2>&1) || fail "man 5 npc.txt: $page"
grep -q 'COUNT LINES' <<<"$page" || fail "man 5 npc.txt shows no COUNT LINES"
help=$(cd "$work" && "$root/usr/bin/npcmake" --help) || fail "npcmake --help failed"
grep -q 'man npcmake' <<<"$help" || fail "npcmake --help does not point to its manual page: $help"
private_dpkg -r gamedata-tools >"$work/dpkg.txt" 2>&1 || fail "dpkg -r (private root): $(cat "$work/dpkg.txt")"
[ ! -e "$root/usr/bin/npcmake" ] || fail "dpkg -r left usr/bin/npcmake in the private root"
echo "packages: deb: installed with dpkg into a private root, man npcmake and npcmake --help work, removed again"
