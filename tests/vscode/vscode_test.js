// vscode_test.js SESSION URL GAME NPCMAKE SCREENSHOTS CHROMIUM PROFILE
// Drives the VS Code served at URL (run.sh starts it on the game directory GAME with the user
// settings of SESSION in PROFILE) through Chromium as a user does, with the keyboard and the
// mouse, and checks what the page shows. SESSION is one of:
// - editing: the Problems panel's entries and their lines after a mistake typed into npc.txt and
//   a line added above it, the squiggle, a hover, the inlay hints, the outline, a quick fix taken
//   from the light bulb and saved, NPCMAKE on the saved file, the compile and dump commands, and
//   the bytes the editor saves of a code page 437 text and of a CR LF and an LF-only one; prints
//   the time from a keystroke to the Problems panel's change (its median over several edits);
// - settings (gamedata.utf8 on, *.npc in gamedata.files, gamedata.serverPath naming a script
//   that marks the file GAMEDATA_SERVER_MARK and starts the server): a UTF-8 text opened and
//   saved as UTF-8, a text under a name of gamedata.files and an untitled buffer of the NPC
//   language read as NPC texts, an untitled buffer of the weapon shop language and stock.txt
//   switched by hand to the armour shop language read as shop texts, by the server of the
//   setting;
// - no-server (gamedata.serverPath names no program, hamlet/*.npc and stock/*.stk in
//   gamedata.files, an association of stock/*.stk with the former shop language): one
//   notification that says so; a text of gamedata.files opened and saved as code page 437; the
//   association moved to the weapon shop language;
// - ending-server (gamedata.serverPath names a program that ends at once): one notification;
// - generic (the package without programs, and no gamedata-ls on the PATH of the editor): one
//   notification that says so.
// Each state's screenshot is SCREENSHOTS/NN-state.png, numbered on from the sessions before.
'use strict';
const { chromium } = require('playwright-core');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const [session, url, game, npcmake, shots, browserPath, profile] = process.argv.slice(2);
const failures = [];
let page;
let shotNumber = fs.readdirSync(shots).filter((name) => name.endsWith('.png')).length;

function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}

async function shot(state) {
  shotNumber += 1;
  const name = `${String(shotNumber).padStart(2, '0')}-${state}.png`;
  await page.screenshot({ path: path.join(shots, name) });
  console.log(`screenshot: ${name}`);
}

// Waits until fn (run in the page) gives a true value; gives that value, or undefined after
// the time limit.
async function until(fn, arg, timeout = 20000, polling = 100) {
  try {
    const handle = await page.waitForFunction(fn, arg, { timeout, polling });
    return await handle.jsonValue();
  } catch (error) {
    return undefined;
  }
}

// Runs the command of the palette whose label is title, as a user picks it from the list.
async function command(title) {
  await page.keyboard.press('F1');
  await page.waitForSelector('.quick-input-widget input', { state: 'visible' });
  await page.keyboard.type(title);
  const row = page.locator('.quick-input-list .monaco-list-row', { has: page.locator('.label-name', { hasText: new RegExp(`^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`) }) });
  await row.first().click({ timeout: 10000 }).catch(() => page.keyboard.press('Enter'));
  await page.waitForTimeout(400);
}

// Opens a file of the game directory through Quick Open, as a user types its name; tries again
// while the workbench is still starting.
async function openFile(relative) {
  for (let attempt = 0; attempt < 4; attempt += 1) {
    await page.keyboard.press('Control+P');
    await page.waitForSelector('.quick-input-widget input', { state: 'visible' });
    await page.keyboard.type(relative);
    await page.waitForTimeout(600);
    await page.keyboard.press('Enter');
    const opened = await until(
      (name) => {
        const tab = document.querySelector('.tabs-container .tab.active');
        return tab && tab.getAttribute('aria-label').startsWith(name) &&
          document.querySelector('.editor-instance .monaco-editor .view-line');
      },
      path.basename(relative),
      10000,
    );
    if (opened) break;
    await page.keyboard.press('Escape');
  }
  await page.waitForTimeout(500);
}

async function goToLine(line) {
  await page.keyboard.press('Control+G');
  await page.waitForSelector('.quick-input-widget input', { state: 'visible' });
  await page.keyboard.type(String(line));
  await page.keyboard.press('Enter');
  await page.waitForTimeout(200);
}

// Types text at the end of a line of the active editor, or in place of the line's text.
async function typeAtLine(line, text, { replace = false } = {}) {
  await page.click('.editor-instance .view-lines');
  await goToLine(line);
  await page.keyboard.press(replace ? 'Home' : 'End');
  if (replace) await page.keyboard.press('Shift+End');
  await page.keyboard.type(text);
}

// Gives the active editor the language whose name is typed into Change Language Mode.
async function changeLanguage(name) {
  await command('Change Language Mode');
  await page.keyboard.type(name);
  await page.waitForTimeout(400);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(500);
}

// Types lines into the active editor, each ended by Enter (a suggestion shown is closed first).
async function typeLines(lines) {
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Enter');
  }
}

async function save() {
  await page.keyboard.press('Control+S');
  await until(() => !document.querySelector('.tabs-container .tab.active.dirty'));
  await page.waitForTimeout(500);
}

async function showProblems() {
  if (!(await page.locator('.markers-panel').isVisible())) {
    await page.keyboard.press('Control+Shift+M');
    await page.waitForSelector('.markers-panel', { state: 'visible' });
    await page.keyboard.press('Control+1');
  }
}

// The Problems panel's entries, as its rows say them (message, then the position).
function problemsInPage() {
  return [...document.querySelectorAll('.markers-panel .monaco-list-row')].map((row) =>
    row.getAttribute('aria-label'),
  );
}

// The editor's visible lines, by their number, with the inlay hints in their text.
function linesInPage() {
  const editor = document.querySelector('.editor-instance .monaco-editor');
  const numbers = [...editor.querySelectorAll('.margin-view-overlays .line-numbers')];
  const lines = [...editor.querySelectorAll('.view-lines .view-line')];
  const top = (element) => parseFloat(element.parentElement.style.top || element.style.top);
  const byTop = new Map(lines.map((line) => [Math.round(parseFloat(line.style.top)), line.textContent]));
  const result = {};
  for (const number of numbers) {
    const y = Math.round(top(number));
    if (byTop.has(y)) result[number.textContent.trim()] = byTop.get(y).replace(/\u00a0/g, ' ');
  }
  return result;
}

function npcmakeCheck(directory) {
  return childProcess.spawnSync(npcmake, ['--check'], { cwd: directory, encoding: 'latin1' });
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function editing() {
  const original = fs.readFileSync(path.join(game, 'npc.txt'));

  // The example text, as it opens: code page 437, CR LF, the language's name, every line's role.
  await openFile('npc.txt');
  const status = await until(() => {
    const text = document.querySelector('.statusbar').innerText;
    return /NPC dialogue text/.test(text) && text;
  });
  check(status && /CP ?437/.test(status), `the status bar names code page 437 (${JSON.stringify(status)})`);
  check(status && /CRLF/.test(status), 'the status bar names CR LF line ends');
  const hinted = await until(() => {
    const lines = [...document.querySelectorAll('.editor-instance .view-line')].map((l) => l.textContent);
    return lines.some((l) => /^3\s*keywords$/.test(l.replace(/\u00a0/g, ' '))) && lines;
  });
  check(hinted, 'an inlay hint reads the keyword count line as "keywords"');
  const lines = await page.evaluate(linesInPage);
  for (const [line, hint] of [['7', 'Huh count'], ['8', 'Huh 1'], ['11', 'keyword 1'], ['12', "lines of 'name'"], ['13', "line 1 of 'name'"]]) {
    check(lines[line] && lines[line].endsWith(hint), `line ${line} has the hint "${hint}" (${JSON.stringify(lines[line])})`);
  }
  await showProblems();
  await page.waitForTimeout(1000);
  check((await page.evaluate(problemsInPage)).length === 0, 'the example text has no problem');
  await shot('opened');

  // Hover on a Huh line.
  const huhLine = page.locator('.editor-instance .view-line', { hasText: /^Eh\?\sSpeak\sup/ }).first();
  const box = await huhLine.boundingBox();
  await page.mouse.move(box.x + 20, box.y + box.height / 2);
  const hover = await until(() => {
    const widget = document.querySelector('.monaco-hover:not(.hidden) .monaco-hover-content');
    return widget && widget.innerText.trim();
  });
  check(hover && /Huh\sline\s1\sof\s'Old\sMarta'/.test(hover), `the hover tells the line's role (${JSON.stringify(hover)})`);
  await shot('hover');
  await page.mouse.move(5, 450);

  // The outline: the NPCs, their keywords folded away.
  await command('Explorer: Focus on Outline View');
  await page.waitForTimeout(500);
  await page.locator('.pane-header[aria-label^="Outline"] .codicon-collapse-all, .pane-header .action-label[aria-label="Collapse All"]').first().click().catch(() => {});
  const outline = await until(() => {
    const rows = [...document.querySelectorAll('.outline-pane .monaco-list-row')].map((row) => row.innerText);
    return rows.length >= 4 && rows;
  });
  for (const name of ['Old Marta', 'Rowan Hale', 'Silent Guard', 'Pell the Fisher']) {
    check(outline && outline.some((row) => row.includes(name)), `the outline lists ${name}`);
  }
  await shot('outline');

  // A mistake typed: the keyword count of Old Marta one too high. The compile stops at the
  // comment between the blocks, read as a count, and names line 10 as the likely cause.
  await typeAtLine(10, '4', { replace: true });
  await showProblems();
  const problems = await until(() => {
    const rows = [...document.querySelectorAll('.markers-panel .monaco-list-row')];
    const labels = rows.map((row) => row.getAttribute('aria-label'));
    return labels.some((label) => /line 24/i.test(label) || / 24[,:]/.test(label)) && labels;
  });
  check(problems, `the Problems panel shows the error on line 24 (${JSON.stringify(problems || (await page.evaluate(problemsInPage)))})`);
  check(problems && problems.some((label) => /count 4 of 'Old Marta' on line 10 is probably too high/.test(label)),
    'its message names the keyword count on line 10');
  check(await page.locator('.editor-instance .squiggly-error').count() > 0, 'a red squiggle is drawn');
  await shot('problem');

  // A line added at the top moves the error one line down; deleted, back again.
  await page.keyboard.press('Control+Home');
  await page.keyboard.type('A new first comment line');
  await page.keyboard.press('Enter');
  const moved = await until(() => [...document.querySelectorAll('.markers-panel .monaco-list-row')]
    .map((row) => row.getAttribute('aria-label')).some((label) => /\b25\b/.test(label)));
  check(moved, 'with a line added above, the error is on line 25');
  await shot('line-added');
  await page.keyboard.press('Control+Home');
  await page.keyboard.press('Control+Shift+K');
  const back = await until(() => [...document.querySelectorAll('.markers-panel .monaco-list-row')]
    .map((row) => row.getAttribute('aria-label')).some((label) => /\b24\b/.test(label)));
  check(back, 'with that line deleted again, the error is on line 24');

  // Keystroke to Problems panel: the count typed wrong and right in turn, each time from the
  // keydown to the change of the panel's rows, as the page records them.
  await page.evaluate(() => {
    window.gamedataKeys = [];
    window.gamedataRows = [];
    document.addEventListener('keydown', () => window.gamedataKeys.push(performance.now()), true);
    window.gamedataSquiggles = [];
    const panel = document.querySelector('.markers-panel');
    new MutationObserver(() => {
      const count = panel.querySelectorAll('.monaco-list-row').length;
      window.gamedataRows.push([performance.now(), count]);
    }).observe(panel, { subtree: true, childList: true, attributes: true, characterData: true });
    const editor = document.querySelector('.editor-instance .monaco-editor');
    new MutationObserver(() => {
      const count = editor.querySelectorAll('.squiggly-error').length;
      window.gamedataSquiggles.push([performance.now(), count]);
    }).observe(editor, { subtree: true, childList: true, attributes: true });
  });
  const delays = [];
  const squiggleDelays = [];
  for (let round = 0; round < 8; round += 1) {
    const wrong = round % 2 === 1;
    await goToLine(10);
    await page.keyboard.press('Home');
    await page.keyboard.press('Shift+End');
    await page.waitForTimeout(300);
    await page.keyboard.type(wrong ? '4' : '3');
    // The time from the last keydown to the first change of what a record counts (the panel's
    // rows, the squiggles) that shows the error or its absence.
    const sinceKey = (record) => until(
      ([name, wantError]) => {
        const key = window.gamedataKeys[window.gamedataKeys.length - 1];
        const change = window[name].find(([time, count]) => time > key && (wantError ? count > 0 : count === 0));
        return change && change[0] - key;
      },
      [record, wrong],
      10000,
    );
    const seen = await sinceKey('gamedataRows');
    if (seen) delays.push(seen);
    const squiggle = await sinceKey('gamedataSquiggles');
    if (squiggle) squiggleDelays.push(squiggle);
    await page.waitForTimeout(400);
  }
  check(delays.length === 8, `the Problems panel followed all 8 edits (${delays.length})`);
  if (delays.length) {
    console.log(`keystroke to Problems panel: median ${median(delays).toFixed(0)} ms over ${delays.length} edits ` +
      `(${delays.map((d) => d.toFixed(0)).join(', ')} ms, from the keydown to the change of the panel's rows)`);
  }
  if (squiggleDelays.length) {
    console.log(`keystroke to squiggle: median ${median(squiggleDelays).toFixed(0)} ms over ${squiggleDelays.length} edits ` +
      `(${squiggleDelays.map((d) => d.toFixed(0)).join(', ')} ms, from the keydown to the squiggle drawn or removed)`);
  }

  // The quick fix, from the light bulb on the line of the error.
  await page.click('.editor-instance .view-lines');
  await goToLine(24);
  const bulb = await until(() => !!document.querySelector('.editor-instance .lightBulbWidget'));
  check(bulb, 'a light bulb is shown on the line of the error');
  if (bulb) {
    await page.click('.editor-instance .lightBulbWidget');
    const actions = await until(() => {
      const rows = [...document.querySelectorAll('.action-widget .monaco-list-row.action')];
      return rows.length > 0 && rows.map((row) => row.innerText.trim());
    });
    check(actions, `the light bulb offers a fix (${JSON.stringify(actions)})`);
    await shot('quick-fix');
    await page.keyboard.press('Enter');
  }
  const cleared = await until(() => document.querySelectorAll('.markers-panel .monaco-list-row').length === 0);
  check(cleared, 'after the fix the Problems panel is empty');
  await save();
  await shot('fixed-and-saved');
  const saved = fs.readFileSync(path.join(game, 'npc.txt'));
  const lf = saved.toString('latin1').split('\n').length - 1;
  const crlf = saved.toString('latin1').split('\r\n').length - 1;
  check(lf > 50 && lf === crlf, `the saved text keeps CR LF on every line (${crlf} of ${lf})`);
  const compiled = npcmakeCheck(game);
  check(compiled.status === 0 && compiled.stderr === '',
    `npcmake --check on the saved text ends 0 with no finding (${compiled.status}: ${compiled.stderr.trim()})`);
  // The fix names the count the compile gave as the cause: the text is the one before the mistake.
  check(saved.equals(original), 'the fix gave back, byte for byte, the text as it was before the mistake');

  // Compile from the editor: the table and the status in the output panel.
  await command('Game data: Compile the text with its tool');
  const compileOutput = await until(() => {
    const panel = document.querySelector('.part.panel');
    const text = panel && panel.innerText.replace(/\u00a0/g, ' ');
    return text && /npcmake ended with \d+/.test(text) && text;
  });
  check(compileOutput && /npcmake ended with 0/.test(compileOutput), 'the compile command shows npcmake ending with 0');
  check(compileOutput && /Old Marta/.test(compileOutput), 'and its table names the NPCs');
  check(fs.existsSync(path.join(game, 'npc.dat')), 'npcmake wrote npc.dat beside the text');
  await shot('compiled');

  // A shop text compiled with the button of its editor: wepmake updates wepshop.dat beside it.
  const shopData = path.join(game, 'wepshop.dat');
  const blank = fs.readFileSync(shopData);
  await openFile('wep.txt');
  await page.click('.editor-actions .action-label[aria-label="Compile the text with its tool"]');
  const shopOutput = await until(() => {
    const panel = document.querySelector('.part.panel');
    const text = panel && panel.innerText.replace(/\u00a0/g, ' ');
    return text && /wepmake ended with \d+/.test(text) && text;
  });
  check(shopOutput && /wepmake --data \S*wepshop\.dat/.test(shopOutput) && /wepmake ended with 0/.test(shopOutput),
    'the compile button runs wepmake --data on wepshop.dat beside the text, which ends with 0');
  const updated = fs.readFileSync(shopData);
  check(updated.length === blank.length && !updated.equals(blank), 'and wepshop.dat holds the items now');
  await shot('shop-compiled');

  // Dump from the explorer's menu on npc.dat: a new editor with the text.
  await command('File: Refresh Explorer');
  await command('View: Show Explorer');
  const datRow = page.locator('.explorer-folders-view .monaco-list-row', { hasText: /^npc\.dat$/ });
  await datRow.waitFor({ timeout: 10000 }).catch(() => {});
  if (await datRow.count()) {
    await datRow.click({ button: 'right' });
    const item = page.locator('.context-view .action-label', { hasText: 'Dump the data file into a new editor' });
    await item.hover();
    await page.waitForTimeout(300);
    await page.keyboard.press('Enter');
    const dumped = await until(() => {
      const tab = document.querySelector('.tabs-container .tab.active');
      const text = [...document.querySelectorAll('.editor-instance .view-line')].map((l) => l.textContent).join('\n').replace(/\u00a0/g, ' ');
      return tab && /written by npcdump/.test(tab.getAttribute('aria-label')) && /#@Old Marta/.test(text) && text;
    });
    check(dumped, 'the dump command opens npcdump\'s text of npc.dat in a new editor');
    await shot('dumped');
  } else {
    check(false, 'npc.dat is in the explorer');
  }

  // A code page 437 text: one line edited, every other byte saved as it was.
  const accentsFile = path.join(game, 'accents', 'npc.txt');
  const accents = fs.readFileSync(accentsFile);
  await openFile('accents/npc.txt');
  const accentLines = await until(() => {
    const text = [...document.querySelectorAll('.editor-instance .view-line')].map((l) => l.textContent).join('\n').replace(/\u00a0/g, ' ');
    return /Old M\u00e9rta/.test(text) && text;
  });
  check(accentLines && /Eh\? \u2591\u2592\u2593/.test(accentLines) && /\u00a31/.test(accentLines),
    'bytes above 127 show as their code page 437 characters');
  await typeAtLine(9, ' Hm.');
  await save();
  await shot('cp437-saved');
  const accentsSaved = fs.readFileSync(accentsFile);
  const lineStarts = (bytes) => bytes.toString('latin1').split('\r\n');
  const before = lineStarts(accents);
  const after = lineStarts(accentsSaved);
  const expected = before.slice();
  expected[8] += ' Hm.';
  check(after.length === before.length && after.every((line, i) => line === expected[i]),
    'the saved code page 437 text differs only by the words typed on line 9');
  check(accentsSaved.equals(Buffer.from(expected.join('\r\n'), 'latin1')), 'byte for byte');
  await showProblems();
  await page.waitForTimeout(1000);
  const accentProblems = await page.evaluate(problemsInPage);
  check(accentProblems.length === 0, `the code page 437 text, which npcmake compiles without a finding, has no problem (${JSON.stringify(accentProblems)})`);

  // An LF-only text keeps its LF line ends.
  const unixFile = path.join(game, 'unix', 'npc.txt');
  const unix = fs.readFileSync(unixFile, 'latin1');
  await openFile('unix/npc.txt');
  await typeAtLine(3, '?');
  await save();
  const unixSaved = fs.readFileSync(unixFile, 'latin1');
  check(unixSaved === unix.replace('Hm?\n', 'Hm??\n'), 'the saved LF text keeps its LF line ends');
}

async function settings() {
  // gamedata.utf8 makes the editor read and write the texts as UTF-8.
  const utf8File = path.join(game, 'utf8', 'npc.txt');
  const utf8 = fs.readFileSync(utf8File);
  const userSettings = path.join(profile, 'User', 'settings.json');
  const encodingSet = () => {
    const user = JSON.parse(fs.readFileSync(userSettings, 'utf8'));
    return user['[gamedata-npc]'] && user['[gamedata-npc]']['files.encoding'] === 'utf8';
  };
  for (let wait = 0; wait < 100 && !encodingSet(); wait += 1) await page.waitForTimeout(100);
  check(encodingSet(), 'the extension set files.encoding to utf8 for the NPC texts');
  await openFile('utf8/npc.txt');
  const status = await until(() => {
    const text = document.querySelector('.statusbar').innerText;
    return /NPC dialogue text/.test(text) && text;
  });
  check(status && /UTF-8/.test(status), `with gamedata.utf8 the status bar names UTF-8 (${JSON.stringify(status)})`);
  const shown = await until(() => {
    const text = [...document.querySelectorAll('.editor-instance .view-line')]
      .map((l) => l.textContent).join('\n').replace(/\u00a0/g, ' ');
    return /Old M\u00e9rta/.test(text) && /Eh\? \u2591/.test(text) && text;
  });
  check(shown, 'its characters show as they are');
  await typeAtLine(3, ' \u00e9');
  await save();
  const expected = utf8.toString('latin1').replace('Eh? \xe2\x96\x91', 'Eh? \xe2\x96\x91 \xc3\xa9');
  check(fs.readFileSync(utf8File).equals(Buffer.from(expected, 'latin1')), 'the saved UTF-8 text holds the typed character in UTF-8 and every other byte as it was');
  await shot('utf8-saved');

  // A name of gamedata.files: the text is an NPC text.
  await openFile('village/village.npc');
  const village = await until(() => {
    const text = document.querySelector('.statusbar').innerText;
    const lines = [...document.querySelectorAll('.editor-instance .view-line')].map((l) => l.textContent.replace(/\u00a0/g, ' '));
    return /NPC dialogue text/.test(text) && lines.some((l) => /^1\s*Huh count\s*$/.test(l)) && lines;
  });
  check(village, 'village.npc, named in gamedata.files, is an NPC text with its inlay hints');
  await shot('files-setting');

  // An untitled buffer of the NPC language.
  await command('File: New Untitled Text File');
  await command('Change Language Mode');
  await page.keyboard.type('NPC dialogue text');
  await page.waitForTimeout(400);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(500);
  for (const line of ['#@Anna', '9', 'Huh?']) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
  await showProblems();
  const untitled = await until(() => {
    const labels = [...document.querySelectorAll('.markers-panel .monaco-list-row')].map((row) => row.getAttribute('aria-label'));
    return labels.some((label) => /Huh count 9 is outside 0\.\.3/.test(label)) && labels;
  });
  check(untitled, `an untitled NPC text gets the compile's findings (${JSON.stringify(untitled || (await page.evaluate(problemsInPage)))})`);
  await shot('untitled');

  // The shop languages each give the server their kind: an untitled buffer of the weapon shop
  // language, and stock/stock.txt (a name of no kind) switched to the armour shop language.
  await command('File: New Untitled Text File');
  await changeLanguage('Weapon shop text');
  await typeLines(['Weapon stock', 'h2', 'h3', 'h4', 'h5', 'h6', 'h7', 'Dagger', '40', '300', '1']);
  const weapon = await until(() => {
    const labels = [...document.querySelectorAll('.markers-panel .monaco-list-row')].map((row) => row.getAttribute('aria-label'));
    return labels.some((label) => /second number of item 1 'Dagger' is outside 0\.\.255: 300 is stored as 44/.test(label)) && labels;
  });
  check(weapon, `an untitled weapon shop text gets the compile's findings (${JSON.stringify(weapon || (await page.evaluate(problemsInPage)))})`);
  await shot('untitled-weapon-shop');
  await openFile('stock/stock.txt');
  const before = await page.evaluate(problemsInPage);
  check(!before.some((label) => /'Helm'/.test(label)), `stock.txt in plain text has no finding (${JSON.stringify(before)})`);
  await changeLanguage('Armour shop text');
  const armour = await until(() => {
    const labels = [...document.querySelectorAll('.markers-panel .monaco-list-row')].map((row) => row.getAttribute('aria-label'));
    return labels.some((label) => /second number of item 1 'Helm' is outside 0\.\.255: 256 is stored as 0/.test(label)) && labels;
  });
  check(armour, `stock.txt switched to the armour shop language gets the compile's findings (${JSON.stringify(armour || (await page.evaluate(problemsInPage)))})`);
  const armourStatus = await page.evaluate(() => document.querySelector('.statusbar').innerText);
  check(/Armour shop text/.test(armourStatus), `the status bar names the armour shop language (${JSON.stringify(armourStatus)})`);
  await shot('armour-shop-by-hand');
  check(fs.existsSync(process.env.GAMEDATA_SERVER_MARK), 'the server of gamedata.serverPath is the one started');
}

// The extension's notifications, once a text is open and a while has passed.
async function notifications() {
  await openFile('npc.txt');
  await page.waitForTimeout(3000);
  await command('Notifications: Show Notifications');
  await page.waitForTimeout(500);
  const toasts = await page.evaluate(() =>
    [...document.querySelectorAll('.notifications-center .notification-list-item')].map((t) => t.innerText));
  const ours = toasts.filter((text) => /Game data texts/.test(text));
  check(ours.length === 1, `one notification of the extension (${JSON.stringify(toasts)})`);
  return ours[0] || '';
}

async function noServer() {
  const said = await notifications();
  check(/\/nowhere\/gamedata-ls/.test(said) && /Set gamedata\.serverPath to the full path/.test(said),
    'it names the program that cannot be started and the setting to change');
  await shot('no-server');
  await page.keyboard.press('Escape');

  // A name of gamedata.files (a pattern with a slash) becomes a file association, so that the
  // text is read as code page 437 from the start; its bytes are saved as they were.
  const userSettings = path.join(profile, 'User', 'settings.json');
  const associated = () => {
    const user = JSON.parse(fs.readFileSync(userSettings, 'utf8'));
    return (user['files.associations'] || {})['**/hamlet/*.npc'] === 'gamedata-npc';
  };
  for (let wait = 0; wait < 100 && !associated(); wait += 1) await page.waitForTimeout(100);
  check(associated(), 'the extension associated **/hamlet/*.npc with the NPC texts');
  const kept = JSON.parse(fs.readFileSync(userSettings, 'utf8'))['files.associations'] || {};
  check(kept['**/stock/*.stk'] === 'gamedata-wep' && kept['*.stock'] === 'gamedata-shop',
    `the association of stock/*.stk written with the old shop language now names the weapon shop language, and the user's own is kept (${JSON.stringify(kept)})`);
  const hamletFile = path.join(game, 'hamlet', 'hamlet.npc');
  const hamlet = fs.readFileSync(hamletFile);
  await openFile('hamlet/hamlet.npc');
  const status = await until(() => {
    const text = document.querySelector('.statusbar').innerText;
    return /NPC dialogue text/.test(text) && text;
  });
  check(status && /CP ?437/.test(status), `hamlet.npc opens as an NPC text in code page 437 (${JSON.stringify(status)})`);
  const shown = await until(() => [...document.querySelectorAll('.editor-instance .view-line')]
    .some((line) => /^#@P\u00e9ll/.test(line.textContent)));
  check(shown, 'its bytes show as their code page 437 characters');
  await typeAtLine(3, '!');
  await save();
  const expected = hamlet.toString('latin1').replace('Hm? \xb0', 'Hm? \xb0!');
  check(fs.readFileSync(hamletFile).equals(Buffer.from(expected, 'latin1')), 'the saved text keeps every other byte');
  await shot('files-setting-cp437');
}

async function endingServer() {
  const said = await notifications();
  check(/ending-server/.test(said), `it names the program (${JSON.stringify(said)})`);
  await shot('ending-server');
}

async function generic() {
  const said = await notifications();
  check(/carries no language server for linux-x64/.test(said) && /not on PATH/.test(said) &&
    /set gamedata\.serverPath to the full path/.test(said),
    'it says that the package carries no server and none is on PATH, and names the setting');
  await shot('generic-no-server');
}

async function main() {
  const browser = await chromium.launch({ executablePath: browserPath, headless: true });
  page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(`${url}/?folder=${encodeURIComponent(game)}`);
  await page.waitForSelector('.monaco-workbench', { timeout: 60000 });
  await page.waitForSelector('.explorer-folders-view .monaco-list-row', { timeout: 60000 });
  const sessions = { editing, settings, 'no-server': noServer, 'ending-server': endingServer, generic };
  await sessions[session]();
  await browser.close();
  if (failures.length) {
    console.log(`${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('all checks passed');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
