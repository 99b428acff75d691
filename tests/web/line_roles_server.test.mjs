// The roles of the lines from the web module against the language server itself: for the
// example texts and generated ones, the inlay hints of gamedata-ls (their lines and labels) are
// the module's lineRoles, and its hover on each line is the module's lineHovers.
//
//   GAMEDATA_WEB_SITE=build/web/site GAMEDATA_PROGRAMS=build/release node --test tests/web/

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { npcText, shopText } from './generated_texts.mjs';
import { serverSession } from './server_session.mjs';

const site = resolve(process.env.GAMEDATA_WEB_SITE ?? 'build/web/site');
const programs = resolve(process.env.GAMEDATA_PROGRAMS ?? 'build/release');
const gamedata = await import(pathToFileURL(join(site, 'gamedata.mjs')).href);

const example = (name) => readFileSync(new URL(`../../examples/${name}`, import.meta.url));
// Texts of ASCII alone, which the server and the module read as the same characters.
const cases = [
  { kind: 'npc', name: 'npc.txt', text: example('npc.txt') },
  { kind: 'wep', name: 'wep.txt', text: example('wep.txt') },
  { kind: 'arm', name: 'arm.txt', text: example('arm.txt') },
  ...[0, 3, 6, 9, 33].map((index) => ({ kind: 'npc', name: 'npc.txt', text: npcText(index).text })),
  ...[0, 4].map((index) => ({ kind: 'wep', name: 'wep.txt', text: shopText('wep', index).text })),
].filter(({ text }) => text.every((byte) => byte < 128 && byte !== 0x1a));

test('lineRoles and lineHovers are what the language server shows', async () => {
  assert.ok(cases.length >= 6, `${cases.length} texts`);
  const session = serverSession(join(programs, 'editors/gamedata-ls/gamedata-ls'));
  await session.request('initialize', { processId: null, rootUri: null, capabilities: {} });
  session.notify('initialized', {});
  let compared = 0;
  for (const [at, { kind, name, text }] of cases.entries()) {
    const uri = `file:///game${at}/${name}`;
    const string = Buffer.from(text).toString('latin1');
    // The reader's lines are the editor's for a text of one kind of line end.
    const sameLines = !/\r(?!\n)/.test(string) || !string.includes('\n');
    session.notify('textDocument/didOpen', { textDocument: { uri, languageId: 'plaintext', version: 1, text: string } });
    const labels = gamedata.lineRoles(kind, text);
    const hovers = gamedata.lineHovers(kind, text);
    const editorLines = string.split(/\r\n|\n|\r/).length;
    const hints = (await session.request('textDocument/inlayHint', {
      textDocument: { uri }, range: { start: { line: 0, character: 0 }, end: { line: editorLines, character: 0 } },
    })).result;
    const shown = new Map(hints.map((hint) => [hint.position.line, hint.label]));
    if (!sameLines) continue;
    ++compared;
    labels.forEach((label, line) => {
      assert.equal(shown.get(line) ?? '', label, `${name} ${at}, line ${line + 1}: label`);
    });
    assert.equal(shown.size, labels.filter((label) => label !== '').length, `${name} ${at}: hints`);
    for (let line = 0; line < hovers.length; ++line) {
      const hover = (await session.request('textDocument/hover', {
        textDocument: { uri }, position: { line, character: 0 },
      })).result;
      assert.equal(hover?.contents.value ?? '', hovers[line], `${name} ${at}, line ${line + 1}: hover`);
    }
  }
  await session.end();
  assert.ok(compared >= 6, `${compared} texts compared line by line`);
});
