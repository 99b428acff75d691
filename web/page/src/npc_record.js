// The NPC records of an npc.dat as the game reads them: 2186 bytes each, short strings of a
// length byte and that many characters (the bytes behind the length mean nothing).

export const npcRecordSize = 2186;
const keywordOffsets = [16, 413, 810, 1207, 1604];
const huhOffsets = [2001, 2062, 2123];

function shortString(bytes, at, max) {
  const length = Math.min(bytes[at], max);
  return bytes.subarray(at + 1, at + 1 + length);
}

// The record at index of data: { name, huhLines, keywords: [{ keyword, lines }] } as bytes,
// with the counts as stored (a count above its slots shows the slots there are).
export function npcRecordAt(data, index) {
  const r = data.subarray(index * npcRecordSize, (index + 1) * npcRecordSize);
  const keywordCount = r[2184];
  const huhCount = r[2185];
  const huhLines = [];
  for (let i = 0; i < Math.min(huhCount, 3); ++i) huhLines.push(shortString(r, huhOffsets[i], 60));
  const keywords = [];
  for (let k = 0; k < Math.min(keywordCount, 5); ++k) {
    const e = keywordOffsets[k];
    const lines = [];
    for (let i = 0; i < Math.min(r[e], 5); ++i) lines.push(shortString(r, e + 1 + 76 * i, 75));
    keywords.push({ keyword: shortString(r, e + 381, 15), lines });
  }
  return { name: shortString(r, 0, 15), huhLines, keywords, keywordCount, huhCount };
}
