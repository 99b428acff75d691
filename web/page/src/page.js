// The page: the three texts (npc.txt, wep.txt, arm.txt), each with the data file it goes with,
// run through the tools' own code on every change; the findings, roles, outline, table and
// cards of the text shown; the downloads; the texts kept in the browser's storage.
import { EditorView } from '@codemirror/view';
import { setDiagnostics } from '@codemirror/lint';
import { EditorSelection } from '@codemirror/state';
import { editorState, rolesField, setRoles, roleHovers } from './editor.js';
import { kinds, fileOf, spelledLike } from './files.js';
import { lineEndOf, charactersOf, bytesOf } from './text_bytes.js';
import { npcRecordAt, npcRecordSize } from './npc_record.js';
import { showCp437 } from './cp437.js';
import { keepData, keptData } from './kept_data.js';

const shopRecordSizes = { wep: 6916, arm: 6889 };
const storageKey = 'gamedata-page';
const $ = (id) => document.getElementById(id);

// What the page measures of itself, read by the benchmark and the tests.
const figures = { keystrokes: [], loadedAt: null };
window.gamedataPage = { figures };

let core = null;
let view = null;
let current = 'npc';
const docs = {};
for (const kind of Object.keys(kinds)) {
  docs[kind] = {
    kind,
    textName: kinds[kind].text,
    dataName: kinds[kind].data,
    encoding: 'cp437',
    lineEnd: '\r\n',
    data: null, // the data file's bytes, as opened or as last downloaded
    state: null, // the editor's state of the text
    dirty: false, // changed since it was opened or downloaded
    run: null, // the last run of the tool on the text
    problems: [], // what the dumper told of the data file
  };
}

function status(text) {
  $('status').textContent = text;
}

// The text's bytes as they would be saved.
function textBytes(doc) {
  const state = doc === docs[current] && view ? view.state : doc.state;
  return bytesOf(state.sliceDoc(), doc.encoding).bytes;
}

function blankShop(kind) {
  return new Uint8Array(3 * shopRecordSizes[kind]);
}

// The tool's run on the text: npcmake, or the shop's updater against its data file (a blank
// one of three records when none is open, for the findings alone).
function runTool(doc, bytes) {
  const utf8 = doc.encoding === 'utf8';
  if (doc.kind === 'npc')
    return core.compileNpc(bytes, doc.data ? { utf8, oldNpcDat: doc.data } : { utf8 });
  return core.updateShop(doc.kind, bytes, doc.data ?? blankShop(doc.kind), { utf8 });
}

// A position of the editor for a line and column of a finding (both from 1; columns are
// characters of the line).
function positionOf(state, line, column) {
  if (line < 1) return 0;
  if (line > state.doc.lines) return state.doc.length;
  const l = state.doc.line(line);
  let at = l.from;
  for (let c = 1; c < column && at < l.to; ++c) {
    const code = state.doc.sliceString(at, at + 1).charCodeAt(0);
    at += code >= 0xd800 && code < 0xdc00 ? 2 : 1;
  }
  return at;
}

// The language server's quick fixes of the text, each with the finding it answers and its edit
// as a range of the editor. The fixes come of the findings alone: a text without one has none.
function fixesOf(doc, run, bytes, state) {
  const byFinding = new Map();
  if (run.findings.length === 0) return byFinding;
  for (const fix of core.quickFixes(doc.kind, bytes, { utf8: doc.encoding === 'utf8' })) {
    const finding = run.findings.find(
      (f) => f.line === fix.finding.line && f.code === fix.finding.code,
    );
    const [edit] = fix.edits;
    if (!finding || edit.line > state.doc.lines) continue;
    const fixes = byFinding.get(finding) ?? [];
    fixes.push({
      line: edit.line,
      title: fix.title,
      from: positionOf(state, edit.line, edit.column),
      to: positionOf(state, edit.endLine, edit.endColumn),
      insert: edit.newText,
    });
    byFinding.set(finding, fixes);
  }
  return byFinding;
}

function applyFix(fix) {
  view.dispatch({
    changes: { from: fix.from, to: fix.to, insert: fix.insert },
    userEvent: 'input.fix',
    scrollIntoView: true,
  });
  view.focus();
}

// A finding as the tool prints it: its message holds the "warning: " of a warning already.
function findingText(doc, f) {
  const file = f.file || doc.textName;
  const where = f.line ? `${file}:${f.line}: ` : file ? `${file}: ` : '';
  return `${kinds[doc.kind].maker}: ${where}${f.message}`;
}

// The editor's marks of the findings: each one on its range, each place it names as a likely
// cause marked on its own line.
function diagnosticsOf(doc, findings, state, context) {
  const marks = [];
  for (const f of findings) {
    if (!f.line || f.line > state.doc.lines) continue;
    const from = positionOf(state, f.line, f.column || 1);
    let to = f.endLine ? positionOf(state, f.endLine, f.endColumn || 1) : state.doc.line(f.line).to;
    if (to <= from) to = Math.min(state.doc.line(f.line).to, from + 1);
    const fixes = context.fixes.get(f) ?? [];
    marks.push({
      from,
      to: Math.max(to, from),
      severity: f.severity === 'warning' ? 'warning' : 'error',
      source: `${kinds[doc.kind].maker} ${f.code}`,
      message: f.message,
      actions: fixes.map((fix) => ({ name: fix.title, apply: () => applyFix(fix) })),
    });
    for (const place of f.related ?? []) {
      if (!place.line || place.line > state.doc.lines) continue;
      const line = state.doc.line(place.line);
      marks.push({
        from: line.from,
        to: line.to,
        severity: 'info',
        markClass: 'cm-cause',
        source: `cause of line ${f.line}`,
        message: place.message,
        actions: fixes
          .filter((fix) => fix.line === place.line)
          .map((fix) => ({ name: fix.title, apply: () => applyFix(fix) })),
      });
    }
  }
  marks.sort((a, b) => a.from - b.from);
  return marks;
}

// Runs the tool on the current text and shows its findings and their fixes; then, in a task of
// their own, the roles of its lines.
function refresh(startedAt) {
  const doc = docs[current];
  const state = view.state;
  const bytes = bytesOf(state.sliceDoc(), doc.encoding).bytes;
  const run = runTool(doc, bytes);
  doc.run = run;
  const context = { fixes: fixesOf(doc, run, bytes, state) };
  view.dispatch(setDiagnostics(state, diagnosticsOf(doc, run.findings, state, context)));
  if (startedAt !== undefined) {
    // Shown: the editor's marks are in the document; painted: the frame that shows them.
    const shown = performance.now() - startedAt;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        if (figures.keystrokes.length === 1000) figures.keystrokes.shift();
        figures.keystrokes.push({ shown, painted: performance.now() - startedAt });
      };
      channel.port2.postMessage(null);
    });
  }
  document.body.dataset.findings = String(run.findings.length);
  showFindings(doc, run, context);
  showRun(doc, run);
  // The roles wait for the frame that shows the findings.
  cancelAnimationFrame(rolesTimer?.frame);
  clearTimeout(rolesTimer?.task);
  const timer = {};
  timer.frame = requestAnimationFrame(
    () => (timer.task = setTimeout(() => showRoles(doc, bytes), 0)),
  );
  rolesTimer = timer;
  later();
}

// The roles of the lines of the text as it was run, unless it has changed since.
let rolesTimer = null; // { frame, task } while they are to come
function showRoles(doc, bytes) {
  rolesTimer = null;
  if (doc !== docs[current] || refreshPending) return;
  view.dispatch({
    effects: setRoles.of(core.lineRoles(doc.kind, bytes, { utf8: doc.encoding === 'utf8' })),
  });
}

// The time of the last key pressed, where a keystroke's measure starts.
let lastKeyAt = -Infinity;
document.addEventListener('keydown', (e) => (lastKeyAt = e.timeStamp), true);

let refreshPending = false;
let keystrokeAt;
function scheduleRefresh(at) {
  if (keystrokeAt === undefined) keystrokeAt = at;
  if (refreshPending) return;
  refreshPending = true;
  queueMicrotask(() => {
    refreshPending = false;
    const startedAt = keystrokeAt;
    keystrokeAt = undefined;
    refresh(startedAt);
  });
}

// The parts that need not follow every keystroke: the outline, table, cards and storage.
let laterTimer = null;
function later() {
  clearTimeout(laterTimer);
  laterTimer = setTimeout(() => {
    laterTimer = null;
    showOutline();
    showTableAndCards();
    keep();
  }, 250);
}

function jumpTo(line) {
  const l = view.state.doc.line(Math.min(Math.max(line, 1), view.state.doc.lines));
  view.dispatch({
    selection: EditorSelection.cursor(l.from),
    effects: EditorView.scrollIntoView(l.from, { y: 'center' }),
  });
  view.focus();
}

function jumpButton(text, line) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'jump';
  button.textContent = text;
  button.dataset.line = String(line);
  button.addEventListener('click', () => jumpTo(line));
  return button;
}

function showFindings(doc, run, context) {
  const list = $('findings-list');
  list.replaceChildren();
  for (const f of run.findings) {
    const item = document.createElement('li');
    item.className = f.severity === 'warning' ? 'warning' : 'error';
    item.append(jumpButton(findingText(doc, f), f.line || 1));
    for (const place of f.related ?? []) {
      const cause = document.createElement('div');
      cause.className = 'cause';
      cause.append(jumpButton(`line ${place.line}: ${place.message}`, place.line));
      item.append(cause);
    }
    for (const fix of context.fixes.get(f) ?? []) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'fix';
      button.textContent = fix.title;
      button.addEventListener('click', () => applyFix(fix));
      item.append(button);
    }
    list.append(item);
  }
  for (const problem of doc.problems) {
    const item = document.createElement('li');
    item.className = 'problem';
    item.textContent = problem;
    list.append(item);
  }
  const count = run.findings.length;
  $('findings-count').textContent =
    count === 0 ? 'no findings' : count === 1 ? '1 finding' : `${count} findings`;
}

// The run's end and what may be downloaded.
function showRun(doc, run) {
  const maker = kinds[doc.kind].maker;
  const built = doc.kind === 'npc' ? run.npcDat : run.data;
  const needsData = doc.kind !== 'npc' && !doc.data;
  const button = $('download-data');
  button.textContent = `Download ${doc.dataName}`;
  $('download-text').textContent = `Download ${doc.textName}`;
  const ok = run.status === 0 && built !== null && !needsData;
  button.disabled = !ok;
  let words;
  if (needsData) words = `${maker}: open ${doc.dataName} to update it`;
  else if (run.status !== 0)
    words = `${maker}: exit status ${run.status}${run.stdout ? ': ' + run.stdout.trim() : ''}`;
  else if (built === null) words = `${maker}: ${doc.dataName} would be left as it was`;
  else words = `${maker}: exit status 0`;
  // Told only when it changes, so that a screen reader is not told it at every keystroke.
  if ($('run-status').textContent !== words) $('run-status').textContent = words;
  $('run-status').className = ok ? 'ok' : 'refused';
}

function showOutline() {
  const doc = docs[current];
  const roles = view.state.field(rolesField);
  const list = $('outline-list');
  const entries = [];
  let npc = null;
  roles.forEach((role, i) => {
    if (role === 'NPC') {
      npc = {
        text: view.state.doc.line(i + 1).text.slice(2) || '(no name)',
        line: i + 1,
        children: [],
      };
      entries.push(npc);
    } else if (npc && /^keyword \d$/.test(role)) {
      npc.children.push({
        text: view.state.doc.line(i + 1).text || '(empty keyword)',
        line: i + 1,
      });
    } else if (doc.kind !== 'npc' && /^item \d+ name$/.test(role)) {
      entries.push({
        text: view.state.doc.line(i + 1).text || `(item ${role.split(' ')[1]})`,
        line: i + 1,
        children: [],
      });
    }
  });
  const signature = JSON.stringify(entries);
  if (list.dataset.signature === signature) return;
  list.dataset.signature = signature;
  list.replaceChildren(
    ...entries.map((entry) => {
      const item = document.createElement('li');
      item.append(jumpButton(entry.text, entry.line));
      if (entry.children.length) {
        const sub = document.createElement('ul');
        for (const child of entry.children) {
          const li = document.createElement('li');
          li.append(jumpButton(child.text, child.line));
          sub.append(li);
        }
        item.append(sub);
      }
      return item;
    }),
  );
  // One stop of the Tab key for the whole outline; the arrow keys move within it.
  const buttons = list.querySelectorAll('button');
  buttons.forEach((button, i) => (button.tabIndex = i === 0 ? 0 : -1));
}

function outlineKeys(e) {
  const buttons = [...$('outline-list').querySelectorAll('button')];
  const at = buttons.indexOf(document.activeElement);
  if (at < 0) return;
  const to =
    e.key === 'ArrowDown'
      ? at + 1
      : e.key === 'ArrowUp'
        ? at - 1
        : e.key === 'Home'
          ? 0
          : e.key === 'End'
            ? buttons.length - 1
            : -1;
  if (to < 0 || to >= buttons.length) return;
  e.preventDefault();
  buttons[at].tabIndex = -1;
  buttons[to].tabIndex = 0;
  buttons[to].focus();
}

function field(label, bytes, max) {
  const row = document.createElement('div');
  row.className = 'field';
  const name = document.createElement('span');
  name.className = 'label';
  name.textContent = label;
  const value = document.createElement('span');
  value.className = 'value';
  value.textContent = showCp437(bytes);
  const length = document.createElement('span');
  length.className = 'length';
  length.textContent = `${bytes.length}/${max}`;
  row.append(name, value, length);
  return row;
}

function showTableAndCards() {
  const doc = docs[current];
  const run = doc.run;
  const isNpc = doc.kind === 'npc';
  $('table-tab').hidden = !isNpc;
  $('cards-tab').hidden = !isNpc;
  if (!isNpc || !run) {
    if (
      $('table-tab').getAttribute('aria-selected') === 'true' ||
      $('cards-tab').getAttribute('aria-selected') === 'true'
    )
      selectPanel('findings');
    return;
  }
  $('npc-table').textContent = (run.table ?? []).join('\n');
  const cards = $('cards');
  const data = run.npcDat;
  if (cards.hidden) {
    cards.dataset.stale = 'true';
    return;
  }
  cards.dataset.stale = '';
  if (!data) {
    cards.replaceChildren(
      Object.assign(document.createElement('p'), {
        textContent:
          'No npc.dat from this text: ' + (run.stdout.trim() || `exit status ${run.status}`),
      }),
    );
    return;
  }
  const count = Math.floor(data.length / npcRecordSize);
  const made = [];
  for (let i = 0; i < count; ++i) {
    const record = npcRecordAt(data, i);
    const card = document.createElement('article');
    card.className = 'card';
    const title = document.createElement('h3');
    title.textContent = `${i + 1}. ${showCp437(record.name)}`;
    card.append(title, field('name', record.name, 15));
    record.huhLines.forEach((line, j) => card.append(field(`Huh ${j + 1}`, line, 60)));
    record.keywords.forEach((entry, k) => {
      card.append(field(`keyword ${k + 1}`, entry.keyword, 15));
      entry.lines.forEach((line, j) => card.append(field(`  line ${j + 1}`, line, 75)));
    });
    made.push(card);
  }
  if (made.length === 0)
    made.push(
      Object.assign(document.createElement('p'), {
        textContent: 'npc.dat holds no NPC (0 bytes).',
      }),
    );
  cards.replaceChildren(...made);
}

function selectPanel(name) {
  for (const panel of ['findings', 'table', 'cards']) {
    const selected = panel === name;
    $(`${panel}-tab`).setAttribute('aria-selected', String(selected));
    $(`${panel}-tab`).tabIndex = selected ? 0 : -1;
    $(panel).hidden = !selected;
  }
  if (name === 'cards' && $('cards').dataset.stale !== '') showTableAndCards();
}

// The texts kept in the browser: their characters, names, encodings and line ends.
function keep() {
  const kept = { current, docs: {} };
  for (const doc of Object.values(docs)) {
    const state = doc === docs[current] ? view.state : doc.state;
    kept.docs[doc.kind] = {
      text: state.sliceDoc(),
      textName: doc.textName,
      dataName: doc.dataName,
      encoding: doc.encoding,
      lineEnd: doc.lineEnd,
      dirty: doc.dirty,
    };
  }
  try {
    localStorage.setItem(storageKey, JSON.stringify(kept));
  } catch {
    status("The texts could not be kept in the browser's storage.");
  }
}

function restore() {
  let kept = null;
  try {
    kept = JSON.parse(localStorage.getItem(storageKey) ?? 'null');
  } catch {
    kept = null;
  }
  for (const doc of Object.values(docs)) {
    const saved = kept?.docs?.[doc.kind];
    if (saved && typeof saved.text === 'string') {
      Object.assign(doc, {
        textName: saved.textName ?? doc.textName,
        dataName: saved.dataName ?? doc.dataName,
        encoding: saved.encoding === 'utf8' ? 'utf8' : 'cp437',
        lineEnd: ['\r\n', '\r', '\n'].includes(saved.lineEnd) ? saved.lineEnd : '\r\n',
        dirty: Boolean(saved.dirty),
      });
      doc.state = makeState(doc, saved.text);
    } else {
      doc.state = makeState(doc, '');
    }
  }
  if (kept && kinds[kept.current]) current = kept.current;
}

// The roles of the lines in words, as the language server's hover shows them: made when a line
// is hovered, once for each version of the text.
let hovers = { text: null, lines: [] };
function hoverOf(state, line) {
  const doc = docs[current];
  if (hovers.text !== state.doc || hovers.doc !== doc) {
    const bytes = bytesOf(state.sliceDoc(), doc.encoding).bytes;
    hovers = {
      text: state.doc,
      doc,
      lines: core.lineHovers(doc.kind, bytes, { utf8: doc.encoding === 'utf8' }),
    };
  }
  return hovers.lines[line - 1] ?? '';
}

function makeState(doc, text) {
  return editorState(text, doc.lineEnd, `Text of ${doc.textName}`, [
    roleHovers(hoverOf),
    EditorView.updateListener.of((update) => {
      if (!update.docChanged) return;
      if (!docs[current].dirty) {
        docs[current].dirty = true;
        $(`doc-${current}`).textContent = `${docs[current].textName} •`;
      }
      const typed = update.transactions.some(
        (tr) => tr.isUserEvent('input') || tr.isUserEvent('delete'),
      );
      const now = performance.now();
      scheduleRefresh(typed ? (now - lastKeyAt < 1000 ? lastKeyAt : now) : undefined);
    }),
  ]);
}

// Shows a text in the editor; the editor's state of the text shown before is kept first by
// whoever replaces it (switchTo, openFiles).
function showDoc(kind) {
  current = kind;
  const doc = docs[kind];
  view.setState(doc.state);
  for (const k of Object.keys(kinds)) {
    const tab = $(`doc-${k}`);
    tab.setAttribute('aria-selected', String(k === kind));
    tab.tabIndex = k === kind ? 0 : -1;
    tab.textContent = docs[k].textName + (docs[k].dirty ? ' •' : '');
  }
  for (const input of document.querySelectorAll('input[name=encoding]'))
    input.checked = input.value === doc.encoding;
  $('outline-list').dataset.signature = '';
  refresh();
  showOutline();
  showTableAndCards();
}

// Sets a text's characters anew, as opened.
function switchTo(kind) {
  docs[current].state = view.state;
  showDoc(kind);
}

function setText(doc, bytes, encoding) {
  let text = charactersOf(bytes, encoding);
  if (text === null) {
    status(`${doc.textName} is not UTF-8; it is read as code page 437.`);
    encoding = 'cp437';
    text = charactersOf(bytes, encoding);
  }
  doc.encoding = encoding;
  doc.lineEnd = lineEndOf(bytes);
  doc.state = makeState(doc, text);
  doc.dirty = false;
}

// Opens files: a data file as its text (the dump) and as the file the text is built into, a
// text as itself; texts win over dumps of the same kind.
async function openFiles(files) {
  const known = [];
  const unknown = [];
  for (const file of files) {
    const which = fileOf(file.name);
    if (which) known.push({ file, ...which });
    else unknown.push(file.name);
  }
  known.sort((a, b) => (a.role === b.role ? 0 : a.role === 'data' ? -1 : 1));
  docs[current].state = view.state;
  const opened = [];
  let last = null;
  for (const { file, kind, role } of known) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const doc = docs[kind];
    const name = file.name.split(/[\\/]/).pop();
    if (role === 'data') {
      const utf8 = doc.encoding === 'utf8';
      const dump =
        kind === 'npc' ? core.dumpNpc(bytes, { utf8 }) : core.dumpShop(kind, bytes, 0, { utf8 });
      doc.data = bytes;
      keepData(kind, { name, bytes });
      doc.dataName = name;
      doc.textName = spelledLike(name, kinds[kind].text);
      doc.problems = dump.problems.map((p) => p.replace(/\n$/, ''));
      if (dump.status === 0 || dump.text.length > 0) setText(doc, dump.text, doc.encoding);
      if (dump.status !== 0)
        doc.problems.unshift(`${kinds[kind].dumper}: exit status ${dump.status}`);
    } else {
      doc.textName = name;
      if (!doc.data) doc.dataName = spelledLike(name, kinds[kind].data);
      doc.problems = [];
      setText(doc, bytes, doc.encoding);
    }
    opened.push(name);
    last = kind;
  }
  if (last) showDoc(last);
  const words = [];
  if (opened.length) words.push(`Opened ${opened.join(', ')}.`);
  if (unknown.length) words.push(`Not a file of the game's texts or data: ${unknown.join(', ')}.`);
  status(words.join(' '));
  keep();
  figures.opened = (figures.opened ?? 0) + 1;
}

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function downloadText() {
  const doc = docs[current];
  const { bytes, unmapped } = bytesOf(view.state.sliceDoc(), doc.encoding);
  download(doc.textName, bytes);
  doc.dirty = false;
  $(`doc-${doc.kind}`).textContent = doc.textName;
  status(
    unmapped
      ? `${doc.textName}: ${unmapped} characters that code page 437 lacks are saved as "?".`
      : `Saved ${doc.textName}.`,
  );
  keep();
}

function downloadData() {
  const doc = docs[current];
  const run = runTool(doc, textBytes(doc));
  const built = doc.kind === 'npc' ? run.npcDat : run.data;
  showRun(doc, run);
  if (run.status !== 0 || built === null || (doc.kind !== 'npc' && !doc.data)) return;
  download(doc.dataName, built);
  if (doc.kind !== 'npc') {
    doc.data = built;
    keepData(doc.kind, { name: doc.dataName, bytes: built });
  }
  status(`Saved ${doc.dataName}.`);
}

function setEncoding(encoding) {
  const doc = docs[current];
  if (doc.encoding === encoding) return;
  const bytes = bytesOf(view.state.sliceDoc(), doc.encoding).bytes;
  const dirty = doc.dirty;
  const text = charactersOf(bytes, encoding);
  if (text === null) {
    status(`${doc.textName} is not UTF-8; it stays read as code page 437.`);
    for (const input of document.querySelectorAll('input[name=encoding]'))
      input.checked = input.value === doc.encoding;
    return;
  }
  doc.encoding = encoding;
  doc.state = makeState(doc, text);
  doc.dirty = dirty;
  showDoc(current);
  status(`${doc.textName} is read as ${encoding === 'utf8' ? 'UTF-8' : 'code page 437'}.`);
  keep();
}

function tabKeys(tabs, select) {
  tabs.forEach((tab, i) => {
    tab.addEventListener('keydown', (e) => {
      const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
      if (!step) return;
      let j = i;
      do j = (j + step + tabs.length) % tabs.length;
      while (tabs[j].hidden);
      tabs[j].focus();
      select(j);
      e.preventDefault();
    });
  });
}

function wire() {
  document.querySelector('.skip').addEventListener('click', (e) => {
    e.preventDefault();
    view.focus();
  });
  $('outline-list').addEventListener('keydown', outlineKeys);
  $('open').addEventListener('change', (e) => {
    openFiles([...e.target.files]);
    e.target.value = '';
  });
  $('open-button').addEventListener('click', () => $('open').click());
  const docTabs = Object.keys(kinds).map((k) => $(`doc-${k}`));
  docTabs.forEach((tab) => tab.addEventListener('click', () => switchTo(tab.id.slice(4))));
  tabKeys(docTabs, (j) => switchTo(Object.keys(kinds)[j]));
  const panels = ['findings', 'table', 'cards'];
  const panelTabs = panels.map((p) => $(`${p}-tab`));
  panelTabs.forEach((tab, i) => tab.addEventListener('click', () => selectPanel(panels[i])));
  tabKeys(panelTabs, (j) => selectPanel(panels[j]));
  $('download-text').addEventListener('click', downloadText);
  $('download-data').addEventListener('click', downloadData);
  for (const input of document.querySelectorAll('input[name=encoding]')) {
    input.addEventListener('change', () => input.checked && setEncoding(input.value));
  }
  // Files dropped anywhere on the page.
  let depth = 0;
  document.addEventListener('dragenter', (e) => {
    e.preventDefault();
    if (++depth === 1) document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => {
    if (--depth === 0) document.body.classList.remove('dropping');
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    depth = 0;
    document.body.classList.remove('dropping');
    if (e.dataTransfer?.files?.length) openFiles([...e.dataTransfer.files]);
  });
  window.addEventListener('beforeunload', (e) => {
    keep();
    if (Object.values(docs).some((doc) => doc.dirty)) {
      e.preventDefault();
      e.returnValue = '';
    }
  });
}

async function start() {
  try {
    core = await globalThis.gamedataReady;
  } catch (error) {
    status(`The tools could not be loaded: ${error?.message ?? error}`);
    return;
  }
  restore();
  for (const [kind, file] of Object.entries(await keptData())) {
    if (!docs[kind] || !(file?.bytes instanceof Uint8Array)) continue;
    docs[kind].data = file.bytes;
    docs[kind].dataName = file.name;
  }
  const host = $('editor');
  const root = host.attachShadow({ mode: 'open' });
  view = new EditorView({ state: docs[current].state, parent: root, root });
  wire();
  showDoc(current);
  document.body.classList.add('ready');
  figures.loadedAt = performance.now();
  // What the page shows, for the tests and the benchmark.
  window.gamedataPage.view = view;
  // Whether a run or the slower parts behind the last change are still to come.
  window.gamedataPage.busy = ({ all = false } = {}) =>
    refreshPending || rolesTimer !== null || (all && laterTimer !== null);
  window.gamedataPage.shown = () => {
    const doc = docs[current];
    return {
      kind: doc.kind,
      textName: doc.textName,
      dataName: doc.dataName,
      status: doc.run?.status,
      findings: doc.run?.findings ?? [],
      roles: view.state.field(rolesField),
      lines: view.state.doc.lines,
    };
  };
  status(
    docs[current].state.doc.length
      ? 'Texts restored from the browser.'
      : 'Open or drop npc.txt, wep.txt, arm.txt or a data file.',
  );
}

start();
