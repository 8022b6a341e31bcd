// What the page adds to the language client: diagnostics with their quick
// fixes, the Chinese-title inlay hints, the details card at the cursor (for
// touch screens, where nothing hovers), and the commands of the server.
import {StateEffect, StateField} from "@codemirror/state";
import {Decoration, EditorView, ViewPlugin, WidgetType} from "@codemirror/view";
import {setDiagnostics} from "@codemirror/lint";
import {LSPPlugin} from "@codemirror/lsp-client";

const severities = {1: "error", 2: "warning", 3: "info", 4: "hint"};

function sameDiagnostic(a, b) {
  return a.message === b.message && a.range.start.line === b.range.start.line &&
    a.range.start.character === b.range.start.character && (a.code ?? null) === (b.code ?? null);
}

// The quick fixes of a document's diagnostics: one codeAction request over
// the whole text with every diagnostic in its context.
async function quickFixes(plugin, diagnostics) {
  if (!diagnostics.length || !plugin.client.serverCapabilities?.codeActionProvider) return [];
  const doc = plugin.syncedDoc;
  const end = plugin.toPosition(doc.length, doc);
  try {
    const actions = await plugin.client.request("textDocument/codeAction", {
      textDocument: {uri: plugin.uri},
      range: {start: {line: 0, character: 0}, end},
      context: {diagnostics, only: ["quickfix"], triggerKind: 1},
    });
    return (actions ?? []).filter((a) => a.kind?.startsWith("quickfix") || a.diagnostics?.length);
  } catch (_) {
    return [];
  }
}

// Publishes the server's diagnostics in the editor (underlines, the gutter)
// and in the page's problems list, each with the fixes that name it.
export function serverDiagnostics(app) {
  return {
    clientCapabilities: {
      textDocument: {
        publishDiagnostics: {versionSupport: true, relatedInformation: true},
        codeAction: {
          codeActionLiteralSupport: {codeActionKind: {valueSet: ["quickfix", "refactor", "source"]}},
          isPreferredSupport: true,
        },
      },
    },
    notificationHandlers: {
      "textDocument/publishDiagnostics": (client, params) => {
        const file = client.workspace.getFile(params.uri);
        if (!file || (params.version != null && params.version !== file.version)) return false;
        const view = file.getView();
        const plugin = view && LSPPlugin.get(view);
        if (!plugin) return false;
        const show = (fixes) => {
          if (params.version != null && file.version !== params.version) return;  // a newer text is on its way
          const items = params.diagnostics.map((d) => {
            const mine = fixes.filter((a) => (a.diagnostics ?? []).some((x) => sameDiagnostic(x, d)));
            return {
              from: plugin.unsyncedChanges.mapPos(plugin.fromPosition(d.range.start, plugin.syncedDoc)),
              to: plugin.unsyncedChanges.mapPos(plugin.fromPosition(d.range.end, plugin.syncedDoc)),
              severity: severities[d.severity ?? 1],
              message: d.message,
              source: d.code ? String(d.code) : undefined,
              actions: mine.map((action) => ({name: action.title, apply: () => app.runAction(view, action)})),
              lsp: d,
              fixes: mine,
            };
          });
          view.dispatch(setDiagnostics(view.state, items));
          app.showFileProblems(plugin.uri, items);
        };
        show([]);
        quickFixes(plugin, params.diagnostics).then((fixes) => { if (fixes.length) show(fixes); });
        return true;
      },
    },
  };
}

// --- inlay hints

class HintWidget extends WidgetType {
  constructor(text, left, right) { super(); this.text = text; this.left = left; this.right = right; }
  eq(other) { return other.text === this.text && other.left === this.left && other.right === this.right; }
  toDOM() {
    const span = document.createElement("span");
    span.className = "cm-inlay-hint";
    span.textContent = (this.left ? " " : "") + this.text + (this.right ? " " : "");
    return span;
  }
  ignoreEvent() { return true; }
}

const setHints = StateEffect.define();
const hintField = StateField.define({
  create: () => Decoration.none,
  update(value, tr) {
    value = value.map(tr.changes);
    for (const effect of tr.effects) if (effect.is(setHints)) value = effect.value;
    return value;
  },
  provide: (field) => EditorView.decorations.from(field),
});

function labelText(label) {
  return typeof label === "string" ? label : label.map((part) => part.value).join("");
}

const hintRequester = ViewPlugin.fromClass(class {
  constructor(view) { this.view = view; this.timer = -1; this.schedule(50); }
  update(update) { if (update.docChanged || update.viewportChanged) this.schedule(400); }
  schedule(delay) {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.request(), delay);
  }
  async request() {
    const plugin = LSPPlugin.get(this.view);
    if (!plugin || !hintsWanted()) {
      if (this.view.state.field(hintField).size) this.view.dispatch({effects: setHints.of(Decoration.none)});
      return;
    }
    await plugin.client.initializing;
    if (!plugin.client.serverCapabilities?.inlayHintProvider) return;
    plugin.client.sync();
    const doc = plugin.syncedDoc;
    const {from, to} = this.view.viewport;
    let hints;
    try {
      hints = await plugin.client.request("textDocument/inlayHint", {
        textDocument: {uri: plugin.uri},
        range: {start: plugin.toPosition(from, doc), end: plugin.toPosition(Math.min(to, doc.length), doc)},
      });
    } catch (_) { return; }
    if (this.view.state.doc !== doc) return this.schedule(200);
    const ranges = (hints ?? []).map((h) => {
      const at = plugin.fromPosition(h.position, doc);
      return Decoration.widget({widget: new HintWidget(labelText(h.label), h.paddingLeft, h.paddingRight), side: 1}).range(at);
    }).sort((a, b) => a.from - b.from);
    this.view.dispatch({effects: setHints.of(Decoration.set(ranges))});
  }
  destroy() { clearTimeout(this.timer); }
});

let hintsOn = true;
try { hintsOn = localStorage.getItem("unitpack-hints") !== "off"; } catch (_) { /* storage may be off */ }
export function hintsWanted() { return hintsOn; }
export function toggleHints(views) {
  hintsOn = !hintsOn;
  try { localStorage.setItem("unitpack-hints", hintsOn ? "on" : "off"); } catch (_) { /* storage may be off */ }
  for (const view of views) view.plugin(hintRequester)?.schedule(0);
  return hintsOn;
}

export function inlayHints() {
  return {
    clientCapabilities: {textDocument: {inlayHint: {dynamicRegistration: false}}, workspace: {inlayHint: {refreshSupport: true}}},
    editorExtension: [hintField, hintRequester],
  };
}

export function refreshHints(views) {
  for (const view of views) view.plugin(hintRequester)?.schedule(0);
}

// --- the details card at the cursor

export async function detailsAtCursor(view) {
  const plugin = LSPPlugin.get(view);
  if (!plugin) return null;
  plugin.client.sync();
  const pos = view.state.selection.main.head;
  const result = await plugin.client.request("textDocument/hover", {
    textDocument: {uri: plugin.uri},
    position: plugin.toPosition(pos),
  });
  if (!result?.contents) return null;
  const contents = Array.isArray(result.contents) ? result.contents : [result.contents];
  return contents.map((c) => plugin.docToHTML(typeof c === "string" || c.kind ? c : {kind: "markdown", value: "```" + c.language + "\n" + c.value + "\n```"})).join("");
}
