#!/usr/bin/env bash
# check_vsix.sh VSIX [TARGET]
# Checks the VS Code extension packed by vsce: the files it must hold (the manifest, package.json,
# the client, the language configuration, the grammar, the language client library and nothing
# of the packing tool), the fields of its package.json (name, version, the languages and their
# file names, the grammar, the settings and their defaults, code page 437 for the texts, the
# activation, the commands, the entry point), and that the client library it carries speaks
# every feature of gamedata-ls. With TARGET (linux-x64, win32-x64), the package of that platform:
# its manifest names the platform, and bin/ holds gamedata-ls and the six tools built for it
# (runnable, and on Linux each says the project's version); without, the package holds no program.
set -euo pipefail
vsix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
target=${2:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project([A-Za-z_]* VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
fail() {
  echo "vsix: $*"
  exit 1
}
[ -f "$vsix" ] || fail "no $vsix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -l "$vsix" | awk 'NR > 3 && $4 != "" {print $4}' | sed '$d' >"$work/files.txt"
for file in extension.vsixmanifest '[Content_Types].xml' extension/package.json \
  extension/extension.js extension/language-configuration.json extension/readme.md \
  extension/syntaxes/gamedata-npc.tmLanguage.json \
  extension/node_modules/vscode-languageclient/node.js \
  extension/node_modules/vscode-languageclient/lib/node/main.js \
  extension/node_modules/vscode-jsonrpc/package.json \
  extension/node_modules/vscode-languageserver-protocol/package.json; do
  grep -qxF "$file" "$work/files.txt" || fail "holds no $file"
done
if grep -q 'node_modules/@vscode/vsce\|node_modules/\.bin\|package-lock.json\|\.vsix$\|make_grammar\|pack\.sh' \
  "$work/files.txt"; then
  fail "holds what only the packing needs: $(grep 'vsce\|\.bin\|lock' "$work/files.txt" | head -3)"
fi
(cd "$work" && unzip -q "$vsix" 'extension/*')
node - "$work/extension" "$version" <<'SCRIPT' || fail "package.json is not as it should be"
const [dir, version] = process.argv.slice(2);
const p = require(`${dir}/package.json`);
const problems = [];
const check = (ok, what) => { if (!ok) problems.push(what); };
check(p.name === 'gamedata-texts', 'name');
check(p.version === version, `version ${p.version}, not ${version}`);
check(p.main === './extension.js', 'main');
check(p.engines && p.engines.vscode, 'engines.vscode');
const languages = Object.fromEntries(p.contributes.languages.map((l) => [l.id, l]));
const kinds = { 'gamedata-npc': 'npc', 'gamedata-wep': 'wep', 'gamedata-arm': 'arm' };
check(Object.keys(languages).sort().join(' ') === Object.keys(kinds).sort().join(' '),
  `the languages are ${Object.keys(kinds).join(', ')}, not ${Object.keys(languages).join(', ')}`);
// Each name of a text is taken by its own kind's language and by no other.
const takes = (language, name) => ((languages[language] || {}).filenamePatterns || []).some((pattern) => {
  const body = pattern.replace('**/', '').replace(/\./g, '\\.');
  return new RegExp(`^${body}$`).test(name);
});
for (const [name, kind] of [['npc.txt', 'npc'], ['NPC.TXT', 'npc'], ['wep.txt', 'wep'], ['Wep.txt', 'wep'],
  ['WEP.TXT', 'wep'], ['arm.txt', 'arm'], ['ARM.txt', 'arm'], ['stock.txt', undefined], ['npc.dat', undefined]]) {
  const takers = Object.keys(kinds).filter((language) => takes(language, name));
  const wanted = kind ? [`gamedata-${kind}`] : [];
  check(takers.join(' ') === wanted.join(' '), `${name} is taken by [${takers.join(', ')}], not [${wanted.join(', ')}]`);
}
const title = ((p.contributes.menus || {})['editor/title'] || []).find((m) => m.command === 'gamedata.compile');
check(p.contributes.grammars[0].scopeName === 'source.gamedata-npc', 'grammar');
const settings = p.contributes.configuration.properties;
for (const name of ['gamedata.serverPath', 'gamedata.files', 'gamedata.utf8']) {
  check(settings[name], `setting ${name}`);
}
for (const name of ['gamedata.weaponShopData', 'gamedata.armourShopData']) {
  check(settings[name] && settings[name].default === '', `setting ${name}, empty by default`);
}
check(settings['gamedata.serverPath'].default === '', 'the carried server (or PATH) by default');
for (const language of Object.keys(kinds)) {
  check(title && title.when.split('||').map((w) => w.trim()).includes(`editorLangId == ${language}`),
    `the compile button in the title of a ${language} editor`);
  const defaults = (p.contributes.configurationDefaults || {})[`[${language}]`] || {};
  check(defaults['files.encoding'] === 'cp437', `${language} opens as code page 437`);
  check(p.activationEvents.includes(`onLanguage:${language}`), `activation on ${language}`);
}
check(p.activationEvents.includes('onStartupFinished'), 'activation for the names of gamedata.files');
const commands = (p.contributes.commands || []).map((c) => c.command);
for (const name of ['gamedata.compile', 'gamedata.dump']) check(commands.includes(name), `command ${name}`);
check(p.dependencies['vscode-languageclient'], 'vscode-languageclient');
const grammar = require(`${dir}/syntaxes/gamedata-npc.tmLanguage.json`);
check(grammar.patterns.length === 3, 'the grammar has its three rules between blocks');
check(grammar.repository && grammar.repository.name && grammar.repository['keyword-count-5'], 'the grammar has the rules of a block');
if (problems.length) { console.error(problems.join('\n')); process.exit(1); }
SCRIPT
# The features of the server, as the client library names their methods.
lib="$work/extension/node_modules/vscode-languageclient/lib/common"
[ -d "$lib" ] || (cd "$work" && unzip -q "$vsix" 'extension/node_modules/*')
for method in textDocument/hover textDocument/inlayHint textDocument/documentSymbol \
  textDocument/foldingRange textDocument/codeAction; do
  grep -rqF "$method" "$work/extension/node_modules/vscode-languageserver-protocol/lib" ||
    fail "the client library knows no $method"
done
for feature in HoverFeature InlayHintsFeature DocumentSymbolFeature FoldingRangeFeature \
  CodeActionFeature DidChangeTextDocumentFeature; do
  grep -rqF "$feature" "$lib" || fail "the client library has no $feature"
done
# The programs of a platform package.
programs="gamedata-ls npcmake wepmake armmake npcdump wepdump armdump"
carried="no program"
manifest="$work/extension.vsixmanifest"
(cd "$work" && unzip -q -o "$vsix" extension.vsixmanifest)
if [ -z "$target" ]; then
  if grep -q '^extension/bin/' "$work/files.txt"; then fail "holds programs: $(grep '^extension/bin/' "$work/files.txt" | head -3)"; fi
  if grep -q 'TargetPlatform=' "$manifest"; then fail "names a platform"; fi
else
  grep -q "TargetPlatform=\"$target\"" "$manifest" || fail "its manifest does not name $target"
  suffix=""
  [ "${target%%-*}" != win32 ] || suffix=.exe
  expected=$(for program in $programs; do echo "extension/bin/$program$suffix"; done | sort)
  found=$(grep '^extension/bin/' "$work/files.txt" | sort)
  [ "$found" = "$expected" ] || fail "bin/ holds
$found
and not exactly
$expected"
  (cd "$work" && unzip -q -o "$vsix" 'extension/bin/*')
  for program in $programs; do
    file="$work/extension/bin/$program$suffix"
    case $target in
    linux-x64)
      # An x86-64 ELF program whose mode lets it run once unpacked, and that runs.
      [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || fail "$program is no ELF program"
      [ "$(od -An -tu2 -j 18 -N 2 "$file" | tr -d ' ')" = 62 ] || fail "$program is not for x86-64"
      zipinfo "$vsix" "extension/bin/$program" | grep -q '^-rwxr-xr-x' || fail "$program is not stored as runnable"
      "$file" --version | grep -qF "$version" || fail "$program --version does not say $version"
      ;;
    win32-x64)
      # A PE program for x86-64: MZ, and at the offset it gives, PE\0\0 and the machine 0x8664.
      [ "$(head -c 2 "$file")" = MZ ] || fail "$program$suffix is no Windows program"
      pe=$(od -An -tu4 -j 60 -N 4 "$file" | tr -d ' ')
      [ "$(od -An -tx1 -j "$pe" -N 6 "$file" | tr -d ' ')" = 504500006486 ] ||
        fail "$program$suffix is not a Windows program for x86-64"
      ;;
    *) fail "no check for the platform $target" ;;
    esac
  done
  carried="$(echo $programs | wc -w) programs for $target"
fi
echo "vsix: $(basename "$vsix"): $(wc -l <"$work/files.txt") files, package.json of version" \
  "$version, the client with hover, inlay hints, symbols, folds, code actions and changes," \
  "$carried"
