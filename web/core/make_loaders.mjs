// Writes the web module's folder: gamedata.wasm, gamedata.mjs (an ES module that loads the .wasm
// beside it, in a page by fetch and in node from the file) and gamedata.js (a classic script with
// the .wasm inside it, for a page opened from a file, where module scripts and fetch are
// refused). Both wrap the same emscripten output (built for a page, handed the module's bytes)
// and the same functions (gamedata_api.js).
//
//   node make_loaders.mjs GLUE.js MODULE.wasm gamedata_api.js FOLDER

import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [gluePath, wasmPath, apiPath, folder] = process.argv.slice(2);
// The glue's own export to CommonJS or AMD is cut off: the loaders export in their own way.
const glueText = readFileSync(gluePath, 'utf8');
const glueExport = glueText.indexOf("if (typeof exports === 'object' && typeof module === 'object')");
const glue = glueExport < 0 ? glueText : glueText.slice(0, glueExport);
const wasm = readFileSync(wasmPath);
const api = readFileSync(apiPath, 'utf8');
mkdirSync(folder, { recursive: true });

const heading = (what) =>
  `// gamedata: the tools' compile, update and dump as WebAssembly; ${what}.\n` +
  '// Built from the project\'s own sources; see doc/web.md for its functions.\n';

const moduleText = `${heading('the ES module, beside gamedata.wasm')}
${glue}
${api}
const wasmUrl = new URL('./gamedata.wasm', import.meta.url);

async function wasmBytes() {
  if (wasmUrl.protocol === 'file:' && typeof process === 'object' && process.versions?.node) {
    // A name the page's bundler leaves alone: the page never takes this way.
    const files = 'node:fs/promises';
    const { readFile } = await import(files);
    return new Uint8Array(await readFile(wasmUrl));
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(\`gamedata.wasm: \${response.status} \${response.statusText}\`);
  return new Uint8Array(await response.arrayBuffer());
}

const gamedata = makeGamedata(
  await createGamedataCore({ ...quietCore, wasmBinary: await wasmBytes() }));
export const ready = Promise.resolve(gamedata);
export const load = () => ready;
export const {
  compileNpc, updateShop, dumpNpc, dumpShop, lineRoles, lineHovers, quickFixes,
} = gamedata;
export default gamedata;
`;

const scriptText = `${heading('the classic script, with the .wasm inside it')}
(function () {
${glue}
${api}
const wasmBase64 = '${wasm.toString('base64')}';

function wasmBytes() {
  const binary = atob(wasmBase64);
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; ++at) bytes[at] = binary.charCodeAt(at);
  return bytes;
}

globalThis.gamedataReady = createGamedataCore({ ...quietCore, wasmBinary: wasmBytes() })
  .then(makeGamedata);
})();
`;

writeFileSync(join(folder, 'gamedata.wasm'), wasm);
writeFileSync(join(folder, 'gamedata.mjs'), moduleText);
writeFileSync(join(folder, 'gamedata.js'), scriptText);
