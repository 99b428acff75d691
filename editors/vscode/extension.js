// Starts gamedata-ls for the texts of the game: npc.txt, wep.txt and arm.txt, and the other
// names that the setting gamedata.files gives; and runs the game data tools on them from the
// editor (compile or update, dump a data file).
'use strict';

const vscode = require('vscode');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const { LanguageClient, TransportKind, ErrorAction, CloseAction, State } = require('vscode-languageclient/node');

// The language client, whose own error messages go to its output channel only: when the server
// cannot be started or keeps ending, the one notification is the extension's (showNoServer).
class QuietLanguageClient extends LanguageClient {
  error(message, data) {
    super.error(message, data, false);
  }
}

// One language for each kind of text: gamedata-ls takes the kind from the language id, so an
// untitled text or one under another name switched to a language is read as that kind.
const kindLanguage = { npc: 'gamedata-npc', wep: 'gamedata-wep', arm: 'gamedata-arm' };
const languages = Object.values(kindLanguage);
const executableSuffix = process.platform === 'win32' ? '.exe' : '';

let client;
let output;
let noServerShown = false;

// A program to start: a path (absolute, or with a directory part) must be a file that can be
// run; a bare name is looked for on the extension host's PATH (and with PATHEXT on Windows).
function findProgram(command) {
  const runnable = (file) => {
    try {
      const stat = fs.statSync(file);
      if (!stat.isFile()) return false;
      if (process.platform !== 'win32') fs.accessSync(file, fs.constants.X_OK);
      return true;
    } catch (error) {
      return false;
    }
  };
  if (command.includes('/') || command.includes('\\') || path.isAbsolute(command)) {
    return runnable(command) ? command : undefined;
  }
  const suffixes =
    process.platform === 'win32'
      ? [''].concat((process.env.PATHEXT || '.EXE;.CMD;.BAT').split(';').filter(Boolean))
      : [''];
  for (const directory of (process.env.PATH || '').split(path.delimiter)) {
    if (!directory) continue;
    for (const suffix of suffixes) {
      const file = path.join(directory, command + suffix);
      if (runnable(file)) return file;
    }
  }
  return undefined;
}

// A value the user set (in the user's, the workspace's or the folder's settings), not the default.
function userValue(section, name) {
  const inspected = vscode.workspace.getConfiguration(section).inspect(name);
  if (!inspected) return undefined;
  for (const value of [inspected.workspaceFolderValue, inspected.workspaceValue, inspected.globalValue]) {
    if (value !== undefined && value !== '') return value;
  }
  return undefined;
}

// The programs the platform packages carry, in bin/ of the extension.
function carried(context, name) {
  const file = path.join(context.extensionPath, 'bin', name + executableSuffix);
  if (!fs.existsSync(file)) return undefined;
  if (process.platform !== 'win32') {
    try {
      fs.accessSync(file, fs.constants.X_OK);
    } catch (error) {
      try {
        fs.chmodSync(file, 0o755); // an unpacker that dropped the mode
      } catch (chmodError) {
        return undefined;
      }
    }
  }
  return file;
}

// The server: gamedata.serverPath when set, else the one the extension carries, else
// gamedata-ls on PATH. Gives { command } or { problem } saying why none can be started.
function resolveServer(context) {
  const set = userValue('gamedata', 'serverPath');
  if (set !== undefined) {
    const found = findProgram(set);
    if (found) return { command: found };
    return {
      problem:
        `The language server set in gamedata.serverPath, "${set}", is not a program that can be ` +
        'started. Set gamedata.serverPath to the full path of gamedata-ls' +
        `${executableSuffix}, or clear it to use the server this extension carries.`,
    };
  }
  const inside = carried(context, 'gamedata-ls');
  if (inside) return { command: inside };
  const onPath = findProgram('gamedata-ls');
  if (onPath) return { command: onPath };
  return {
    problem:
      `This package of the extension carries no language server for ${process.platform}-` +
      `${process.arch}, and gamedata-ls${executableSuffix} is not on PATH. Install the package ` +
      'made for your platform, or set gamedata.serverPath to the full path of gamedata-ls' +
      `${executableSuffix}.`,
  };
}

function showNoServer(problem) {
  if (noServerShown) return;
  noServerShown = true;
  vscode.window
    .showErrorMessage(`Game data texts: no language server. ${problem}`, 'Open Settings')
    .then((choice) => {
      if (choice) vscode.commands.executeCommand('workbench.action.openSettings', 'gamedata.serverPath');
    });
}

function documentSelector(files) {
  const selector = [];
  for (const language of languages) {
    selector.push({ scheme: 'file', language }, { scheme: 'untitled', language });
  }
  for (const pattern of Object.keys(files || {})) {
    selector.push({ scheme: 'file', pattern: pattern.includes('/') ? pattern : `**/${pattern}` });
  }
  return selector;
}

// The texts are code page 437 on disk unless gamedata.utf8 is set: the extension's defaults say
// cp437 for its languages, and the setting overrides them with UTF-8 where it is set.
async function applyEncoding() {
  const inspected = vscode.workspace.getConfiguration('gamedata').inspect('utf8');
  const targets = [
    [inspected.globalValue, vscode.ConfigurationTarget.Global],
    [inspected.workspaceValue, vscode.ConfigurationTarget.Workspace],
  ];
  for (const [value, target] of targets) {
    if (target === vscode.ConfigurationTarget.Workspace && !vscode.workspace.workspaceFolders) continue;
    for (const languageId of languages) {
      const files = vscode.workspace.getConfiguration('files', { languageId });
      const current = files.inspect('encoding');
      const own = target === vscode.ConfigurationTarget.Global
        ? current.globalLanguageValue
        : current.workspaceLanguageValue;
      if (value === true && own !== 'utf8') {
        await files.update('encoding', 'utf8', target, true);
      } else if (value !== true && own === 'utf8') {
        await files.update('encoding', undefined, target, true);
      }
    }
  }
}

function reportEncoding(error) {
  outputChannel().appendLine(
    `gamedata.utf8: files.encoding could not be set for the texts: ${error && error.message ? error.message : error}`,
  );
}

// The names of gamedata.files become file associations of the languages, where gamedata.files is
// set: the editor then reads such a text in its language's encoding from the start (a language
// given to a text already read does not read its bytes again). Associations are only added, but for the ones earlier versions wrote with their one shop
// language, gamedata-shop, which now name the language of their kind.
async function applyAssociations() {
  const inspected = vscode.workspace.getConfiguration('gamedata').inspect('files');
  const associations = vscode.workspace.getConfiguration('files').inspect('associations');
  const targets = [
    [inspected.globalValue, associations.globalValue, vscode.ConfigurationTarget.Global],
    [inspected.workspaceValue, associations.workspaceValue, vscode.ConfigurationTarget.Workspace],
  ];
  for (const [files, current, target] of targets) {
    if (!files || (target === vscode.ConfigurationTarget.Workspace && !vscode.workspace.workspaceFolders)) continue;
    const wanted = { ...(current || {}) };
    for (const [pattern, kind] of Object.entries(files)) {
      // A pattern with a slash names the end of a path, as gamedata-ls reads it.
      const glob = pattern.includes('/') && !pattern.startsWith('**/') ? `**/${pattern}` : pattern;
      // gamedata-shop is the one shop language of earlier versions, which they wrote here.
      if (kindLanguage[kind] && (!wanted[glob] || wanted[glob] === 'gamedata-shop')) wanted[glob] = kindLanguage[kind];
    }
    if (JSON.stringify(wanted) !== JSON.stringify(current || {})) {
      await vscode.workspace.getConfiguration('files').update('associations', wanted, target);
    }
  }
}

function reportAssociations(error) {
  outputChannel().appendLine(
    `gamedata.files: files.associations could not be set for its names: ${error && error.message ? error.message : error}`,
  );
}

// A text named in gamedata.files that was opened before its association was set gets the
// language of its kind (its bytes are read in the encoding it was opened with until it is opened
// again).
function languageOfSetting(document) {
  if (document.uri.scheme !== 'file' || languages.includes(document.languageId)) return undefined;
  const files = vscode.workspace.getConfiguration('gamedata').get('files') || {};
  for (const [pattern, kind] of Object.entries(files)) {
    const filter = { scheme: 'file', pattern: pattern.includes('/') ? pattern : `**/${pattern}` };
    if (kindLanguage[kind] && vscode.languages.match(filter, document) > 0) return kindLanguage[kind];
  }
  return undefined;
}

function startClient(context) {
  if (client) return;
  const server = resolveServer(context);
  if (!server.command) {
    showNoServer(server.problem);
    return;
  }
  const settings = vscode.workspace.getConfiguration('gamedata');
  const files = settings.get('files') || {};
  const run = { command: server.command, transport: TransportKind.stdio };
  const restarts = [];
  let answered = false;
  client = new QuietLanguageClient(
    'gamedata',
    'Game data texts',
    { run, debug: run },
    {
      documentSelector: documentSelector(files),
      initializationOptions: { gamedata: { files, utf8: settings.get('utf8') === true } },
      synchronize: { configurationSection: 'gamedata' },
      initializationFailedHandler: (error) => {
        showNoServer(`${server.command} did not start: ${error && error.message ? error.message : error}.`);
        return false;
      },
      errorHandler: {
        error: () => ({ action: ErrorAction.Continue, handled: true }),
        // A server that stops is started again, up to four times in three minutes; then one
        // notification says so. One that never answered is not started again.
        closed: () => {
          if (!answered) {
            showNoServer(`${server.command} ended before it answered.`);
            return { action: CloseAction.DoNotRestart, handled: true };
          }
          const now = Date.now();
          restarts.push(now);
          while (restarts.length && now - restarts[0] > 180000) restarts.shift();
          if (restarts.length <= 4) return { action: CloseAction.Restart, handled: true };
          showNoServer(`${server.command} stopped ${restarts.length} times in three minutes.`);
          return { action: CloseAction.DoNotRestart, handled: true };
        },
      },
    },
  );
  context.subscriptions.push(
    client,
    client.onDidChangeState((change) => {
      if (change.newState === State.Running) answered = true;
    }),
  );
  client.start().catch((error) => {
    showNoServer(`${server.command} could not be started: ${error && error.message ? error.message : error}.`);
  });
}

// The tools run from the editor: the ones carried beside the server, else those on PATH.
function findTool(context, name) {
  const set = userValue('gamedata', 'serverPath');
  if (set !== undefined && (set.includes('/') || set.includes('\\'))) {
    const besideServer = path.join(path.dirname(set), name + executableSuffix);
    if (findProgram(besideServer)) return besideServer;
  }
  return carried(context, name) || findProgram(name);
}

function kindOf(document) {
  const base = path.basename(document.uri.fsPath).toLowerCase();
  for (const kind of ['npc', 'wep', 'arm']) {
    if (base === `${kind}.txt` || base === `${kind}.dat` || base === `${kind}shop.dat`) return kind;
  }
  const files = vscode.workspace.getConfiguration('gamedata').get('files') || {};
  for (const [pattern, kind] of Object.entries(files)) {
    const filter = { scheme: 'file', pattern: pattern.includes('/') ? pattern : `**/${pattern}` };
    if (vscode.languages.match(filter, document) > 0) return kind;
  }
  for (const [kind, language] of Object.entries(kindLanguage)) {
    if (document.languageId === language) return kind;
  }
  return undefined;
}

// Runs a tool; gives its status, standard output and standard error as bytes.
function runTool(program, args, cwd) {
  return new Promise((resolve) => {
    const child = childProcess.spawn(program, args, { cwd, windowsHide: true });
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.on('error', (error) => resolve({ status: undefined, error, stdout: Buffer.alloc(0), stderr: Buffer.alloc(0) }));
    child.on('close', (status) => resolve({ status, stdout: Buffer.concat(out), stderr: Buffer.concat(err) }));
  });
}

// The tools' output is code page 437 unless --utf8 is given: the characters of its bytes from 128.
const cp437High =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ';

function decodeOutput(bytes, utf8) {
  if (utf8) return new TextDecoder('utf-8').decode(bytes);
  let text = '';
  for (const byte of bytes) text += byte < 128 ? String.fromCharCode(byte) : cp437High[byte - 128];
  return text;
}

function outputChannel() {
  if (!output) output = vscode.window.createOutputChannel('Game data tools');
  return output;
}

function shopData(kind, folder) {
  const set = userValue('gamedata', kind === 'wep' ? 'weaponShopData' : 'armourShopData');
  if (set !== undefined) return path.isAbsolute(set) ? set : path.join(folder, set);
  const wanted = `${kind}shop.dat`;
  const found = fs.readdirSync(folder).find((name) => name.toLowerCase() === wanted);
  return found ? path.join(folder, found) : undefined;
}

async function compileCommand(context) {
  const editor = vscode.window.activeTextEditor;
  const channel = outputChannel();
  channel.show(true);
  if (!editor || editor.document.uri.scheme !== 'file') {
    channel.appendLine('Compile: open npc.txt, wep.txt or arm.txt (saved as a file) first.');
    return;
  }
  const document = editor.document;
  const kind = kindOf(document);
  const base = path.basename(document.uri.fsPath).toLowerCase();
  if (!kind || base !== `${kind}.txt`) {
    channel.appendLine(
      `Compile: ${path.basename(document.uri.fsPath)} is not npc.txt, wep.txt or arm.txt; ` +
        'the tools read only those names in their folder.',
    );
    return;
  }
  if (document.isDirty && !(await document.save())) {
    channel.appendLine(`Compile: ${document.uri.fsPath} was not saved; nothing was run.`);
    return;
  }
  const name = { npc: 'npcmake', wep: 'wepmake', arm: 'armmake' }[kind];
  const program = findTool(context, name);
  const folder = path.dirname(document.uri.fsPath);
  if (!program) {
    channel.appendLine(`Compile: no ${name}${executableSuffix} in this package, beside gamedata.serverPath or on PATH.`);
    return;
  }
  const utf8 = vscode.workspace.getConfiguration('gamedata').get('utf8') === true;
  const args = utf8 ? ['--utf8'] : [];
  if (kind !== 'npc') {
    const data = shopData(kind, folder);
    if (!data) {
      channel.appendLine(
        `Compile: no ${kind}shop.dat in ${folder}; set gamedata.` +
          `${kind === 'wep' ? 'weaponShopData' : 'armourShopData'} to the data file to update.`,
      );
      return;
    }
    args.unshift('--data', data);
  }
  channel.appendLine(`$ ${name} ${args.join(' ')}    (in ${folder})`);
  const result = await runTool(program, args, folder);
  if (result.error) {
    channel.appendLine(`${name}: could not be started: ${result.error.message}`);
    return;
  }
  channel.append(decodeOutput(result.stdout, utf8));
  channel.append(decodeOutput(result.stderr, utf8));
  channel.appendLine(`${name} ended with ${result.status}`);
}

async function dumpCommand(context, uri) {
  const channel = outputChannel();
  let file = uri && uri.fsPath;
  if (!file && vscode.window.activeTextEditor) {
    const active = vscode.window.activeTextEditor.document.uri;
    if (active.scheme === 'file' && /\.dat$/i.test(active.fsPath)) file = active.fsPath;
  }
  if (!file) {
    const chosen = await vscode.window.showOpenDialog({
      canSelectMany: false,
      filters: { 'Data files': ['dat', 'DAT'] },
      openLabel: 'Dump',
    });
    if (!chosen || !chosen.length) return;
    file = chosen[0].fsPath;
  }
  const base = path.basename(file).toLowerCase();
  const kind = base.startsWith('wep') ? 'wep' : base.startsWith('arm') ? 'arm' : 'npc';
  const name = `${kind}dump`;
  const program = findTool(context, name);
  if (!program) {
    channel.show(true);
    channel.appendLine(`Dump: no ${name}${executableSuffix} in this package, beside gamedata.serverPath or on PATH.`);
    return;
  }
  const utf8 = vscode.workspace.getConfiguration('gamedata').get('utf8') === true;
  const args = (utf8 ? ['--utf8'] : []).concat(kind === 'npc' ? [file] : ['--data', file]);
  const result = await runTool(program, args, path.dirname(file));
  if (result.error || result.status !== 0) {
    channel.show(true);
    channel.appendLine(`$ ${name} ${args.join(' ')}`);
    channel.append(result.error ? `${result.error.message}\n` : decodeOutput(result.stderr, utf8));
    channel.appendLine(`${name} ended with ${result.error ? 'no start' : result.status}`);
    return;
  }
  const document = await vscode.workspace.openTextDocument({
    content: decodeOutput(result.stdout, utf8),
    language: kindLanguage[kind],
  });
  await vscode.window.showTextDocument(document, { preview: false });
}

function activate(context) {
  context.subscriptions.push(
    vscode.commands.registerCommand('gamedata.compile', () => compileCommand(context)),
    vscode.commands.registerCommand('gamedata.dump', (uri) => dumpCommand(context, uri)),
  );
  const consider = (document) => {
    const language = languageOfSetting(document);
    if (language) {
      vscode.languages.setTextDocumentLanguage(document, language);
      return;
    }
    const files = vscode.workspace.getConfiguration('gamedata').get('files') || {};
    if (vscode.languages.match(documentSelector(files), document) > 0) startClient(context);
  };
  context.subscriptions.push(
    vscode.workspace.onDidOpenTextDocument(consider),
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (event.affectsConfiguration('gamedata.utf8')) applyEncoding().catch(reportEncoding);
      if (event.affectsConfiguration('gamedata.files')) applyAssociations().catch(reportAssociations);
    }),
  );
  applyEncoding().catch(reportEncoding);
  applyAssociations().catch(reportAssociations);
  vscode.workspace.textDocuments.forEach(consider);
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate, findProgram };
