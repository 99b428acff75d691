// A stand-in for the web core while the page is built without it: the core's five functions,
// each giving a fixed small answer, so that the page loads and shows its parts. Only the page's
// own checks use it; the browser tests run the real core.
(() => {
  const lines = (text) => {
    let count = 1;
    for (const b of text) if (b === 10) ++count;
    return count;
  };
  const findingsOf = (text) => {
    const s = new TextDecoder().decode(text);
    const at = s.split('\n').findIndex((line) => line.includes('BAD'));
    return at < 0
      ? []
      : [{ file: 'npc.txt', line: at + 1, column: 1, endLine: at + 1, endColumn: 4,
          severity: 'error', code: 'stand-in', message: 'a stand-in finding',
          related: [{ line: 1, message: 'the stand-in cause' }] }];
  };
  globalThis.gamedataReady = Promise.resolve({
    compileNpc: (text) => ({ status: 0, npcDat: new Uint8Array(2186), stdout: '',
      findings: findingsOf(text),
      table: ['NPC Name        #Huh?          #Words', '-'.repeat(37)] }),
    updateShop: (kind, text, data) => ({ status: 0, data: data.slice(), stdout: '',
      findings: findingsOf(text) }),
    dumpNpc: () => ({ status: 0, text: new TextEncoder().encode('#@Stand-in\r\n0\r\n0\r\nEOF\r\n'),
      problems: [] }),
    dumpShop: () => ({ status: 0, text: new TextEncoder().encode('\r\n'), problems: [] }),
    lineRoles: (kind, text) => Array.from({ length: lines(text) }, (_, i) => (i ? '' : 'NPC')),
  });
})();
