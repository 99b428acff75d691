#!/usr/bin/env bash
# check_vsix.sh VSIX
# Checks the VS Code extension packed by vsce: the files it must hold (the manifest, package.json,
# the client, the language configuration, the grammar, the language client library and nothing
# of the packing tool), the fields of its package.json (name, version, the languages and their
# file names, the grammar, the settings, the entry point), and that the client library it carries
# speaks every feature of gamedata-ls.
set -euo pipefail
vsix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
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
if grep -q 'node_modules/@vscode/vsce\|node_modules/\.bin\|package-lock.json\|\.vsix$' \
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
check(languages['gamedata-npc'] && languages['gamedata-shop'], 'the two languages');
const patterns = [].concat(...p.contributes.languages.map((l) => l.filenamePatterns));
for (const name of ['npc.txt', 'NPC.TXT', 'Wep.txt', 'ARM.txt']) {
  const matched = patterns.some((pattern) => {
    const body = pattern.replace('**/', '').replace(/\./g, '\\.');
    return new RegExp(`^${body}$`).test(name);
  });
  check(matched, `no file pattern takes ${name}`);
}
check(p.contributes.grammars[0].scopeName === 'source.gamedata-npc', 'grammar');
const settings = p.contributes.configuration.properties;
for (const name of ['gamedata.serverPath', 'gamedata.files', 'gamedata.utf8']) {
  check(settings[name], `setting ${name}`);
}
check(settings['gamedata.serverPath'].default === 'gamedata-ls', 'server on PATH by default');
check(p.dependencies['vscode-languageclient'], 'vscode-languageclient');
const grammar = require(`${dir}/syntaxes/gamedata-npc.tmLanguage.json`);
check(grammar.patterns.length === 3, 'the grammar has its three rules');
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
echo "vsix: $(basename "$vsix"): $(wc -l <"$work/files.txt") files, package.json of version" \
  "$version, the client with hover, inlay hints, symbols, folds, code actions and changes"
