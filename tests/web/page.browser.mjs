// The page in a real browser: Debian's chromium, headless, driven by playwright-core, the page
// opened from its folder as a file, as a user opens it by double-click. What it builds is
// compared with the programs' own output, run in fresh temporary directories.
//
//   node page.browser.mjs SITE TOOLS NODE_MODULES SHOTS
//
// SITE: the built page's folder; TOOLS: the release build (npc/npcmake, shop/wepmake, ...);
// NODE_MODULES: where playwright-core is installed; SHOTS: the folder for the screenshots of
// each state, which is emptied first.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import {
  copyFileSync,
  mkdtempSync,
  mkdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
  existsSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { npcText } from './generated_texts.mjs';

const [site, tools, modules, shots] = process.argv.slice(2).map((p) => resolve(p));
const { chromium } = createRequire(join(modules, 'package.json'))('playwright-core');
const pageUrl = pathToFileURL(join(site, 'index.html')).href;
const siteUrl = pathToFileURL(site).href + '/';
const tool = (name) => join(tools, name.startsWith('npc') ? 'npc' : 'shop', name);

rmSync(shots, { recursive: true, force: true });
mkdirSync(shots, { recursive: true });
const temporaries = [];
function freshDir() {
  const dir = mkdtempSync(join(tmpdir(), 'gamedata-page-'));
  temporaries.push(dir);
  return dir;
}

// A program run in dir, in a session of its own with no terminal (npcmake's table then goes to
// standard error): { status, stdout, stderr } with stdout and stderr as bytes.
function run(dir, name, args = []) {
  const result = spawnSync(tool(name), args, { cwd: dir, detached: true });
  assert.equal(result.error, undefined, `${name} could not be started`);
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}
// npcmake's findings as JSON rows, and its run, on a text in a fresh directory.
function npcmake(text, { utf8 = false } = {}) {
  const dir = freshDir();
  writeFileSync(join(dir, 'npc.txt'), text);
  const flags = utf8 ? ['--utf8'] : [];
  const check = run(dir, 'npcmake', ['--check', '--diagnostics=json', ...flags]);
  const findings = check.stderr
    .toString('utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line));
  const real = run(dir, 'npcmake', flags);
  const file = join(dir, 'npc.dat');
  return {
    status: real.status,
    checkStatus: check.status,
    findings,
    npcDat: existsSync(file) ? readFileSync(file) : null,
  };
}

// npcmake's messages on standard error as it prints them, for a text in a fresh directory.
function npcmakeMessages(text) {
  const dir = freshDir();
  writeFileSync(join(dir, 'npc.txt'), text);
  return run(dir, 'npcmake', ['--check'])
    .stderr.toString('latin1')
    .split(/\r?\n/)
    .filter((line) => line.startsWith('npcmake: '));
}
// The findings the page lists, each as its first line reads.
const listed = () => page.locator('#findings-list > li > button.jump').allTextContents();

let browser;
let context;
let page;
const requests = [];
const problems = [];
let shot = 0;
async function screenshot(state) {
  await settle({ all: true });
  shot += 1;
  await page.screenshot({ path: join(shots, `${String(shot).padStart(2, '0')}-${state}.png`) });
}

async function freshPage({ width = 1400, height = 900, zoom = 1 } = {}) {
  if (context) await context.close();
  context = await browser.newContext({
    acceptDownloads: true,
    viewport: { width, height },
    deviceScaleFactor: zoom,
  });
  await context.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) =>
      console.error(`blocked: ${e.violatedDirective} ${e.blockedURI}`),
    );
  });
  page = await context.newPage();
  page.on('request', (request) => requests.push(request.url()));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(pageUrl);
  await page.waitForSelector('body.ready');
}

// Opens files { name, bytes } through the page's file input, as the Open button does, and
// waits for all that the page shows of them (with quick, for the findings alone).
async function open(...files) {
  const quick = files.at(-1) === 'quick' && files.pop();
  const before = await page.evaluate(() => window.gamedataPage.figures.opened ?? 0);
  await page.locator('#open').setInputFiles(
    files.map(({ name, bytes }) => ({
      name,
      mimeType: 'application/octet-stream',
      buffer: Buffer.from(bytes),
    })),
  );
  await page.waitForFunction(
    (before) => (window.gamedataPage.figures.opened ?? 0) > before,
    before,
    { polling: 'raf' },
  );
  await settle({ all: !quick });
}
// Waits for the run behind the last change to be shown; all: for the outline, the table, the
// cards and the texts kept in the browser as well.
async function settle({ all = false } = {}) {
  await page.waitForFunction((all) => !window.gamedataPage.busy({ all }), all, { polling: 'raf' });
}
const shown = () => page.evaluate(() => window.gamedataPage.shown());

async function downloadOf(button) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.locator(button).click(),
  ]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// The editor's lines as shown: the role label at each line's end.
async function roleLabelsShown() {
  return page.evaluate(() => {
    const root = document.getElementById('editor').shadowRoot;
    return [...root.querySelectorAll('.cm-line')].map((line) => ({
      text: [...line.childNodes]
        .filter((n) => !n.classList?.contains('cm-role'))
        .map((n) => n.textContent)
        .join(''),
      role: line.querySelector('.cm-role')?.textContent ?? '',
    }));
  });
}

// Types into the editor: selects line n (from 1) whole and types text in its place.
async function retypeLine(n, text) {
  await page.evaluate((n) => {
    const view = window.gamedataPage.view;
    const line = view.state.doc.line(n);
    view.focus();
    view.dispatch({ selection: { anchor: line.from, head: line.to } });
  }, n);
  await page.keyboard.type(text);
  await settle();
}

before(async () => {
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
  await freshPage();
});
after(async () => {
  await browser?.close();
  for (const dir of temporaries) rmSync(dir, { recursive: true, force: true });
});

const example = (name) => readFileSync(join(import.meta.dirname, '..', '..', 'examples', name));
const annaText = Buffer.from('#@Anna\r\n2\r\nHm?\r\n1\r\njob\r\n1\r\nI bake.\r\nEOF\r\n', 'latin1');

test('the page loads from a file with its editor and the tools', async () => {
  await screenshot('loaded');
  assert.equal(await page.title(), 'gamedata: NPC and shop texts');
  assert.ok(
    await page
      .locator('#editor')
      .evaluate((e) => e.shadowRoot.querySelector('.cm-content') !== null),
  );
});

test('the example npc.txt: its roles on their lines and no findings, like npcmake', async () => {
  await open({ name: 'npc.txt', bytes: example('npc.txt') });
  await screenshot('example-npc');
  const state = await shown();
  const tool = npcmake(example('npc.txt'));
  assert.deepEqual(state.findings, tool.findings);
  assert.equal(state.status, tool.status);
  const lines = await roleLabelsShown();
  const expected = [
    [1, 'Villagers of Emberford', ''],
    [6, '#@Old Marta', 'NPC'],
    [7, '2', 'Huh count'],
    [8, 'Eh? Speak up, dearie.', 'Huh 1'],
    [9, 'My ears are not what they were.', 'Huh 2'],
    [10, '3', 'keywords'],
    [11, 'name', 'keyword 1'],
    [12, '1', "lines of 'name'"],
    [13, 'Marta, keeper of the well for sixty winters.', "line 1 of 'name'"],
    [24, '-- the smith --', ''],
    [25, '#@Rowan Hale', 'NPC'],
  ];
  for (const [n, text, role] of expected) {
    assert.equal(lines[n - 1].text, text, `line ${n}`);
    assert.equal(lines[n - 1].role.replace(/^← /, ''), role, `role of line ${n}`);
  }
  // The role in words when the pointer rests on a line.
  const hovered = [];
  for (const n of [7, 12]) {
    const box = await page.evaluate((n) => {
      const view = window.gamedataPage.view;
      const rect = view.coordsAtPos(view.state.doc.line(n).from);
      return { x: rect.left + 3, y: (rect.top + rect.bottom) / 2 };
    }, n);
    await page.mouse.move(box.x, box.y);
    await page.locator('#editor .cm-role-hover').waitFor();
    hovered.push(await page.locator('#editor .cm-role-hover').textContent());
    await page.mouse.move(0, 0);
    await page.locator('#editor .cm-role-hover').waitFor({ state: 'detached' });
  }
  assert.deepEqual(hovered, [
    "Huh count of 'Old Marta': 2, so the next 2 lines are Huh lines",
    "Line count of 'name': 1, so the next line is its answer",
  ]);
  // The outline: each NPC with its keywords, jumping to its line.
  const outline = await page.locator('#outline-list > li > button').allTextContents();
  assert.deepEqual(outline, ['Old Marta', 'Rowan Hale', 'Silent Guard', 'Pell the Fisher']);
  await page.locator('#outline-list > li > button', { hasText: 'Rowan Hale' }).click();
  assert.equal(
    await page.evaluate(
      () =>
        window.gamedataPage.view.state.doc.lineAt(
          window.gamedataPage.view.state.selection.main.head,
        ).number,
    ),
    25,
  );
  // The table as npcmake prints it.
  await page.locator('#table-tab').click();
  const dir = freshDir();
  writeFileSync(join(dir, 'npc.txt'), example('npc.txt'));
  const table = run(dir, 'npcmake').stderr.toString('latin1').replace(/\r\n/g, '\n').trimEnd();
  assert.equal((await page.locator('#npc-table').textContent()).trimEnd(), table);
  await screenshot('example-table');
  await page.locator('#cards-tab').click();
  await screenshot('example-cards');
  assert.deepEqual(await page.locator('.card h3').allTextContents(), [
    '1. Old Marta',
    '2. Rowan Hale',
    '3. Silent Guard',
    '4. Pell the Fisher',
  ]);
  await page.locator('#findings-tab').click();
});

test('a count too high: the error on its line, the cause on the count, fixed by typing', async () => {
  await open({ name: 'npc.txt', bytes: annaText });
  const tool = npcmake(annaText);
  let state = await shown();
  assert.deepEqual(state.findings, tool.findings);
  assert.equal(state.status, 201);
  assert.equal(state.findings[0].line, 5);
  assert.equal(await page.locator('#download-data').isDisabled(), true);
  assert.match(
    await page.locator('#run-status').textContent(),
    /exit status 201: Runtime error 201 at/,
  );
  // The error underlined on line 5, its cause marked on line 2.
  const marked = await page.evaluate(() => {
    const root = document.getElementById('editor').shadowRoot;
    const lineOf = (el) =>
      [...root.querySelectorAll('.cm-line')].indexOf(el.closest('.cm-line')) + 1;
    return {
      errors: [...root.querySelectorAll('.cm-lintRange-error')].map(lineOf),
      causes: [...root.querySelectorAll('.cm-lintRange-info')].map(lineOf),
    };
  });
  assert.deepEqual(marked, { errors: [5], causes: [2] });
  assert.match(
    await page.locator('#findings-list li').first().textContent(),
    /npcmake: npc\.txt:5: keyword count 11 is outside 0\.\.5/,
  );
  assert.deepEqual(await listed(), npcmakeMessages(annaText));
  // The fixes listed are the language server's, as the module gives them.
  const serverFixes = await page.evaluate(
    async (bytes) =>
      (await window.gamedataReady).quickFixes('npc', new Uint8Array(bytes)).map((f) => f.title),
    [...annaText],
  );
  assert.deepEqual(serverFixes, ['Set the Huh count to 1, so the block ends right before line 8']);
  assert.deepEqual(await page.locator('#findings-list button.fix').allTextContents(), serverFixes);
  await screenshot('count-too-high');
  await retypeLine(2, '1');
  state = await shown();
  assert.deepEqual(state.findings, []);
  assert.equal(state.status, 0);
  assert.equal(await page.locator('#download-data').isDisabled(), false);
  await screenshot('count-fixed');
  // Undone, the finding is back; the quick fix sets the count the finding names.
  await page.keyboard.press('Control+z');
  await settle();
  assert.equal((await shown()).findings.length, 1);
  await page
    .locator('button.fix', {
      hasText: 'Set the Huh count to 1, so the block ends right before line 8',
    })
    .click();
  await settle();
  assert.deepEqual((await shown()).findings, []);
  assert.equal(await page.evaluate(() => window.gamedataPage.view.state.doc.line(2).text), '1');
  await screenshot('count-quick-fixed');
});

test('a count too low: the keyword count fixed by the quick fix', async () => {
  const text = Buffer.from(
    '#@Bo\r\n0\r\n1\r\njob\r\n1\r\nI fish.\r\nnet\r\n1\r\nIt is torn.\r\nEOF\r\n',
    'latin1',
  );
  await open({ name: 'npc.txt', bytes: text });
  const tool = npcmake(text);
  assert.deepEqual((await shown()).findings, tool.findings);
  assert.ok(
    tool.findings.some((f) => (f.related ?? []).some((r) => r.line === 3)),
    'npcmake names the keyword count',
  );
  // In the tool's own words.
  assert.deepEqual(await listed(), npcmakeMessages(text));
  await screenshot('count-too-low');
  await page.locator('button.fix', { hasText: 'Set the keyword count to 2' }).click();
  await settle();
  const fixed = await page.evaluate(() => window.gamedataPage.view.state.sliceDoc());
  assert.deepEqual((await shown()).findings, npcmake(Buffer.from(fixed, 'latin1')).findings);
  assert.equal(fixed.split('\r\n')[2], '2');
});

test('the fix of a cut name or keyword keeps what the record stores; a cut line has none', async () => {
  const long = (n) => 'abcdefghijklmnopqrstuvwxyz0123456789'.repeat(3).slice(0, n);
  // The language server's fixes: a name or a keyword is cut, a Huh or answer line is not.
  const cases = [
    ['name', 1, `#@${long(15)}`, `#@${long(17)}`, 'Cut the name to its 15 characters'],
    ['Huh line', 3, long(60), long(61), null],
    ['keyword', 5, long(15), long(20), 'Cut the keyword to its 15 characters'],
    ['answer line', 7, long(75), long(80), null],
  ];
  for (const [what, line, kept, written, title] of cases) {
    const lines = ['#@Cora', '1', 'Eh?', '1', 'job', '1', 'I mend nets.', 'EOF', ''];
    lines[line - 1] = written;
    const text = Buffer.from(lines.join('\r\n'), 'latin1');
    await open({ name: 'npc.txt', bytes: text });
    const tool = npcmake(text);
    assert.deepEqual((await shown()).findings, tool.findings, what);
    assert.ok(
      tool.findings.some((f) => f.line === line && f.code.startsWith('cut-')),
      what,
    );
    const offered = await page.locator('#findings-list button.fix').allTextContents();
    assert.deepEqual(offered, title ? [title] : [], what);
    if (!title) continue;
    await page.locator('button.fix', { hasText: title }).click();
    await settle();
    const after = await page.evaluate((n) => window.gamedataPage.view.state.doc.line(n).text, line);
    assert.equal(after, kept, what);
    const cuts = (await shown()).findings.filter((f) => f.code.startsWith('cut-'));
    assert.deepEqual(cuts, [], what);
  }
});

test("npc.dat built in the page is npcmake's, byte for byte, over 100 texts", async () => {
  let built = 0;
  let refused = 0;
  for (let index = 0; index < 100; ++index) {
    const { text, utf8 } = npcText(index);
    // A text opens as code page 437; a UTF-8 one is then read as UTF-8, as a user picks it.
    await open({ name: 'npc.txt', bytes: text }, 'quick');
    if (utf8) {
      await page.locator('input[value=utf8]').check();
      await settle();
    } else if (await page.locator('input[value=utf8]').isChecked()) {
      assert.fail('the page reads a text as UTF-8 unasked');
    }
    const tool = npcmake(text, { utf8 });
    const state = await shown();
    assert.deepEqual(state.findings, tool.findings, `findings of text ${index}`);
    assert.equal(state.status, tool.checkStatus, `exit status of text ${index}`);
    const enabled = !(await page.locator('#download-data').isDisabled());
    // npcmake leaves no npc.dat where the page refuses to build one.
    if (enabled) {
      assert.equal(tool.status, 0, `text ${index}: the page builds what npcmake refuses`);
      const download = await downloadOf('#download-data');
      assert.equal(download.name, 'npc.dat');
      assert.ok(
        tool.npcDat && Buffer.compare(download.bytes, tool.npcDat) === 0,
        `npc.dat of text ${index}`,
      );
      ++built;
    } else {
      assert.ok(
        tool.status !== 0 || tool.npcDat === null,
        `text ${index}: npcmake builds what the page refuses`,
      );
      ++refused;
    }
    if (utf8) await page.locator('input[value=cp437]').check();
  }
  assert.ok(built >= 30 && refused >= 10, `built ${built}, refused ${refused}`);
});

test('a data file opens as its dump: npc.dat as npcdump writes it', async () => {
  const made = npcmake(example('npc.txt'));
  const dir = freshDir();
  writeFileSync(join(dir, 'npc.dat'), made.npcDat);
  const dump = run(dir, 'npcdump', ['npc.dat']);
  assert.equal(dump.status, 0);
  await context.close();
  context = null;
  await freshPage();
  await open({ name: 'npc.dat', bytes: made.npcDat });
  await screenshot('npc-dat-dump');
  const text = await downloadOf('#download-text');
  assert.equal(text.name, 'npc.txt');
  assert.equal(Buffer.compare(text.bytes, dump.stdout), 0);
  // And built again from the dump, the same records.
  const rebuilt = await downloadOf('#download-data');
  assert.equal(Buffer.compare(rebuilt.bytes, made.npcDat), 0);
});

test("a shop update is wepmake's, byte for byte, and the shop file opens as wepdump writes it", async () => {
  const dir = freshDir();
  copyFileSync(join(tools, 'shop', 'wepshop.dat'), join(dir, 'wepshop.dat'));
  const blank = readFileSync(join(dir, 'wepshop.dat'));
  writeFileSync(join(dir, 'wep.txt'), example('wep.txt'));
  const update = run(dir, 'wepmake', ['--data', 'wepshop.dat']);
  assert.equal(update.status, 0);
  const updated = readFileSync(join(dir, 'wepshop.dat'));
  await open({ name: 'wepshop.dat', bytes: blank }, { name: 'wep.txt', bytes: example('wep.txt') });
  assert.equal((await shown()).kind, 'wep');
  await screenshot('shop-update');
  const download = await downloadOf('#download-data');
  assert.equal(download.name, 'wepshop.dat');
  assert.equal(Buffer.compare(download.bytes, updated), 0);
  const dump = run(dir, 'wepdump', ['wepshop.dat']);
  assert.equal(dump.status, 0);
  await open({ name: 'wepshop.dat', bytes: updated });
  const text = await downloadOf('#download-text');
  assert.equal(text.name, 'wep.txt');
  assert.equal(Buffer.compare(text.bytes, dump.stdout), 0);
  await screenshot('shop-dump');
});

test('a shop text with no data file: its findings, and no download of the data file', async () => {
  await page.locator('#doc-arm').click();
  await open({ name: 'arm.txt', bytes: example('arm.txt') });
  assert.equal((await shown()).kind, 'arm');
  assert.equal(await page.locator('#download-data').isDisabled(), true);
  assert.equal(
    await page.locator('#run-status').textContent(),
    'armmake: open armshop.dat to update it',
  );
});

// The findings of a real run as JSON rows (the table, on standard error too, left out).
const jsonRows = (stderr) =>
  stderr
    .toString('utf8')
    .split('\n')
    .filter((line) => line.startsWith('{'))
    .map((line) => JSON.parse(line));

test("the programs' refusals: no NPC over an npc.dat with NPCs, a shop file of another size", async () => {
  const made = npcmake(example('npc.txt'));
  const empty = Buffer.from('just a comment\r\nEOF\r\n', 'latin1');
  const cases = [
    {
      kind: 'npc',
      data: ['npc.dat', made.npcDat],
      text: ['npc.txt', empty],
      program: 'npcmake',
      args: ['--diagnostics=json'],
    },
    {
      kind: 'wep',
      data: ['wepshop.dat', made.npcDat.subarray(0, 2186)],
      text: ['wep.txt', example('wep.txt')],
      program: 'wepmake',
      args: ['--data', 'wepshop.dat', '--diagnostics=json'],
    },
  ];
  for (const { kind, data, text, program, args } of cases) {
    const dir = freshDir();
    writeFileSync(join(dir, data[0]), data[1]);
    writeFileSync(join(dir, text[0]), text[1]);
    const real = run(dir, program, args);
    assert.notEqual(real.status, 0, `${program} refuses`);
    assert.equal(
      Buffer.compare(readFileSync(join(dir, data[0])), data[1]),
      0,
      `${program} leaves ${data[0]} as it was`,
    );
    await open({ name: data[0], bytes: data[1] }, { name: text[0], bytes: text[1] });
    const state = await shown();
    assert.equal(state.kind, kind);
    assert.equal(
      state.status,
      real.status,
      `${program}'s status in the page, ${data[1].length} bytes of ${data[0]}`,
    );
    assert.deepEqual(state.findings, jsonRows(real.stderr));
    assert.equal(await page.locator('#download-data').isDisabled(), true);
    assert.match(
      await page.locator('#run-status').textContent(),
      new RegExp(`^${program}: exit status ${real.status}`),
    );
  }
  await screenshot('refused');
});

test('files dropped on the page open as the Open button opens them', async () => {
  await freshPage();
  await page.evaluate(
    async ({ name, bytes }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name));
      transfer.items.add(new File(['# notes'], 'notes.md'));
      const target = document.querySelector('main');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(
          new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }),
        );
      }
    },
    { name: 'Npc.Txt', bytes: [...example('npc.txt')] },
  );
  await page.waitForFunction(() => window.gamedataPage.figures.opened === 1);
  await settle({ all: true });
  const state = await shown();
  assert.deepEqual(
    [state.kind, state.textName, state.lines],
    ['npc', 'Npc.Txt', example('npc.txt').toString('latin1').split('\r\n').length],
  );
  assert.equal(await page.evaluate(() => document.body.classList.contains('dropping')), false);
  assert.equal(
    await page.locator('#status').textContent(),
    "Opened Npc.Txt. Not a file of the game's texts or data: notes.md.",
  );
});

test('a DOS copy: NPC.TXT and NPC.DAT keep their upper-case names', async () => {
  const made = npcmake(example('npc.txt'));
  await open(
    { name: 'NPC.DAT', bytes: made.npcDat },
    { name: 'NPC.TXT', bytes: example('npc.txt') },
  );
  const state = await shown();
  assert.deepEqual([state.kind, state.textName, state.dataName], ['npc', 'NPC.TXT', 'NPC.DAT']);
  assert.equal(await page.locator('#doc-npc').textContent(), 'NPC.TXT');
  await screenshot('dos-names');
  const data = await downloadOf('#download-data');
  assert.equal(data.name, 'NPC.DAT');
  assert.equal(Buffer.compare(data.bytes, made.npcDat), 0);
  const text = await downloadOf('#download-text');
  assert.equal(text.name, 'NPC.TXT');
  assert.equal(Buffer.compare(text.bytes, example('npc.txt')), 0);
  // Only the upper-case text beside it: the data file in the same spelling.
  await freshPage();
  await open({ name: 'WEP.TXT', bytes: example('wep.txt') });
  assert.deepEqual(
    await page.evaluate(() => [
      window.gamedataPage.shown().textName,
      window.gamedataPage.shown().dataName,
    ]),
    ['WEP.TXT', 'WEPSHOP.DAT'],
  );
});

test('code page 437 texts with bytes above 127 are saved back unchanged, whatever their line ends', async () => {
  const texts = [
    [
      'CR LF',
      Buffer.from([
        ...Buffer.from('#@'),
        0x8e,
        0x94,
        0x81,
        13,
        10,
        0x31,
        13,
        10,
        0xe1,
        0xfe,
        0xff,
        0xb0,
        13,
        10,
        ...Buffer.from('0\r\nEOF\r\n'),
      ]),
    ],
    [
      'CR',
      Buffer.from([
        ...Buffer.from('#@'),
        0x99,
        0x9a,
        13,
        ...Buffer.from('0\r0\r'),
        ...Buffer.from('EOF\r'),
      ]),
    ],
    ['LF', Buffer.from([...Buffer.from('#@'), 0xa4, 0xa5, 10, ...Buffer.from('0\n0\nEOF\n')])],
    [
      'mixed, a tab, a Ctrl-Z and bytes behind it',
      Buffer.from([
        ...Buffer.from('#@'),
        0x80,
        9,
        13,
        10,
        0x30,
        10,
        0x30,
        13,
        0x31,
        13,
        10,
        0x1a,
        0xc4,
        0xdb,
      ]),
    ],
    ['no line end', Buffer.from([0x23, 0x40, 0xe0, 0xe1])],
  ];
  for (const [what, bytes] of texts) {
    await open({ name: 'npc.txt', bytes });
    assert.deepEqual(
      (await shown()).findings,
      npcmake(bytes).findings,
      `findings of the ${what} text`,
    );
    // A line typed and taken away again changes nothing.
    await page.evaluate(() => window.gamedataPage.view.focus());
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('x');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await settle();
    const saved = await downloadOf('#download-text');
    assert.equal(Buffer.compare(saved.bytes, bytes), 0, `the ${what} text`);
  }
  await open({ name: 'npc.txt', bytes: texts[0][1] });
  await screenshot('code-page-437');
  // A line typed in a CR text ends with CR.
  await page.evaluate(() => window.gamedataPage.view.focus());
  await page.keyboard.press('Control+End');
  await page.keyboard.type('x');
  await page.keyboard.press('Enter');
  const saved = await downloadOf('#download-text');
  assert.equal(Buffer.compare(saved.bytes, Buffer.concat([texts[0][1], Buffer.from('x\r\n')])), 0);
});

test('a UTF-8 text read as UTF-8 compiles as npcmake --utf8 does', async () => {
  const text = Buffer.from(
    "#@Zoë Ünterberg\r\n1\r\nWas sagst du, Käpt'n?\r\n1\r\nGrüß\r\n1\r\nGrüß Gott, Fremder, ½ Pfund Brot kostet 3 Münzen.\r\nEOF\r\n",
    'utf8',
  );
  await open({ name: 'npc.txt', bytes: text });
  await page.locator('input[value=utf8]').check();
  await settle();
  const tool = npcmake(text, { utf8: true });
  assert.deepEqual((await shown()).findings, tool.findings);
  const data = await downloadOf('#download-data');
  assert.equal(Buffer.compare(data.bytes, tool.npcDat), 0);
  await page.locator('#cards-tab').click();
  assert.equal(await page.locator('.card h3').first().textContent(), '1. Zoë Ünterberg');
  await screenshot('utf8-card');
  const saved = await downloadOf('#download-text');
  assert.equal(Buffer.compare(saved.bytes, text), 0);
  await page.locator('#findings-tab').click();
  await page.locator('input[value=cp437]').check();
  await settle();
});

test('the fix of a keyword cut in a UTF-8 text keeps its first 15 characters, from the keyboard', async () => {
  const text = Buffer.from('#@Zoë\r\n0\r\n1\r\nbrüadandbuttérxy\r\n1\r\nGrüß Gott.\r\nEOF\r\n', 'utf8');
  await open({ name: 'npc.txt', bytes: text });
  await page.locator('input[value=utf8]').check();
  await settle();
  const tool = npcmake(text, { utf8: true });
  assert.deepEqual((await shown()).findings, tool.findings);
  assert.deepEqual(tool.findings.map((f) => [f.line, f.code]), [[4, 'cut-text']]);
  const fix = page.locator('#findings-list button.fix');
  assert.deepEqual(await fix.allTextContents(), ['Cut the keyword to its 15 characters']);
  await screenshot('utf8-keyword-cut');
  await fix.focus();
  await page.keyboard.press('Enter');
  await settle();
  const line = await page.evaluate(() => window.gamedataPage.view.state.doc.line(4).text);
  assert.equal(line, 'brüadandbuttérx');
  assert.deepEqual((await shown()).findings, []);
  await screenshot('utf8-keyword-fixed');
  await page.locator('input[value=cp437]').check();
  await settle();
});

test('the texts are kept in the browser, and closing with unsaved changes asks first', async () => {
  await open({ name: 'npc.txt', bytes: annaText });
  await retypeLine(2, '1');
  await page.reload();
  await page.waitForSelector('body.ready');
  await settle();
  const kept = await page.evaluate(() => window.gamedataPage.view.state.sliceDoc());
  assert.equal(kept, annaText.toString('latin1').replace('\r\n2\r\n', '\r\n1\r\n'));
  // The shop file opened is kept too: after a reload the update is wepmake's as before.
  const dir = freshDir();
  copyFileSync(join(tools, 'shop', 'wepshop.dat'), join(dir, 'wepshop.dat'));
  const blank = readFileSync(join(dir, 'wepshop.dat'));
  writeFileSync(join(dir, 'wep.txt'), example('wep.txt'));
  assert.equal(run(dir, 'wepmake', ['--data', 'wepshop.dat']).status, 0);
  await open({ name: 'wepshop.dat', bytes: blank }, { name: 'wep.txt', bytes: example('wep.txt') });
  await page.reload();
  await page.waitForSelector('body.ready');
  await settle({ all: true });
  assert.equal((await shown()).kind, 'wep');
  const update = await downloadOf('#download-data');
  assert.equal(Buffer.compare(update.bytes, readFileSync(join(dir, 'wepshop.dat'))), 0);
  let asked = false;
  page.on('dialog', async (dialog) => {
    asked = dialog.type() === 'beforeunload';
    await dialog.accept();
  });
  await page.evaluate(() => window.gamedataPage.view.focus());
  await page.close({ runBeforeUnload: true });
  await new Promise((done) => setTimeout(done, 500));
  assert.equal(asked, true);
  await freshPage();
  await open({ name: 'npc.txt', bytes: annaText });
  await downloadOf('#download-text');
  let askedAfterSave = false;
  page.on('dialog', async (dialog) => {
    askedAfterSave = true;
    await dialog.accept();
  });
  await page.close({ runBeforeUnload: true });
  await new Promise((done) => setTimeout(done, 500));
  assert.equal(askedAfterSave, false);
});

test('the keyboard alone: open, the outline, the findings and their fix', async () => {
  await freshPage();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Skip to the editor');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'open-button');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.gamedataPage.view.hasFocus), true);
  await open({ name: 'npc.txt', bytes: annaText });
  await page.locator('#findings-list button.fix').first().focus();
  await page.keyboard.press('Enter');
  await settle();
  assert.deepEqual((await shown()).findings, []);
  await open({ name: 'npc.txt', bytes: example('npc.txt') });
  // The outline is one stop of the Tab key, walked with the arrow keys.
  await page.locator('#outline-list button').first().focus();
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Old Marta');
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Pell the Fisher');
  await page.keyboard.press('Enter');
  const at = await page.evaluate(() => {
    const view = window.gamedataPage.view;
    return {
      line: view.state.doc.lineAt(view.state.selection.main.head).text,
      focused: view.hasFocus,
    };
  });
  assert.deepEqual(at, { line: '#@Pell the Fisher', focused: true });
  await screenshot('keyboard');
});

test('at 200 % zoom the page fits its window', async () => {
  // A window of 1400 by 900 pixels at 200 %: 700 by 450 of the page's own pixels.
  await freshPage({ width: 700, height: 450, zoom: 2 });
  await open({ name: 'npc.txt', bytes: annaText });
  await screenshot('zoom-200');
  const fits = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
  assert.equal(fits, true);
});

test("no request beyond the page's own files, and nothing blocked", () => {
  const own = new Set(['index.html', 'page.css', 'page.js', 'gamedata.js'].map((f) => siteUrl + f));
  const others = requests.filter(
    (url) => !own.has(url) && !url.startsWith('blob:') && !url.startsWith('data:'),
  );
  assert.deepEqual(others, []);
  assert.ok(requests.includes(siteUrl + 'gamedata.js'));
  assert.deepEqual(problems, []);
});
