// The files the page opens, known by their names in any spelling (NPC.TXT from a DOS copy).

export const kinds = {
  npc: { text: 'npc.txt', data: 'npc.dat', maker: 'npcmake', dumper: 'npcdump' },
  wep: { text: 'wep.txt', data: 'wepshop.dat', maker: 'wepmake', dumper: 'wepdump' },
  arm: { text: 'arm.txt', data: 'armshop.dat', maker: 'armmake', dumper: 'armdump' },
};

// { kind, role: 'text' | 'data' } of a file name (any folder in front of it is ignored), or
// null for a file the page does not know.
export function fileOf(name) {
  const base = name.split(/[\\/]/).pop().toLowerCase();
  for (const [kind, names] of Object.entries(kinds)) {
    if (base === names.text) return { kind, role: 'text' };
    if (base === names.data) return { kind, role: 'data' };
  }
  return null;
}

// The name of a kind's other file in the spelling of the one opened: NPC.DAT beside NPC.TXT.
export function spelledLike(opened, name) {
  if (!opened) return name;
  const base = opened.split(/[\\/]/).pop();
  return base === base.toUpperCase() && base !== base.toLowerCase() ? name.toUpperCase() : name;
}
