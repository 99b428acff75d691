// Builds the page into one folder of static files: index.html, page.css, page.js (the page and
// its editor bundled into one classic script) and gamedata.js (the tools' core with its
// WebAssembly inside). Usage: node build.mjs CORE_SCRIPT OUT_DIR
import { build } from 'esbuild';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [core, out] = process.argv.slice(2);
if (!core || !out) {
  console.error('usage: node build.mjs CORE_SCRIPT OUT_DIR');
  process.exit(64);
}
const here = dirname(fileURLToPath(import.meta.url));
mkdirSync(out, { recursive: true });
await build({
  entryPoints: [join(here, 'src', 'page.js')],
  bundle: true,
  format: 'iife',
  minify: true,
  target: ['chrome100', 'firefox100', 'safari15'],
  outfile: join(out, 'page.js'),
  legalComments: 'none',
  logLevel: 'warning',
});
copyFileSync(join(here, 'index.html'), join(out, 'index.html'));
copyFileSync(join(here, 'page.css'), join(out, 'page.css'));
copyFileSync(core, join(out, 'gamedata.js'));
