// Highlighting of unit files: section headers, keys, values, comments and
// ${...} references, as a CodeMirror stream language.
import {StreamLanguage} from "@codemirror/language";

export const unitLanguage = StreamLanguage.define({
  name: "ini",
  startState: () => ({inValue: false}),
  token(stream, state) {
    if (stream.sol()) {
      state.inValue = false;
      stream.eatSpace();
      if (stream.peek() === "#") { stream.skipToEnd(); return "comment"; }
      if (stream.peek() === "[") { stream.skipToEnd(); return "heading"; }
      if (stream.match(/^[^:\s][^:]*(?=:)/)) return "propertyName";
    }
    if (!state.inValue && stream.eat(":")) { state.inValue = true; return "punctuation"; }
    if (stream.match(/^\$\{[^}]*\}?/)) return "variableName";
    if (stream.match(/^(true|false)\b/i)) return "bool";
    if (stream.match(/^-?\d+(\.\d+)?[a-z%]*\b/)) return "number";
    stream.next();
    return state.inValue ? "string" : null;
  },
  languageData: {commentTokens: {line: "#"}},
});
