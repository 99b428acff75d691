// grammar_test.js: the NPC text grammar, tokenised by the TextMate engine and the regular
// expression library of VS Code itself (vscode-textmate and vscode-oniguruma, found through
// NODE_PATH in the VS Code that run.sh installs). Each case is a text and what each of its lines
// is coloured as:
//   C comment  E the end line  N an NPC's name line  # a count  K a keyword  . plain (dialogue,
//   or a line whose position the grammar cannot know)
// which must be how the compile reads it. Also checks that the grammar in the source tree is the
// one editors/vscode/syntaxes/make_grammar.js writes.
'use strict';
const fs = require('fs');
const path = require('path');
const childProcess = require('child_process');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const syntaxes = path.join(__dirname, '..', '..', 'editors', 'vscode', 'syntaxes');
const grammarFile = path.join(syntaxes, 'gamedata-npc.tmLanguage.json');

// The cases: [what, lines, roles] with one role letter a line.
const block = ['#@Anna', '1', 'Huh?', '1', 'job', '1', 'I sell fish.'];
const blockRoles = 'N#.#K#.';
const cases = [
  ['the example text', null, null],
  ['an answer line EOF inside a block is dialogue, and the blocks behind it are read',
    ['#@Anna', '0', '1', 'job', '2', 'EOF', 'eof', '#@Bert', '0', '0', 'EOF', 'behind'],
    'N##K#..N##EC'],
  ['a #@ line inside a block is dialogue',
    ['#@Anna', '1', '#@not a name', '0', 'EOF'], 'N#.#E'],
  ['lines right behind a block, with no empty line between, are skipped as comments',
    ['record 0', ...block, 'record 1', '#@Bert', '0', '0', 'EOF'], `C${blockRoles}CN##E`],
  ['an EOF line ahead of the first block ends the text',
    ['heading', 'Eof', '#@Anna', '0', '0'], 'CECCC'],
  ['only EOF alone on its line, in any case, ends the text',
    ['#@Anna', '0', '0', ' EOF', 'EOF ', 'e0f', 'eOf', 'x'], 'N##CCCEC'],
  ['an empty Huh line and an empty keyword are taken by their position',
    ['#@Anna', '2', '', '', '1', '', '1', '', 'EOF'], 'N#..#.#.E'],
  ['leading zeros and blanks in a count line count as the digit 0',
    ['#@Anna', '03', 'a', 'b', 'c', ' 0', 'EOF'], 'N#...#E'],
  ['a Huh count of 3 is read, of 4 it is not',
    ['#@Anna', '3', 'a', 'b', 'c', '0', 'skipped', '#@Bert', '4', 'a', 'b', 'c', 'd', '0', 'unknown',
      '#@Carl', '0', '0', 'EOF'],
    'N#...#' + 'C' + 'N.......' + 'N##E'],
  ['a keyword count of 5 is read, of 6 it is not',
    ['#@Anna', '0', '5', 'a', '0', 'b', '0', 'c', '0', 'd', '0', 'e', '0', 'skipped',
      '#@Bert', '0', '6', 'a', '0', 'unknown', '#@Carl', '0', '0', 'EOF'],
    'N##K#K#K#K#K#' + 'C' + 'N#....' + 'N##E'],
  ['a line count of 5 is read, of 6 it is not',
    ['#@Anna', '0', '1', 'job', '5', '1', '2', '3', '4', '5', 'skipped',
      '#@Bert', '0', '1', 'job', '6', '1', 'unknown', '#@Carl', '0', '0', 'EOF'],
    'N##K#.....' + 'C' + 'N##K...' + 'N##E'],
  ['a count line that is no plain number leaves the position unknown up to the next #@ line',
    ['#@Anna', '1', 'Huh?', 'two', 'EOF', 'comment?', '#@Bert', '0', '0', 'EOF'], 'N#....N##E'],
  ['a text that ends inside a block', ['#@Anna', '2', 'Huh?'], 'N#.'],
];

function roleOf(tokens) {
  const scopes = tokens.flatMap((token) => token.scopes);
  if (scopes.some((s) => s.startsWith('comment.'))) return 'C';
  if (scopes.some((s) => s.startsWith('keyword.control.end'))) return 'E';
  if (scopes.some((s) => s.startsWith('entity.name.type.npc'))) return 'N';
  if (scopes.some((s) => s.startsWith('constant.numeric.count'))) return '#';
  if (scopes.some((s) => s.startsWith('entity.name.function.keyword'))) return 'K';
  return '.';
}

async function main() {
  const generated = childProcess.execFileSync(process.execPath, [path.join(syntaxes, 'make_grammar.js')]);
  let failures = 0;
  if (!generated.equals(fs.readFileSync(grammarFile))) {
    console.log('FAILED: the grammar is not the one make_grammar.js writes');
    failures += 1;
  }
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async () => textmate.parseRawGrammar(fs.readFileSync(grammarFile, 'utf8'), grammarFile),
  });
  const grammar = await registry.loadGrammar('source.gamedata-npc');
  // The example text, as the compile reads it.
  const example = fs.readFileSync(path.join(__dirname, '..', '..', 'examples', 'npc.txt'), 'latin1')
    .split(/\r\n/).slice(0, -1);
  cases[0][1] = example;
  cases[0][2] = 'CCCC.' + 'N#..#K#.K#...K#..' + '.C' + 'N#.#K#..K#.' + '.' + 'N#...#' + '.' +
    'N##K#.....' + '.EC';
  for (const [what, lines, roles] of cases) {
    let state = textmate.INITIAL;
    let found = '';
    for (const line of lines) {
      const result = grammar.tokenizeLine(line, state);
      found += roleOf(result.tokens);
      state = result.ruleStack;
    }
    const ok = found === roles;
    if (!ok) failures += 1;
    console.log(`${ok ? 'ok' : 'FAILED'}: grammar: ${what}${ok ? '' : `: ${found}, not ${roles}`}`);
  }
  if (failures) process.exit(1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
