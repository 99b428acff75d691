// The web module against the programs: the same texts and data files given to gamedata.mjs and
// to npcmake, wepmake, armmake and the dumpers, each program run in a fresh directory of its own,
// must give the same bytes, the same findings (the rows of --diagnostics=json), the same status
// and the same standard output. Also the classic script (gamedata.js) in a context of its own,
// the roles of the lines, and the refusals of values of the wrong type.
//
//   GAMEDATA_WEB_SITE=build/web/site GAMEDATA_PROGRAMS=build/release node --test tests/web/

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';

import { dataFile, npcText, shopText } from './generated_texts.mjs';

const site = resolve(process.env.GAMEDATA_WEB_SITE ?? 'build/web/site');
const programs = resolve(process.env.GAMEDATA_PROGRAMS ?? 'build/release');
const gamedata = await import(pathToFileURL(join(site, 'gamedata.mjs')).href);

const programOf = {
  npcmake: 'npc/npcmake', npcdump: 'npc/npcdump', wepmake: 'shop/wepmake',
  armmake: 'shop/armmake', wepdump: 'shop/wepdump', armdump: 'shop/armdump',
};
const shops = {
  wep: { updater: 'wepmake', dumper: 'wepdump', text: 'wep.txt', data: 'wepshop.dat', size: 6916 },
  arm: { updater: 'armmake', dumper: 'armdump', text: 'arm.txt', data: 'armshop.dat', size: 6889 },
};

// Runs program in a fresh directory holding files (name: bytes); gives its status, its
// standard output and error, and the files the directory holds after it.
function runInFreshDirectory(program, args, files) {
  const directory = mkdtempSync(join(tmpdir(), 'gamedata-web-'));
  try {
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(directory, name), bytes);
    const run = spawnSync(join(programs, programOf[program]), args,
                          { cwd: directory, input: '', maxBuffer: 1 << 26 });
    const left = {};
    for (const name of readdirSync(directory)) left[name] = readFileSync(join(directory, name));
    return { status: run.status, stdout: run.stdout, stderr: run.stderr, files: left };
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

const lines = (bytes) => {
  const all = bytes.toString('utf8').split('\n').map((line) => line.replace(/\r$/, ''));
  if (all.at(-1) === '') all.pop();
  return all;
};
const jsonRows = (bytes) => lines(bytes).filter((line) => line.startsWith('{')).map((line) => JSON.parse(line));
const otherRows = (bytes) => lines(bytes).filter((line) => !line.startsWith('{'));

// Code page 437 above 127, to read the table npcmake shows of a code page 437 text.
const codePage437 =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const fromCodePage437 = (bytes) =>
  Array.from(bytes, (byte) => (byte < 128 ? String.fromCharCode(byte) : codePage437[byte - 128])).join('');
const tableOf = (stderr, utf8) =>
  (utf8 ? lines(stderr) : fromCodePage437(stderr).split('\n').map((line) => line.replace(/\r$/, ''))
    .filter((line, at, all) => at < all.length - 1 || line !== ''))
    .filter((line) => !line.startsWith('{'));

const equalBytes = (actual, expected, what) =>
  assert.ok(Buffer.from(actual).equals(Buffer.from(expected)), `${what}: the bytes differ`);

// The npc.dat of an earlier text, for the texts that meet one already in place.
const oldNpcDatOf = (index) =>
  index % 7 === 3 ? gamedata.compileNpc(npcText(index + 1000).text, {}).npcDat : null;

const npcCount = 100;
const compiled = [];

test(`compileNpc gives npcmake's npc.dat, findings, status, output and table (${npcCount} texts)`, () => {
  let written = 0;
  for (let index = 0; index < npcCount; ++index) {
    const { text, utf8 } = npcText(index);
    const old = oldNpcDatOf(index);
    const what = `text ${index}${utf8 ? ' (UTF-8)' : ''}${old ? ' over an npc.dat' : ''}`;
    const result = gamedata.compileNpc(text, { utf8, oldNpcDat: old });
    const files = old ? { 'npc.txt': text, 'npc.dat': old } : { 'npc.txt': text };
    const flags = utf8 ? ['--utf8'] : [];

    const real = runInFreshDirectory('npcmake', [...flags, '--diagnostics=json'], files);
    assert.equal(result.status, real.status, `${what}: status`);
    assert.equal(result.stdout, real.stdout.toString('utf8'), `${what}: standard output`);
    assert.deepEqual(result.findings, jsonRows(real.stderr), `${what}: findings of the run`);
    assert.deepEqual(result.table, tableOf(real.stderr, utf8), `${what}: table`);
    if (result.npcDat === null) {
      // The file as it was: the old one, or none.
      if (old) equalBytes(real.files['npc.dat'], old, `${what}: npc.dat kept`);
      else assert.equal(real.files['npc.dat'], undefined, `${what}: no npc.dat`);
      assert.notEqual(result.status, 0, `${what}: a run that ends well leaves its npc.dat`);
    } else {
      equalBytes(result.npcDat, real.files['npc.dat'], `${what}: npc.dat`);
      compiled.push({ index, npcDat: result.npcDat });
      ++written;
    }
    assert.deepEqual(Object.keys(real.files).sort(), Object.keys(files).concat(
      result.npcDat && !old ? ['npc.dat'] : []).sort(), `${what}: the files left`);

    const check = runInFreshDirectory('npcmake', [...flags, '--check', '--diagnostics=json'], files);
    assert.equal(result.status, check.status, `${what}: status of --check`);
    assert.deepEqual(result.findings, jsonRows(check.stderr), `${what}: findings of --check`);
  }
  // The texts reach both ends: runs that write npc.dat, and runs that stop.
  assert.ok(written >= 30 && written <= npcCount - 20, `${written} of ${npcCount} texts compiled`);
});

test('dumpNpc gives npcdump\'s text, problems and status', () => {
  const files = compiled.map(({ npcDat }) => npcDat);
  // Files the dumper cannot take whole: a size that is no whole number of records, a string
  // length beyond its field, counts beyond their limits, an empty file.
  for (let index = 0; index < 6; ++index) {
    const records = dataFile(index, 2186, 1 + (index % 3), index % 2 === 0);
    files.push(index === 5 ? records.subarray(0, 2186 + 100) : records);
  }
  files.push(new Uint8Array(0));
  assert.ok(files.length >= 40);
  files.forEach((npcDat, at) => {
    for (const utf8 of [false, true]) {
      const what = `npc.dat ${at}${utf8 ? ' (UTF-8)' : ''}`;
      const result = gamedata.dumpNpc(npcDat, { utf8 });
      const real = runInFreshDirectory('npcdump', [...(utf8 ? ['--utf8'] : []), 'npc.dat'],
                                       { 'npc.dat': npcDat });
      assert.equal(result.status, real.status, `${what}: status`);
      equalBytes(result.text, real.stdout, `${what}: text`);
      assert.deepEqual(result.problems, lines(real.stderr), `${what}: problems`);
    }
  });
});

for (const [kind, shop] of Object.entries(shops)) {
  test(`updateShop("${kind}") gives ${shop.updater}'s data file, findings and status; dumpShop gives ${shop.dumper}'s text`, () => {
    for (let index = 0; index < 20; ++index) {
      const { text, utf8 } = shopText(kind, index);
      // Blank, noise, a size of another file, none.
      const data = index % 10 === 9 ? null
        : index % 10 === 8 ? dataFile(index, shop.size, 1, false).subarray(0, 2186)
        : dataFile(index, shop.size, 3, index % 3 === 1);
      const what = `${kind} text ${index}${utf8 ? ' (UTF-8)' : ''}`;
      const result = gamedata.updateShop(kind, text, data, { utf8 });
      const files = data ? { [shop.text]: text, [shop.data]: data } : { [shop.text]: text };
      const real = runInFreshDirectory(shop.updater, [...(utf8 ? ['--utf8'] : []), '--diagnostics=json',
                                                     '--data', shop.data], files);
      assert.equal(result.status, real.status, `${what}: status`);
      assert.equal(result.stdout, real.stdout.toString('utf8'), `${what}: standard output`);
      assert.deepEqual(result.findings, jsonRows(real.stderr), `${what}: findings`);
      assert.deepEqual(otherRows(real.stderr), [], `${what}: nothing else on standard error`);
      if (result.data === null) {
        if (data) equalBytes(real.files[shop.data], data, `${what}: the data file kept`);
        else assert.equal(real.files[shop.data], undefined, `${what}: no data file`);
        assert.notEqual(result.status, 0, `${what}: a run that ends well leaves its data file`);
        continue;
      }
      equalBytes(result.data, real.files[shop.data], `${what}: the data file`);
      for (const record of [0, 2, 3]) {
        const dump = gamedata.dumpShop(kind, result.data, record, { utf8 });
        const realDump = runInFreshDirectory(
          shop.dumper, [...(utf8 ? ['--utf8'] : []), '--record', String(record), shop.data],
          { [shop.data]: result.data });
        assert.equal(dump.status, realDump.status, `${what}: status of the dump of record ${record}`);
        equalBytes(dump.text, realDump.stdout, `${what}: the dump of record ${record}`);
        assert.deepEqual(dump.problems, lines(realDump.stderr), `${what}: problems of record ${record}`);
      }
    }
  });
}

test('dumpShop of data files the dumpers cannot take whole gives their problems', () => {
  for (const [kind, shop] of Object.entries(shops)) {
    const cases = [dataFile(1, shop.size, 3, true), dataFile(2, shop.size, 1, true).subarray(0, shop.size - 1),
                   new Uint8Array(shop.size + 5), new Uint8Array(0)];
    cases.forEach((data, at) => {
      const dump = gamedata.dumpShop(kind, data, 0, {});
      const real = runInFreshDirectory(shop.dumper, [shop.data], { [shop.data]: data });
      assert.equal(dump.status, real.status, `${kind} case ${at}: status`);
      equalBytes(dump.text, real.stdout, `${kind} case ${at}: text`);
      assert.deepEqual(dump.problems, lines(real.stderr), `${kind} case ${at}: problems`);
    });
  }
});

test('an empty text over an npc.dat with records is refused, and written with nothing in place', () => {
  const old = gamedata.compileNpc(readFileSync(new URL('../../examples/npc.txt', import.meta.url)), {}).npcDat;
  assert.ok(old.length > 0);
  const refused = gamedata.compileNpc(new Uint8Array(0), { oldNpcDat: old });
  assert.equal(refused.status, 65);
  assert.equal(refused.npcDat, null);
  assert.equal(refused.findings.at(-1).code, 'empty-text-refused');
  const fresh = gamedata.compileNpc(new Uint8Array(0), {});
  assert.equal(fresh.status, 0);
  assert.equal(fresh.npcDat.length, 0);
});

// The roles of the example texts' lines, as the language server labels them.
const roleCases = [
  { kind: 'npc', file: 'npc.txt', at: 5, roles: ['NPC', 'Huh count', 'Huh 1', 'Huh 2', 'keywords', 'keyword 1', "lines of 'name'"] },
  { kind: 'wep', file: 'wep.txt', at: 6, roles: ['heading 7', 'item 1 name', 'first number', 'second number', 'third number', 'separator', 'item 2 name'] },
  { kind: 'arm', file: 'arm.txt', at: 6, roles: ['heading 7', 'item 1 name', 'first number', 'second number', 'third number', 'separator', 'item 2 name'] },
];

test('lineRoles gives one role for each line, and follows an edit that adds a line', () => {
  for (const { kind, file, at, roles } of roleCases) {
    const text = readFileSync(new URL(`../../examples/${file}`, import.meta.url));
    const lineCount = lines(text).length;
    const labels = gamedata.lineRoles(kind, text);
    assert.equal(labels.length, lineCount, `${file}: one role a line`);
    assert.deepEqual(labels.slice(at, at + roles.length), roles, file);
    const hovers = gamedata.lineHovers(kind, text);
    assert.equal(hovers.length, lineCount, `${file}: one hover a line`);
    assert.ok(hovers.every((hover, line) => labels[line] === '' || hover !== ''), `${file}: hovers`);
    // A line put in front of the first block moves every role behind it one line down.
    const eol = text.indexOf(10) + 1;
    const edited = Buffer.concat([text.subarray(0, eol), Buffer.from('a comment\r\n'), text.subarray(eol)]);
    const moved = gamedata.lineRoles(kind, edited);
    assert.equal(moved.length, lineCount + 1, `${file}: the added line`);
    if (kind === 'npc') assert.deepEqual(moved.slice(at + 1, at + 1 + roles.length), roles);
  }
  assert.deepEqual(gamedata.lineRoles('npc', new Uint8Array(0)), []);
});

test('values of the wrong type are refused', () => {
  const text = new Uint8Array(Buffer.from('EOF\r\n'));
  const refusals = [
    [() => gamedata.compileNpc('#@Anna\r\n', {}), TypeError],
    [() => gamedata.compileNpc(text, { oldNpcDat: 'x' }), TypeError],
    [() => gamedata.updateShop('shield', text, new Uint8Array(0), {}), TypeError],
    [() => gamedata.updateShop('wep', null, new Uint8Array(0), {}), TypeError],
    [() => gamedata.dumpNpc([1, 2, 3], {}), TypeError],
    [() => gamedata.dumpShop('arm', new Uint8Array(0), -1, {}), RangeError],
    [() => gamedata.dumpShop('arm', new Uint8Array(0), 65536, {}), RangeError],
    [() => gamedata.dumpShop('arm', new Uint8Array(0), 1.5, {}), RangeError],
    [() => gamedata.lineRoles('txt', text), TypeError],
  ];
  for (const [call, kind] of refusals) assert.throws(call, kind);
  // Both ends of the record numbers are taken.
  for (const record of [0, 65535]) assert.equal(typeof gamedata.dumpShop('arm', new Uint8Array(0), record, {}).status, 'number');
});

test('the classic script defines gamedataReady alone and gives the same results', async () => {
  // A page's context: no require, no module, no process.
  const context = vm.createContext({ atob, TextDecoder, WebAssembly, console, URL });
  const before = new Set(Object.getOwnPropertyNames(context));
  vm.runInContext(readFileSync(join(site, 'gamedata.js'), 'utf8'), context);
  const added = Object.getOwnPropertyNames(context).filter((name) => !before.has(name));
  assert.deepEqual(added, ['gamedataReady']);
  const script = await context.gamedataReady;
  assert.deepEqual(Object.keys(script).sort(), ['compileNpc', 'dumpNpc', 'dumpShop', 'lineHovers', 'lineRoles', 'quickFixes', 'updateShop']);
  for (const index of [0, 4, 13]) {
    const { text, utf8 } = npcText(index);
    const fromScript = script.compileNpc(text, { utf8 });
    const fromModule = gamedata.compileNpc(text, { utf8 });
    assert.equal(JSON.stringify(fromScript), JSON.stringify(fromModule), `text ${index}`);
  }
  // A Huh count one too high, and a name too long: the same two fixes.
  const wrong = new Uint8Array(Buffer.from('#@Anna Bell of the Mill\n0\n0\n\n#@Bo\n2\nHm?\n0\nEOF\n', 'latin1'));
  const fixes = gamedata.quickFixes('npc', wrong);
  assert.equal(fixes.length, 2);
  assert.equal(JSON.stringify(script.quickFixes('npc', wrong)), JSON.stringify(fixes));
});

test('the module touches no file: a run in an empty directory leaves it empty', () => {
  const directory = mkdtempSync(join(tmpdir(), 'gamedata-web-'));
  const start = process.cwd();
  try {
    process.chdir(directory);
    gamedata.compileNpc(npcText(2).text, {});
    gamedata.updateShop('wep', shopText('wep', 0).text, null, {});
    gamedata.dumpNpc(new Uint8Array(2186), {});
    assert.deepEqual(readdirSync(directory), []);
  } finally {
    process.chdir(start);
    rmSync(directory, { recursive: true, force: true });
  }
  assert.ok(existsSync(join(site, 'gamedata.wasm')));
});
