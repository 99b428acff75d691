// NPC texts made from a seed, for comparing the page's compile with npcmake's: blocks within
// and beyond every field's limit, counts off by one (too high, too low), counts of 6 and more
// and counts that are not plain numbers, bytes above 127, blanks around names, comment lines,
// an "eof" in lower case or no EOF line at all, and CR LF, CR or LF line ends.

function random(seed) {
  let state = seed >>> 0 || 1;
  return () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state / 4294967296;
  };
}

const words = ['iron', 'river', 'bread', 'ember', 'salt', 'wolf', 'tower', 'coin', 'rain', 'road'];
const high = [0x80, 0x81, 0x82, 0x8e, 0x94, 0x99, 0x9a, 0xa4, 0xa5, 0xb0, 0xc4, 0xdb, 0xe1, 0xfe, 0xff];

export function npcText(seed) {
  const r = random(seed * 7919 + 17);
  const pick = (list) => list[Math.floor(r() * list.length)];
  const upTo = (n) => Math.floor(r() * (n + 1));
  const lineEnd = r() < 0.7 ? [13, 10] : r() < 0.5 ? [13] : [10];
  const bytes = [];
  const line = (chars) => {
    for (const c of chars) bytes.push(c);
    bytes.push(...lineEnd);
  };
  const textOf = (length) => {
    const out = [];
    while (out.length < length) {
      if (out.length) out.push(32);
      if (r() < 0.15) out.push(pick(high));
      else for (const c of pick(words)) out.push(c.charCodeAt(0));
    }
    return out.slice(0, length);
  };
  const ascii = (s) => [...s].map((c) => c.charCodeAt(0));
  // A count as written: mostly right, sometimes one off, now and then beyond the limit or not a
  // number at all.
  const written = (n) => {
    const x = r();
    if (x < 0.06) return ascii(String(n + 1));
    if (x < 0.1 && n > 0) return ascii(String(n - 1));
    if (x < 0.12) return ascii(String(6 + upTo(3)));
    if (x < 0.14) return ascii(pick(['x', ' 2', '2x', '']));
    return ascii(String(n));
  };
  if (r() < 0.5) line(ascii('Comment ahead of the first block'));
  const npcs = 1 + upTo(5);
  for (let i = 0; i < npcs; ++i) {
    const name = textOf(r() < 0.2 ? 14 + upTo(6) : 1 + upTo(12));
    line([35, 64, ...(r() < 0.1 ? [32] : []), ...name]);
    const huh = upTo(3);
    line(written(huh));
    for (let h = 0; h < huh; ++h) line(textOf(r() < 0.2 ? 58 + upTo(5) : upTo(40)));
    const keywords = upTo(5);
    line(written(keywords));
    for (let k = 0; k < keywords; ++k) {
      line(textOf(r() < 0.2 ? 14 + upTo(3) : 1 + upTo(10)));
      const lines = upTo(5);
      line(written(lines));
      for (let l = 0; l < lines; ++l) line(textOf(r() < 0.2 ? 73 + upTo(5) : upTo(60)));
    }
    if (r() < 0.3) line([]);
  }
  const end = r();
  if (end < 0.8) line(ascii('EOF'));
  else if (end < 0.9) line(ascii('eof'));
  return new Uint8Array(bytes);
}
