// The web module's figures: the time of a whole compile of an NPC text with the findings and the
// table (what the page runs on each change of the text), the roles of its lines, the dump of
// the npc.dat it gives, the quick fixes of the text with the line count of its last NPC's first
// keyword one too high, at 1, 100 and 1,000 NPCs (the median of 21 runs each, after 3 runs not
// counted), the first load of each loader, and the sizes of the folder's files. Not a test: it
// prints what it measures.
//
//   node bench/web_module.mjs [build/web/site]

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';

const site = resolve(process.argv[2] ?? 'build/web/site');

let started = performance.now();
const gamedata = await import(pathToFileURL(join(site, 'gamedata.mjs')).href);
const moduleLoad = performance.now() - started;

started = performance.now();
const context = vm.createContext({ atob, TextDecoder, WebAssembly });
vm.runInContext(readFileSync(join(site, 'gamedata.js'), 'utf8'), context);
await context.gamedataReady;
const scriptLoad = performance.now() - started;

// An NPC text of count blocks, each with three Huh lines and five keywords of five lines.
function npcText(count) {
  const lines = ['Generated for the benchmark'];
  for (let npc = 0; npc < count; ++npc) {
    lines.push(`#@Villager ${npc}`, '3', 'Eh?', 'What was that?', 'Speak up.', '5');
    for (let keyword = 0; keyword < 5; ++keyword) {
      lines.push(`word${keyword}`, '5');
      for (let line = 0; line < 5; ++line) lines.push(`Answer ${line} about word ${keyword} of ${npc}.`);
    }
  }
  lines.push('EOF', '');
  return new Uint8Array(Buffer.from(lines.join('\r\n'), 'latin1'));
}

function median(run) {
  for (let warm = 0; warm < 3; ++warm) run();
  const times = [];
  for (let sample = 0; sample < 21; ++sample) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[10];
}

const ms = (value) => `${value.toFixed(2)} ms`;
console.log(`web module in ${site}`);
for (const name of readdirSync(site).sort()) {
  console.log(`  ${name.padEnd(16)} ${String(statSync(join(site, name)).size).padStart(9)} bytes`);
}
console.log(`first load: gamedata.mjs ${ms(moduleLoad)}, gamedata.js ${ms(scriptLoad)}`);
console.log('median of 21 runs:      compileNpc   lineRoles     dumpNpc  quickFixes');
for (const count of [1, 100, 1000]) {
  const text = npcText(count);
  const { status, npcDat } = gamedata.compileNpc(text, {});
  if (status !== 0) throw new Error(`the text of ${count} NPCs does not compile: ${status}`);
  const compile = median(() => gamedata.compileNpc(text, {}));
  const roles = median(() => gamedata.lineRoles('npc', text));
  const dump = median(() => gamedata.dumpNpc(npcDat, {}));
  // The last block's first keyword: "word0" and its count "5" follow its six first lines.
  const lines = Buffer.from(text).toString('latin1').split('\r\n');
  const countLine = lines.lastIndexOf('word0') + 1;
  lines[countLine] = '6';
  const wrong = new Uint8Array(Buffer.from(lines.join('\r\n'), 'latin1'));
  if (gamedata.quickFixes('npc', wrong).length !== 1) throw new Error(`no fix at ${count} NPCs`);
  const fixes = median(() => gamedata.quickFixes('npc', wrong));
  const label = `${count} NPCs (${Math.round(text.length / 1000)} kB)`;
  console.log(`  ${label.padEnd(20)} ${ms(compile).padStart(11)} ${ms(roles).padStart(11)} ${ms(dump).padStart(11)} ${ms(fixes).padStart(11)}`);
}
