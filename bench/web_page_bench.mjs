// The page's figures, measured in the page (not a test): how soon the findings are shown after
// a keystroke in a text of 1,000 NPCs (the median, from the key's event to the editor's marks
// being in the document, and to the frame that shows them), the first load to a usable editor,
// the time to open the text, and the sizes of the .wasm and of the page's folder.
//
//   node web_page_bench.mjs SITE NODE_MODULES [NPCS] [KEYSTROKES]
import { createRequire } from 'node:module';
import { readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [site, modules] = process.argv.slice(2, 4).map((p) => resolve(p));
const npcs = Number(process.argv[4] ?? 1000);
const keystrokes = Number(process.argv[5] ?? 60);
const { chromium } = createRequire(join(modules, 'package.json'))('playwright-core');

// An npc.txt of count NPCs, each with three Huh lines and five keywords of four lines, with
// CR LF line ends and "EOF" last.
function npcText(count) {
  const words = [
    'iron',
    'north',
    'river',
    'bread',
    'lantern',
    'harvest',
    'stone',
    'old',
    'road',
    'coin',
  ];
  const lineOf = (length, seed) => {
    let line = '';
    for (let i = 0; line.length < length; ++i)
      line += (line ? ' ' : '') + words[(seed * 7 + i * 3) % words.length];
    return line.slice(0, length);
  };
  const lines = [];
  for (let n = 0; n < count; ++n) {
    if (n % 10 === 0) lines.push(`-- NPCs from ${n + 1} --`);
    lines.push(`#@NPC ${n + 1}`, '3');
    for (let h = 0; h < 3; ++h) lines.push(lineOf(40 + h * 5, n + h));
    lines.push('5');
    for (let k = 0; k < 5; ++k) {
      lines.push(words[(n + k) % words.length], '4');
      for (let l = 0; l < 4; ++l) lines.push(lineOf(50 + l * 5, n + k + l));
    }
  }
  lines.push('EOF');
  return Buffer.from(lines.join('\r\n') + '\r\n', 'latin1');
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (x) => `${x.toFixed(1)} ms`;

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
const loads = [];
for (let i = 0; i < 5; ++i) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  await page.goto(pathToFileURL(join(site, 'index.html')).href);
  await page.waitForFunction(
    () =>
      window.gamedataPage?.figures.loadedAt !== null &&
      window.gamedataPage?.figures.loadedAt !== undefined,
  );
  loads.push(await page.evaluate(() => window.gamedataPage.figures.loadedAt));
  await context.close();
}

const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
const page = await context.newPage();
await page.goto(pathToFileURL(join(site, 'index.html')).href);
await page.waitForSelector('body.ready');
const text = npcText(npcs);
const openStart = Date.now();
await page
  .locator('#open')
  .setInputFiles({ name: 'npc.txt', mimeType: 'text/plain', buffer: text });
await page.waitForFunction(
  () => window.gamedataPage.figures.opened === 1 && !window.gamedataPage.busy({ all: true }),
);
const openTime = Date.now() - openStart;
const lines = await page.evaluate(() => window.gamedataPage.shown().lines);

// Keystrokes in the middle of the text: a letter typed at the end of an answer line and taken
// away again, each one a change that the page runs the compile and the roles on.
await page.evaluate(
  (line) => {
    const view = window.gamedataPage.view;
    const at = view.state.doc.line(line).to;
    view.focus();
    view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
  },
  Math.floor(lines / 2) - (Math.floor(lines / 2) % 29) + 10,
);
await page.evaluate(() => (window.gamedataPage.figures.keystrokes.length = 0));
for (let i = 0; i < keystrokes; ++i) {
  await page.keyboard.press(i % 2 ? 'Backspace' : 'x');
  await page.waitForFunction((n) => window.gamedataPage.figures.keystrokes.length > n, i, {
    polling: 'raf',
  });
}
const timings = await page.evaluate(() => window.gamedataPage.figures.keystrokes);
const findings = await page.evaluate(() => window.gamedataPage.shown().findings.length);

// The same with an error whose message names its likely cause, which the page offers to fix:
// the line count of the first keyword of the NPC behind the keystrokes one too high.
const middle = Math.floor(lines / 2);
await page.evaluate((from) => {
  const view = window.gamedataPage.view;
  let n = from;
  while (!view.state.doc.line(n).text.startsWith('#@')) ++n;
  const count = view.state.doc.line(n + 7);
  view.dispatch({ changes: { from: count.from, to: count.to, insert: '5' } });
}, middle);
await page.waitForFunction(() => !window.gamedataPage.busy({ all: true }));
const broken = await page.evaluate(() => window.gamedataPage.shown().findings.length);
await page.evaluate((line) => {
  const view = window.gamedataPage.view;
  view.focus();
  view.dispatch({ selection: { anchor: view.state.doc.line(line).to } });
  window.gamedataPage.figures.keystrokes.length = 0;
}, middle - 3);
for (let i = 0; i < keystrokes; ++i) {
  await page.keyboard.press(i % 2 ? 'Backspace' : 'x');
  await page.waitForFunction((n) => window.gamedataPage.figures.keystrokes.length > n, i, {
    polling: 'raf',
  });
}
const withCause = await page.evaluate(() => window.gamedataPage.figures.keystrokes);
const fixes = await page.locator('button.fix').count();
await browser.close();

const size = (file) => statSync(join(site, file)).size;
const files = readdirSync(site);
const folder = files.reduce((sum, file) => sum + size(file), 0);
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB (${bytes} bytes)`;
console.log(`text: ${npcs} NPCs, ${lines} lines, ${text.length} bytes, ${findings} findings`);
console.log(
  `keystroke to findings shown, median of ${timings.length}: ${ms(median(timings.map((t) => t.shown)))} (max ${ms(Math.max(...timings.map((t) => t.shown)))})`,
);
console.log(
  `keystroke to the frame that shows them, median: ${ms(median(timings.map((t) => t.painted)))} (max ${ms(Math.max(...timings.map((t) => t.painted)))})`,
);
console.log(
  `with ${broken} finding(s) naming a cause (${fixes} fix offered), keystroke to findings shown, median: ${ms(median(withCause.map((t) => t.shown)))}; to the frame: ${ms(median(withCause.map((t) => t.painted)))}`,
);
console.log(`first load to a usable editor, median of ${loads.length}: ${ms(median(loads))}`);
console.log(`opening the text of ${npcs} NPCs, to all shown: ${openTime} ms`);
console.log(
  `gamedata.wasm: ${kib(size('gamedata.wasm'))}; gamedata.js (the .wasm inside): ${kib(size('gamedata.js'))}`,
);
console.log(`the folder (${files.join(', ')}): ${kib(folder)}`);
