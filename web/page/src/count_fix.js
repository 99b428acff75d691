// The quick fix of a count that a finding names as the probable cause: the one value of that
// count under which its NPC block, read alone, ends right before the next "#@" line or the EOF
// line with no error. No fix when no value or more than one does.

const countLimits = { 'Huh count': 3, keywords: 5 };
const limitOf = (role) => countLimits[role] ?? (role.startsWith('lines of ') ? 5 : undefined);
const countWords = (role) =>
  role === 'Huh count'
    ? 'the Huh count'
    : role === 'keywords'
      ? 'the keyword count'
      : 'the line count';

const startsBlock = (line) => line.startsWith('#@');
const isEndLine = (line) => line.toUpperCase() === 'EOF';

// lines: the text's lines (strings); roles: their roles; line: the count's line (from 0);
// core and toBytes to run the compile. Returns { line, value, title } or null.
export function countFix(lines, roles, line, core, toBytes, utf8) {
  const limit = limitOf(roles[line] ?? '');
  if (limit === undefined) return null;
  let start = line;
  while (start > 0 && roles[start] !== 'NPC') --start;
  if (roles[start] !== 'NPC') return null;
  let boundary = start + 1;
  while (boundary < lines.length && !startsBlock(lines[boundary]) && !isEndLine(lines[boundary]))
    ++boundary;
  let end = boundary;
  while (end > line + 1 && lines[end - 1].trim() === '') --end;
  const block = lines.slice(start, end);
  const at = line - start;
  const fitting = [];
  for (let value = 0; value <= limit; ++value) {
    if (String(value) === lines[line]) continue;
    block[at] = String(value);
    const bytes = toBytes(block.join('\n') + '\nEOF\n');
    const tried = core.lineRoles('npc', bytes, { utf8 });
    if (
      tried[block.length] !== '' ||
      tried.slice(0, block.length).some((role) => role === '' || role === 'not read')
    ) {
      continue;
    }
    const run = core.compileNpc(bytes, { utf8 });
    if (run.status === 0 && !run.findings.some((f) => f.severity === 'error')) fitting.push(value);
  }
  if (fitting.length !== 1) return null;
  const where =
    boundary < lines.length ? `right before line ${boundary + 1}` : 'at the end of the text';
  return {
    line,
    value: fitting[0],
    title: `Set ${countWords(roles[line])} to ${fitting[0]}, so the block ends ${where}`,
  };
}
