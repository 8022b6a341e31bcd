// A file's bytes as they were, around the text the editor shows. The editor
// holds lines joined by "\n"; this keeps what ended each line on disk (LF,
// CRLF or CR, line by line) and whether the file began with a BOM, and puts
// them back on save. A line break the user types takes the ending of the line
// it is typed in; a replaced stretch (a translation, a fix) gives its new
// breaks the endings of the ones it replaced, in order.
import {StateEffect, StateField} from "@codemirror/state";

const BOM = "\uFEFF";

// Splits a file's text into the editor's text and the endings of its lines.
export function splitFile(bytes) {
  const bom = bytes.startsWith(BOM);
  const text = bom ? bytes.slice(1) : bytes;
  const ends = [];
  const found = /\r\n|\r|\n/g;
  let lines = [], last = 0;
  for (let m; (m = found.exec(text));) {
    lines.push(text.slice(last, m.index));
    ends.push(m[0]);
    last = m.index + m[0].length;
  }
  lines.push(text.slice(last));
  return {doc: lines.join("\n"), ends, bom};
}

// The ending most lines have; LF for a file of one line.
function usualEnd(ends) {
  const counts = new Map();
  for (const e of ends) counts.set(e, (counts.get(e) ?? 0) + 1);
  let best = "\n", most = 0;
  for (const [e, n] of counts) if (n > most) { best = e; most = n; }
  return best;
}

// Gives a document's line breaks the endings of a text put in its place (a draft restored).
export const setEnds = StateEffect.define();

// The endings of a document's line breaks: ends[i] ends line i + 1.
export function lineEnds(initial) {
  return StateField.define({
    create: () => initial,
    update(ends, tr) {
      for (const effect of tr.effects) if (effect.is(setEnds)) return effect.value;
      if (!tr.docChanged) return ends;
      const old = tr.startState.doc;
      let breaks = false;  // most edits neither add nor take a line break
      tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
        breaks ||= inserted.lines > 1 || old.lineAt(fromA).number !== old.lineAt(toA).number;
      });
      if (!breaks) return ends;
      const fallback = usualEnd(ends);
      const out = [];
      let next = 1;  // the line whose ending is copied next
      tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
        const first = old.lineAt(fromA).number, last = old.lineAt(toA).number;
        for (; next < first; next++) out.push(ends[next - 1] ?? fallback);
        const replaced = ends.slice(first - 1, last - 1);
        const own = ends[last - 1] ?? ends[first - 2] ?? fallback;
        for (let i = 0; i < inserted.lines - 1; i++) out.push(replaced[i] ?? own);
        next = last;
      });
      for (; next < old.lines; next++) out.push(ends[next - 1] ?? fallback);
      return out;
    },
  });
}

// The file's text for a document: its lines with their own endings.
export function joinFile(doc, ends, bom) {
  const parts = bom ? [BOM] : [];
  let i = 0;
  for (const iter = doc.iterLines(); !iter.next().done; i++) {
    if (i > 0) parts.push(ends[i - 1] ?? "\n");
    parts.push(iter.value);
  }
  return parts.join("");
}
