// The quick fixes of the web module against the language server itself: over texts with one
// mistake each (every count of every kind one too high and one too low, on both sides of its
// limit, with empty lines and comments between the blocks; names, keywords and item names one
// character too long, in code page 437 and in UTF-8), quickFixes gives the code actions
// gamedata-ls offers on the whole text, each answers a finding of the run, and each applied
// leaves a text the run finds nothing in: the text before the mistake.
//
//   GAMEDATA_WEB_SITE=build/web/site GAMEDATA_PROGRAMS=build/release node --test tests/web/

import assert from 'node:assert/strict';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { serverSession } from './server_session.mjs';

const site = resolve(process.env.GAMEDATA_WEB_SITE ?? 'build/web/site');
const programs = resolve(process.env.GAMEDATA_PROGRAMS ?? 'build/release');
const gamedata = await import(pathToFileURL(join(site, 'gamedata.mjs')).href);

const limits = { huh: 3, keywords: 5, lines: 5 };

// The NPCs of a right text: their Huh counts, and the line count of each keyword. They hold
// every count at 0 and at its limit; separators are what stands between two blocks.
const npcs = [
  { name: 'Old Marta', huh: 2, answers: [1, 2] },
  { name: 'Rowan Hale', huh: 1, answers: [3] },
  { name: 'Silent Guard', huh: 0, answers: [] },
  { name: 'Wren', huh: 3, answers: [5, 0, 1, 2, 4] },
  { name: 'Tamsin', huh: 1, answers: [2] },
];
const separators = [[''], ['', '-- the smith --'], ['', '', 'a comment', ''], ['']];
const words = ['name', 'job', 'well', 'bread', 'iron'];

// The lines of the text, with where each count stands (kind, the line, its value).
function npcLines(names = npcs.map((npc) => npc.name), keyword = (at) => words[at]) {
  const lines = ['Villagers of the vale', ''];
  const counts = [];
  npcs.forEach((npc, n) => {
    lines.push(`#@${names[n]}`);
    counts.push({ kind: 'huh', line: lines.length, value: npc.huh });
    lines.push(String(npc.huh));
    for (let at = 0; at < npc.huh; ++at) lines.push(`Huh line ${at + 1} of ${npc.name}?`);
    counts.push({ kind: 'keywords', line: lines.length, value: npc.answers.length });
    lines.push(String(npc.answers.length));
    npc.answers.forEach((answer, k) => {
      lines.push(keyword(k, n));
      counts.push({ kind: 'lines', line: lines.length, value: answer });
      lines.push(String(answer));
      for (let at = 0; at < answer; ++at) lines.push(`Answer ${at + 1} of ${npc.name}.`);
    });
    if (n < separators.length) lines.push(...separators[n]);
  });
  lines.push('EOF');
  return { lines, counts };
}

const textOf = (lines, end) => lines.join(end) + end;

// A text's characters as its bytes: UTF-8, or code page 437, of which the texts here use the
// characters below 128 and these.
const codePage = new Map([['ü', 0x81], ['é', 0x82], ['ä', 0x84], ['ö', 0x94]]);
const bytesOf = (string, utf8) => new Uint8Array(utf8
  ? Buffer.from(string, 'utf8')
  : [...string].map((c) => (c.charCodeAt(0) < 128 ? c.charCodeAt(0) : codePage.get(c))));
const textOfBytes = (bytes, utf8) => utf8
  ? Buffer.from(bytes).toString('utf8')
  : [...bytes].map((b) => (b < 128 ? String.fromCharCode(b)
                                   : [...codePage].find(([, byte]) => byte === b)[0])).join('');

// Each case: the right text, and the text with its mistake.
function cases() {
  const all = [];
  const right = npcLines();
  right.counts.forEach((count, at) => {
    for (const change of [1, -1]) {
      const value = count.value + change;
      if (value < -1 || value > limits[count.kind] + 1) continue;
      const wrong = right.lines.slice();
      wrong[count.line] = String(value);
      // Both of the line ends the server and the module read alike.
      const end = at % 2 === 0 ? '\n' : '\r\n';
      all.push({
        kind: 'npc',
        what: `${count.kind} count on line ${count.line + 1}: ${count.value} as ${value}`,
        right: textOf(right.lines, end),
        wrong: textOf(wrong, end),
      });
    }
  });
  // A name of 16 characters and a keyword of 16: one more than is stored; in code page 437 and
  // in UTF-8, where a character above 127 is two bytes, the same 15 characters are kept.
  for (const utf8 of [false, true]) {
    for (const [name, kept] of [['Rowan Hale Smith', 'Rowan Hale Smit'], ['Röwan Hälé Smith', 'Röwan Hälé Smit']]) {
      const longName = npcLines(npcs.map((npc, n) => (n === 1 ? name : npc.name)));
      const cutName = npcLines(npcs.map((npc, n) => (n === 1 ? kept : npc.name)));
      all.push({ kind: 'npc', utf8, what: `the name "${name}"${utf8 ? ' in UTF-8' : ''}`,
                 right: textOf(cutName.lines, '\n'), wrong: textOf(longName.lines, '\n') });
    }
    for (const [word, kept] of [['breadandbutterxy', 'breadandbutterx'], ['brüadandbuttérxy', 'brüadandbuttérx']]) {
      const longKeyword = npcLines(undefined, (k, n) => (n === 0 && k === 1 ? word : words[k]));
      const cutKeyword = npcLines(undefined, (k, n) => (n === 0 && k === 1 ? kept : words[k]));
      all.push({ kind: 'npc', utf8, what: `the keyword "${word}"${utf8 ? ' in UTF-8' : ''}`,
                 right: textOf(cutKeyword.lines, '\r\n'), wrong: textOf(longKeyword.lines, '\r\n') });
    }
  }
  // An item name of 256 characters, one more than is stored, in each shop: the server offers no
  // fix in a shop text, and neither does the module.
  for (const kind of ['wep', 'arm']) {
    const shop = (name) => {
      const lines = [`${kind} shop stock`, 'Open at dawn', 'Closed at night', 'a', 'b', 'c', 'd'];
      for (let item = 0; item < 15; ++item) {
        lines.push(item === 7 ? name : `Item ${item + 1}`, String(100 + item), String(item), '3');
        if (item < 14) lines.push('-----');
      }
      return textOf(lines, '\r\n');
    };
    all.push({ kind, what: `a ${kind} item name of 256 characters`, right: shop('x'.repeat(255)),
               wrong: shop('x'.repeat(256)), unfixed: true });
  }
  return all.map((one) => ({ utf8: false, ...one }));
}

// The run's findings on a text, by the module.
function findingsOf(kind, text, utf8) {
  return kind === 'npc'
    ? gamedata.compileNpc(text, { utf8 }).findings
    : gamedata.updateShop(kind, text, new Uint8Array(3 * (kind === 'wep' ? 6916 : 6889)), { utf8 })
      .findings;
}

// The text with fix applied: each edit rewrites a whole line of the reader's.
function applied(text, fix, utf8) {
  const string = textOfBytes(text, utf8);
  const end = string.includes('\r\n') ? '\r\n' : '\n';
  const lines = string.split(end);
  for (const edit of fix.edits) {
    assert.equal(edit.endLine, edit.line);
    assert.equal(edit.column, 1);
    assert.equal(edit.endColumn, lines[edit.line - 1].length + 1, 'the edit takes the whole line');
    lines[edit.line - 1] = edit.newText;
  }
  return bytesOf(lines.join(end), utf8);
}

test('quickFixes are the code actions of the language server, and each one mends its text', async () => {
  const all = cases();
  // 5 Huh counts, 5 keyword counts and 9 line counts, each one up and one down (0 down to -1, the
  // limit up to one above it); eight cuts of a name or a keyword, in code page 437 and in UTF-8;
  // and an item name in each shop.
  assert.equal(all.length, 48, `${all.length} cases`);
  let fixesCompared = 0;
  let mended = 0;
  let unfound = 0;
  // A session for each reading of the texts, as the server's setting utf8 has it.
  for (const utf8 of [false, true]) {
    const session = serverSession(join(programs, 'editors/gamedata-ls/gamedata-ls'));
    await session.request('initialize', {
      processId: null, rootUri: null, capabilities: {}, initializationOptions: { utf8 },
    });
    session.notify('initialized', {});
    try {
      for (const [at, { kind, what, right: rightText, wrong: string, unfixed, ...one }] of all.entries()) {
        if (one.utf8 !== utf8) continue;
        const right = bytesOf(rightText, utf8);
        const wrong = bytesOf(string, utf8);
        assert.deepEqual(findingsOf(kind, right, utf8), [], `${what}: the right text has no finding`);
        const findings = findingsOf(kind, wrong, utf8);
        const uri = `file:///game${at}/${kind}.txt`;
        session.notify('textDocument/didOpen', {
          textDocument: { uri, languageId: 'plaintext', version: 1, text: string },
        });
        const lineCount = string.split(/\r\n|\n/).length;
        const actions = (await session.request('textDocument/codeAction', {
          textDocument: { uri },
          range: { start: { line: 0, character: 0 }, end: { line: lineCount, character: 0 } },
          context: { diagnostics: [] },
        })).result;
        session.notify('textDocument/didClose', { textDocument: { uri } });

        const fixes = gamedata.quickFixes(kind, wrong, { utf8 });
        // A count one too high that takes in the empty line behind its block reads a text without a
        // fault: no finding, and nothing to fix.
        if (findings.length === 0 || unfixed) {
          assert.equal(findings.length === 0, !unfixed, `${what}: findings`);
          assert.deepEqual(fixes, [], `${what}: no fix`);
          assert.deepEqual(actions, [], `${what}: no code action`);
          if (!unfixed) ++unfound;
          continue;
        }
        assert.ok(fixes.length > 0, `${what}: a fix is offered`);
        // The server offers a fix once however many findings it answers.
        const once = fixes.filter((fix, i) => fixes.findIndex((other) =>
          other.edits[0].line === fix.edits[0].line && other.edits[0].newText === fix.edits[0].newText) === i);
        assert.deepEqual(
          once.map((fix) => ({
            title: fix.title,
            kind: 'quickfix',
            isPreferred: fix.preferred,
            edit: { changes: { [uri]: fix.edits.map((edit) => ({
              range: { start: { line: edit.line - 1, character: edit.column - 1 },
                       end: { line: edit.endLine - 1, character: edit.endColumn - 1 } },
              newText: edit.newText,
            })) } },
          })),
          actions, `${what}: the server's fixes`);
        fixesCompared += once.length;
        let givesBack = 0;
        for (const fix of fixes) {
          assert.ok(findings.some((f) => f.line === fix.finding.line && f.code === fix.finding.code),
                    `${what}: "${fix.title}" answers a finding of the run`);
          const mendedText = applied(wrong, fix, utf8);
          assert.deepEqual(findingsOf(kind, mendedText, utf8), [], `${what}: "${fix.title}" leaves no finding`);
          if (Buffer.from(mendedText).equals(Buffer.from(right))) ++givesBack;
        }
        assert.ok(givesBack > 0, `${what}: a fix gives back the right text`);
        mended += 1;
      }
    } finally {
      await session.end();
    }
  }
  console.log(`quick fixes: ${all.length} texts, ${mended} mended by ${fixesCompared} fixes the ` +
              `same as the server's, ${unfound} with no finding`);
  assert.ok(mended >= 44, `${mended} texts mended`);
});

test('quickFixes has nothing to offer on a right text, and takes the kinds of text alone', () => {
  for (const kind of ['npc', 'wep', 'arm']) {
    assert.deepEqual(gamedata.quickFixes(kind, new Uint8Array()), [], kind);
  }
  assert.deepEqual(gamedata.quickFixes('npc', new Uint8Array(Buffer.from('#@Bob\n0\n0\nEOF\n'))), []);
  assert.throws(() => gamedata.quickFixes('shop', new Uint8Array()), TypeError);
  assert.throws(() => gamedata.quickFixes('npc', 'text'), TypeError);
});
