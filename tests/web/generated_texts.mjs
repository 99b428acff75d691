// Generated source texts for the comparison of the web module with the programs: NPC texts and
// shop texts that cover the counts on both sides of their limits, names and lines on both sides
// of their cuts, code page 437 and UTF-8 characters, the line ends, a missing "EOF" line, a
// Ctrl-Z, and texts cut off inside a block. The same index always gives the same bytes.

// A small generator of its own (mulberry32), so that a failure names a text that can be made
// again.
export function randomOf(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    below: (n) => Math.floor(next() * n),
    chance: (p) => next() < p,
    pick: (list) => list[Math.floor(next() * list.length)],
  };
}

const words = ['well', 'bread', 'iron', 'north', 'pass', 'guard', 'dawn', 'coal', 'the', 'a',
               'Marta', 'smith', 'road', 'river', 'hill', 'stair', 'night', 'gold'];
// Characters above 127: as code page 437 bytes, and as the same characters in UTF-8.
const highCodePage = [0x81, 0x82, 0x84, 0x94, 0x9a, 0xe1, 0xb0, 0xdb];
const highUtf8 = ['ü', 'é', 'ä', 'ö', 'Ü', 'ß', '░', '█'];

// A line of about length characters (as bytes of code page 437, or as UTF-8).
function lineOf(random, length, utf8, high) {
  const parts = [];
  let size = 0;
  while (size < length) {
    if (high && random.chance(0.15)) {
      const at = random.below(highCodePage.length);
      parts.push(utf8 ? Buffer.from(highUtf8[at], 'utf8') : Buffer.from([highCodePage[at]]));
      size += 1;
    } else {
      const word = random.pick(words);
      parts.push(Buffer.from(size === 0 ? word : ` ${word}`, 'latin1'));
      size += word.length + (size === 0 ? 0 : 1);
    }
  }
  return Buffer.concat(parts);
}

// A count as its line: mostly right, else on the other side of its limit, or no number.
function countLine(random, count, limit) {
  if (random.chance(0.85)) return String(count);
  return random.pick([String(limit + 1), String(limit), '0', '-1', 'x', ` ${count}`, '']);
}

// Lengths on both sides of a cut (limit characters kept).
const lengthNear = (random, limit) =>
  random.chance(0.7) ? 1 + random.below(limit) : random.pick([limit, limit + 1, limit + 9]);

function assemble(random, lines) {
  const end = random.chance(0.8) ? '\r\n' : random.chance(0.8) ? '\n' : '\r';
  const parts = [];
  lines.forEach((line, at) => {
    parts.push(Buffer.isBuffer(line) ? line : Buffer.from(line, 'latin1'));
    if (at < lines.length - 1 || random.chance(0.8)) parts.push(Buffer.from(end, 'latin1'));
  });
  if (random.chance(0.05)) parts.push(Buffer.from([0x1a]), Buffer.from('#@behind\r\n'));
  return new Uint8Array(Buffer.concat(parts));
}

// NPC text number index, and whether it is UTF-8.
export function npcText(index) {
  const random = randomOf(0x4e5043 + index * 7919);
  const utf8 = index % 5 === 4;
  const high = index % 3 !== 0;
  const lines = [];
  for (let comments = random.below(3); comments > 0; --comments) {
    lines.push(lineOf(random, 10 + random.below(30), utf8, high));
  }
  const npcs = index % 17 === 5 ? 0 : 1 + random.below(index % 11 === 0 ? 12 : 4);
  for (let npc = 0; npc < npcs; ++npc) {
    lines.push(Buffer.concat([Buffer.from('#@'), lineOf(random, lengthNear(random, 15), utf8, high)]));
    const huh = random.below(4);
    lines.push(countLine(random, huh, 3));
    for (let at = 0; at < huh; ++at) lines.push(lineOf(random, lengthNear(random, 60), utf8, high));
    const keywords = random.below(6);
    lines.push(countLine(random, keywords, 5));
    for (let keyword = 0; keyword < keywords; ++keyword) {
      lines.push(lineOf(random, lengthNear(random, 15), utf8, high));
      const answer = random.below(6);
      lines.push(countLine(random, answer, 5));
      for (let at = 0; at < answer; ++at) {
        lines.push(lineOf(random, lengthNear(random, 75), utf8, high));
      }
    }
    if (random.chance(0.3)) lines.push('');
  }
  if (random.chance(0.08)) lines.splice(random.below(lines.length + 1));  // cut off
  if (random.chance(0.75)) lines.push(random.pick(['EOF', 'eof', 'EOF']));
  if (random.chance(0.1)) lines.push('#@After the end', '1', 'ignored');
  return { text: assemble(random, lines), utf8 };
}

// Shop text number index for the shop of kind ("wep" or "arm").
export function shopText(kind, index) {
  const random = randomOf((kind === 'wep' ? 0x574550 : 0x41524d) + index * 104729);
  const utf8 = index % 4 === 3;
  const lines = [`${kind === 'wep' ? 'Weapon' : 'Armour'} shop stock`];
  for (let at = 1; at < 7; ++at) lines.push(lineOf(random, 5 + random.below(20), utf8, true));
  const items = index % 9 === 4 ? random.below(3) : random.chance(0.7) ? 15 : random.below(17);
  for (let item = 0; item < items; ++item) {
    lines.push(lineOf(random, random.chance(0.15) ? random.pick([255, 256]) : 1 + random.below(25),
                      utf8, true));
    lines.push(random.chance(0.9) ? String(random.below(60000)) : random.pick(['-5', '70000', 'x', '']));
    lines.push(random.chance(0.9) ? String(random.below(256)) : random.pick(['256', '255', '0', '-1']));
    lines.push(random.chance(0.9) ? String(random.below(256)) : random.pick(['256', '255', 'ab']));
    if (item < items - 1) lines.push('-----');
  }
  return { text: assemble(random, lines), utf8 };
}

// The bytes of a data file of count records of size bytes: zeros, or noise.
export function dataFile(index, size, count, noise) {
  const random = randomOf(0x444154 + index);
  const bytes = new Uint8Array(size * count);
  if (noise) for (let at = 0; at < bytes.length; ++at) bytes[at] = random.below(256);
  return bytes;
}
