// node make_grammar.js > gamedata-npc.tmLanguage.json
// Writes the grammar of npc.txt. The compile reads a text line by line: between blocks (and
// before the first) a line "EOF" in any letter case ends the text, a line starting with "#@"
// starts a block, and every other line is skipped; inside a block every line is taken by its
// position, as the counts say (a Huh count of 0 to 3, a keyword count of 0 to 5, a line count of
// 0 to 5 for each keyword), whatever it holds: an "EOF" or "#@" line there is dialogue.
//
// The grammar follows the counts. Each line of a block is a rule that takes the whole line with
// its line end and holds, as its patterns, the rules of the lines that may come next; each of
// those starts with \G, which matches only at the start of the line right after (a rule whose
// begin took the line end anchors \G there), so a block is a chain of nested rules, one a line.
// The rule of a block's last line ends at the start of the next line, and every rule above it
// then ends too (\G no longer holds for them), back between blocks. A count that is no plain
// number in its range (the compile reads other count lines in its own way, or stops at a count
// too high) leaves the grammar without a known position: it colours nothing more as a comment
// or an end until the next "#@" line.
'use strict';

const scope = (name) => `${name}.gamedata-npc`;
const lineEnd = '\\n';
// At the start of a line only: nothing stands before it in the line's text.
const lineStart = '(?<![\\s\\S])';
// A count line that reads as the plain number n: leading zeros and blanks count as the digit 0.
const count = (n) => `\\G[0 ]*(${n})${lineEnd}`;

const repository = {};
// rule(name, begin, captures, next): a line of a block and the rules of the lines after it.
function rule(name, begin, captures, next) {
  const patterns = next.map((successor) => ({ include: `#${successor}` }));
  repository[name] = {
    begin,
    beginCaptures: captures,
    // With a line to come, the rule ends once \G no longer holds at a line's start: when the
    // rule of the block's last line, below it, has ended. Without, it ends at the next line.
    end: next.length ? `${lineStart}(?!\\G)` : lineStart,
    patterns: next.length ? patterns.concat({ include: '#unknown' }) : [],
  };
}
const countCapture = { 1: { name: scope('constant.numeric.count') } };

const huhMax = 3;
const keywordMax = 5;
const lineMax = 5;
const range = (n) => [...Array(n + 1).keys()];
const keywordCounts = range(keywordMax).map((k) => `keyword-count-${k}`);

rule('name', `^(#@)(.*)${lineEnd}`, {
  1: { name: scope('punctuation.definition.tag') },
  2: { name: scope('entity.name.type.npc') },
}, range(huhMax).map((h) => `huh-count-${h}`));
for (const h of range(huhMax)) {
  rule(`huh-count-${h}`, count(h), countCapture, h ? [`huh-${h - 1}`] : keywordCounts);
}
for (const left of range(huhMax - 1)) {
  rule(`huh-${left}`, `\\G.*${lineEnd}`, {}, left ? [`huh-${left - 1}`] : keywordCounts);
}
// After the lines of a keyword: the next keyword, or the end of the block.
const afterKeyword = (keywordsLeft) => (keywordsLeft ? [`keyword-${keywordsLeft - 1}`] : []);
for (const k of range(keywordMax)) {
  rule(`keyword-count-${k}`, count(k), countCapture, afterKeyword(k));
}
for (const keywordsLeft of range(keywordMax - 1)) {
  rule(`keyword-${keywordsLeft}`, `\\G(.*)${lineEnd}`, {
    1: { name: scope('entity.name.function.keyword') },
  }, range(lineMax).map((n) => `line-count-${keywordsLeft}-${n}`));
  for (const n of range(lineMax)) {
    rule(`line-count-${keywordsLeft}-${n}`, count(n), countCapture,
      n ? [`line-${keywordsLeft}-${n - 1}`] : afterKeyword(keywordsLeft));
  }
  for (const linesLeft of range(lineMax - 1)) {
    rule(`line-${keywordsLeft}-${linesLeft}`, `\\G.*${lineEnd}`, {},
      linesLeft ? [`line-${keywordsLeft}-${linesLeft - 1}`] : afterKeyword(keywordsLeft));
  }
}
// No known position: from the line that no rule takes up to the next "#@" line, which then
// starts a block as the compile most likely reads it.
// (Its begin needs a character behind \G, which the end of the line that a rule's begin took
// has not: only the next line's start.)
repository.unknown = {
  begin: '\\G(?=[\\s\\S])',
  end: `${lineStart}(?!\\G)(?=#@)`,
};

const grammar = {
  $schema: 'https://raw.githubusercontent.com/martinring/tmlanguage/master/tmlanguage.json',
  name: 'NPC dialogue text',
  scopeName: 'source.gamedata-npc',
  patterns: [
    { include: '#name' },
    {
      comment: 'Between blocks, the EOF line ends the text: everything behind it is a comment.',
      begin: '^([eE][oO][fF])$',
      beginCaptures: { 1: { name: scope('keyword.control.end') } },
      end: '(?!)',
      contentName: scope('comment.block'),
    },
    {
      comment: 'Between blocks, and ahead of the first, the compile skips every other line.',
      match: '^.*$',
      name: scope('comment.line'),
    },
  ],
  repository,
};
process.stdout.write(`${JSON.stringify(grammar, null, 2)}\n`);
