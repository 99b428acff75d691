// Builds the page into a folder: index.html, page.css and page.js, the page and its editor
// bundled into one classic script (a page opened from a file may run no module script). The
// folder is the one that holds the web module's gamedata.js.
//
//   node build.mjs NODE_MODULES FOLDER
import { copyFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [modules, folder] = process.argv.slice(2);
if (!modules || !folder) {
  console.error('usage: node build.mjs NODE_MODULES FOLDER');
  process.exit(64);
}
const here = dirname(fileURLToPath(import.meta.url));
const { build } = createRequire(join(resolve(modules), 'package.json'))('esbuild');
mkdirSync(folder, { recursive: true });
await build({
  entryPoints: [join(here, 'src', 'page.js')],
  bundle: true,
  format: 'iife',
  minify: true,
  target: ['chrome100', 'firefox100', 'safari15'],
  nodePaths: [resolve(modules)],
  outfile: join(folder, 'page.js'),
  legalComments: 'none',
  logLevel: 'warning',
});
copyFileSync(join(here, 'index.html'), join(folder, 'index.html'));
copyFileSync(join(here, 'page.css'), join(folder, 'page.css'));
