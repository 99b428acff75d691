// The editor: CodeMirror with the findings as lint marks, each line's role at its end, folds of
// the NPC blocks, and the text's own line end kept for every line typed or pasted.
import {
  EditorState,
  StateEffect,
  StateField,
  RangeSetBuilder,
  Transaction,
} from '@codemirror/state';
import {
  EditorView,
  Decoration,
  ViewPlugin,
  WidgetType,
  hoverTooltip,
  keymap,
  lineNumbers,
  highlightSpecialChars,
  drawSelection,
  highlightActiveLine,
  highlightActiveLineGutter,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { searchKeymap, highlightSelectionMatches } from '@codemirror/search';
import { lintGutter, lintKeymap } from '@codemirror/lint';
import { codeFolding, foldGutter, foldKeymap, foldService } from '@codemirror/language';

// The role of each line as the language server shows it, "" for none.
export const setRoles = StateEffect.define();
export const rolesField = StateField.define({
  create: () => [],
  update(roles, tr) {
    for (const e of tr.effects) if (e.is(setRoles)) return e.value;
    return roles;
  },
});

class RoleWidget extends WidgetType {
  constructor(text) {
    super();
    this.text = text;
  }
  eq(other) {
    return other.text === this.text;
  }
  toDOM() {
    const span = document.createElement('span');
    span.className = 'cm-role';
    span.textContent = this.text;
    return span;
  }
  ignoreEvent() {
    return true;
  }
}

function roleMarks(view) {
  const roles = view.state.field(rolesField);
  const builder = new RangeSetBuilder();
  for (const { from, to } of view.visibleRanges) {
    let line = view.state.doc.lineAt(from);
    for (;;) {
      const role = roles[line.number - 1];
      if (role)
        builder.add(line.to, line.to, Decoration.widget({ widget: new RoleWidget(role), side: 1 }));
      if (line.to >= to || line.number >= view.state.doc.lines) break;
      line = view.state.doc.line(line.number + 1);
    }
  }
  return builder.finish();
}

const roleLabels = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorations = roleMarks(view);
    }
    update(update) {
      if (
        update.docChanged ||
        update.viewportChanged ||
        update.startState.field(rolesField) !== update.state.field(rolesField)
      ) {
        this.decorations = roleMarks(update.view);
      }
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

// The role of a line in words when the pointer rests on it; hoverOf(state, line) gives it (line
// from 1), "" for none.
export function roleHovers(hoverOf) {
  return hoverTooltip(
    (view, pos) => {
      const line = view.state.doc.lineAt(pos);
      const text = hoverOf(view.state, line.number);
      if (!text) return null;
      return {
        pos: line.from,
        end: line.to,
        above: true,
        create: () => {
          const dom = document.createElement('div');
          dom.className = 'cm-role-hover';
          dom.textContent = text;
          return { dom };
        },
      };
    },
    { hoverTime: 400 },
  );
}

// An NPC block folds from its "#@" line to the line before the next block's.
const blockFolds = foldService.of((state, lineStart) => {
  const roles = state.field(rolesField);
  const line = state.doc.lineAt(lineStart);
  if (roles[line.number - 1] !== 'NPC') return null;
  let last = line.number;
  while (
    last < state.doc.lines &&
    roles[last] !== 'NPC' &&
    roles[last] !== undefined &&
    roles[last] !== ''
  ) {
    ++last;
  }
  if (last === line.number) return null;
  return { from: line.to, to: state.doc.line(last).to };
});

// The editor's own look. The editor lives in a shadow root, where its styles are constructed
// style sheets, which the page's Content-Security-Policy (styles from its own files only) lets
// through, unlike the style elements it would add to the document.
const look = EditorView.theme({
  '&': { height: '100%', backgroundColor: '#fdfdfb', color: '#1d1f21' },
  '.cm-scroller': { fontFamily: '"DejaVu Sans Mono", Consolas, monospace', fontSize: '15px' },
  '.cm-role': {
    color: '#56606c',
    fontStyle: 'italic',
    marginLeft: '1.5em',
    fontFamily: 'system-ui, sans-serif',
    fontSize: '0.85em',
    userSelect: 'none',
  },
  '.cm-role::before': { content: '"← "' },
  '.cm-lintRange-info.cm-cause': { backgroundColor: '#e2ebfb' },
  '.cm-tooltip-lint': { maxWidth: '40em' },
  '.cm-role-hover': {
    padding: '0.3em 0.6em',
    maxWidth: '40em',
    whiteSpace: 'pre-wrap',
    fontFamily: 'system-ui, sans-serif',
  },
  '&.cm-focused': { outline: '3px solid #1a5fd0' },
});

// Typed and pasted line breaks become the text's own line end.
function keptLineEnd(lineEnd) {
  return EditorState.transactionFilter.of((tr) => {
    if (!tr.docChanged || !(tr.isUserEvent('input.paste') || tr.isUserEvent('input.drop')))
      return tr;
    const changes = [];
    let differs = false;
    tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
      const text = inserted.sliceString(0, inserted.length, '\n');
      const kept = text.replace(/\r\n|\r|\n/g, lineEnd);
      if (kept !== inserted.sliceString(0, inserted.length, lineEnd)) differs = true;
      changes.push({ from: fromA, to: toA, insert: kept });
    });
    if (!differs) return tr;
    const set = tr.startState.changes(changes);
    return {
      changes: set,
      selection: tr.startState.selection.map(set, 1),
      scrollIntoView: true,
      userEvent: tr.annotation(Transaction.userEvent),
    };
  });
}

// The state of a text for the editor; onChange is told of every change of the text.
export function editorState(text, lineEnd, label, extensions) {
  return EditorState.create({
    doc: text,
    extensions: [
      EditorState.lineSeparator.of(lineEnd),
      keptLineEnd(lineEnd),
      lineNumbers(),
      highlightActiveLineGutter(),
      highlightSpecialChars(),
      history(),
      codeFolding(),
      foldGutter(),
      blockFolds,
      drawSelection(),
      highlightActiveLine(),
      EditorView.lineWrapping,
      highlightSelectionMatches(),
      lintGutter(),
      rolesField,
      roleLabels,
      look,
      EditorView.contentAttributes.of({ 'aria-label': label }),
      keymap.of([
        ...defaultKeymap,
        ...historyKeymap,
        ...searchKeymap,
        ...foldKeymap,
        ...lintKeymap,
      ]),
      ...extensions,
    ],
  });
}
