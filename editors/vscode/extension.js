// Starts gamedata-ls for the texts of the game: npc.txt, wep.txt and arm.txt, and the other
// names that the setting gamedata.files gives.
'use strict';

const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function documentSelector(files) {
  const selector = [
    { scheme: 'file', language: 'gamedata-npc' },
    { scheme: 'file', language: 'gamedata-shop' },
    { scheme: 'untitled', language: 'gamedata-npc' },
    { scheme: 'untitled', language: 'gamedata-shop' },
  ];
  for (const pattern of Object.keys(files || {})) {
    selector.push({ scheme: 'file', pattern: pattern.includes('/') ? pattern : `**/${pattern}` });
  }
  return selector;
}

function activate(context) {
  const settings = vscode.workspace.getConfiguration('gamedata');
  const command = settings.get('serverPath') || 'gamedata-ls';
  const files = settings.get('files') || {};
  const server = { command, transport: TransportKind.stdio };
  client = new LanguageClient(
    'gamedata',
    'Game data texts',
    { run: server, debug: server },
    {
      documentSelector: documentSelector(files),
      initializationOptions: { gamedata: { files, utf8: settings.get('utf8') === true } },
      synchronize: { configurationSection: 'gamedata' },
    },
  );
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
