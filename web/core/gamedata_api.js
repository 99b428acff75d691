// The functions of the web module over the C interface of web_runs.h, for an instantiated
// module (core: what createGamedataCore gives). Shared by the two loaders, gamedata.mjs and
// gamedata.js, which put it beside the emscripten output.

function makeGamedata(core) {
  const part = { standardOutput: 0, standardError: 1, file: 2, table: 3, labels: 4, hovers: 5, fixes: 6 };
  const kinds = { npc: 0, wep: 1, arm: 2 };
  const utf8Decoder = new TextDecoder('utf-8');

  function bytesOf(value, what) {
    // By their tags, so that arrays of another realm (a frame, a worker's message) are taken too.
    const tag = Object.prototype.toString.call(value);
    if (tag === '[object Uint8Array]') return value;
    if (tag === '[object ArrayBuffer]') return new Uint8Array(value);
    throw new TypeError(`${what} must be a Uint8Array of the file's bytes`);
  }

  function shopKind(kind) {
    if (kind !== 'wep' && kind !== 'arm') throw new TypeError('kind must be "wep" or "arm"');
    return kinds[kind];
  }

  // Calls run with each of the byte arrays copied into the module's memory (as pointer and
  // length; 0 and 0 for null), and gives back its result; the copies are released after.
  function withBytes(arrays, run) {
    const blocks = arrays.map((bytes) => {
      if (bytes === null) return [0, 0];
      const at = core._gamedata_reserve(bytes.length);
      core.HEAPU8.set(bytes, at);
      return [at, bytes.length];
    });
    try {
      return run(...blocks);
    } finally {
      for (const [at] of blocks) if (at !== 0) core._gamedata_release(at);
    }
  }

  // The bytes of a part of the last call, copied out of the module's memory.
  function partBytes(number) {
    const at = core._gamedata_part(number);
    const length = core._gamedata_part_length(number);
    return core.HEAPU8.slice(at, at + length);
  }

  const partText = (number) => utf8Decoder.decode(partBytes(number));
  const fileLeft = () => (core._gamedata_part_given(part.file) ? partBytes(part.file) : null);

  // The lines of a text without their line ends, the empty line behind the last line end left
  // out.
  function linesOf(text) {
    const lines = text.split('\n').map((line) => line.replace(/\r$/, ''));
    if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  }

  const findingsOf = (text) => linesOf(text).map((line) => JSON.parse(line));

  // Texts ended by a zero byte each.
  function zeroEnded(number) {
    const texts = partText(number).split('\0');
    texts.pop();
    return texts;
  }

  function compileNpc(text, options = {}) {
    const source = bytesOf(text, 'text');
    const old = options.oldNpcDat == null ? null : bytesOf(options.oldNpcDat, 'oldNpcDat');
    const status = withBytes([source, old], ([textAt, textLength], [oldAt, oldLength]) =>
      core._gamedata_compile_npc(textAt, textLength, options.utf8 ? 1 : 0, oldAt, oldLength,
                                 old === null ? 0 : 1));
    return {
      status,
      npcDat: fileLeft(),
      stdout: partText(part.standardOutput),
      findings: findingsOf(partText(part.standardError)),
      table: linesOf(partText(part.table)),
    };
  }

  function updateShop(kind, text, data, options = {}) {
    const number = shopKind(kind);
    const source = bytesOf(text, 'text');
    const file = data == null ? null : bytesOf(data, 'data');
    const status = withBytes([source, file], ([textAt, textLength], [dataAt, dataLength]) =>
      core._gamedata_update_shop(number, textAt, textLength, dataAt, dataLength,
                                 file === null ? 0 : 1, options.utf8 ? 1 : 0));
    return {
      status,
      data: fileLeft(),
      stdout: partText(part.standardOutput),
      findings: findingsOf(partText(part.standardError)),
    };
  }

  const dumpResult = (status) => ({
    status,
    text: partBytes(part.standardOutput),
    problems: linesOf(partText(part.standardError)),
  });

  function dumpNpc(data, options = {}) {
    const file = bytesOf(data, 'data');
    return dumpResult(withBytes([file], ([at, length]) =>
      core._gamedata_dump_npc(at, length, options.utf8 ? 1 : 0)));
  }

  function dumpShop(kind, data, record = 0, options = {}) {
    const number = shopKind(kind);
    const file = bytesOf(data, 'data');
    if (!Number.isInteger(record) || record < 0 || record > 65535) {
      throw new RangeError('record must be one of 0 to 65535');
    }
    return dumpResult(withBytes([file], ([at, length]) =>
      core._gamedata_dump_shop(number, at, length, record, options.utf8 ? 1 : 0)));
  }

  function textKind(kind) {
    if (!(kind in kinds)) throw new TypeError('kind must be "npc", "wep" or "arm"');
    return kinds[kind];
  }

  function lineRoles(kind, text, options = {}) {
    const number = textKind(kind);
    const source = bytesOf(text, 'text');
    withBytes([source], ([at, length]) =>
      core._gamedata_line_roles(number, at, length, options.utf8 ? 1 : 0, 0));
    return zeroEnded(part.labels);
  }

  function lineHovers(kind, text, options = {}) {
    const number = textKind(kind);
    const source = bytesOf(text, 'text');
    withBytes([source], ([at, length]) =>
      core._gamedata_line_roles(number, at, length, options.utf8 ? 1 : 0, 1));
    return zeroEnded(part.hovers);
  }

  // The language server's quick fixes: each rewrites one whole line, from column 1 to the
  // column behind its last character.
  function quickFixes(kind, text, options = {}) {
    const number = textKind(kind);
    const source = bytesOf(text, 'text');
    const count = withBytes([source], ([at, length]) =>
      core._gamedata_quick_fixes(number, at, length, options.utf8 ? 1 : 0));
    const fields = zeroEnded(part.fixes);
    const fixes = [];
    for (let i = 0; i < count; ++i) {
      const [title, preferred, findingLine, code, line, characters, newText] =
        fields.slice(7 * i, 7 * i + 7);
      fixes.push({
        title,
        preferred: preferred === '1',
        finding: { line: Number(findingLine), code },
        edits: [{ line: Number(line), column: 1, endLine: Number(line),
                  endColumn: Number(characters) + 1, newText }],
      });
    }
    return fixes;
  }

  return Object.freeze({
    compileNpc, updateShop, dumpNpc, dumpShop, lineRoles, lineHovers, quickFixes,
  });
}

// What the module's own output would print goes nowhere: every run's streams are in the results.
const quietCore = { print() {}, printErr() {} };
