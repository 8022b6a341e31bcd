// The page of `unitpack serve`: the mod's files, a tab per open file, and an
// editor per tab speaking to the language server over /lsp. Files are read
// and saved through /api/file; a save names the version it replaces, so a
// file changed on disk meanwhile is only overwritten when the user says so.
import {EditorState} from "@codemirror/state";
import {EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers} from "@codemirror/view";
import {defaultKeymap, history, historyKeymap, indentWithTab} from "@codemirror/commands";
import {defaultHighlightStyle, syntaxHighlighting} from "@codemirror/language";
import {autocompletion, completionKeymap} from "@codemirror/autocomplete";
import {lintGutter} from "@codemirror/lint";
import {highlightSelectionMatches, searchKeymap} from "@codemirror/search";
import {
  LSPPlugin, hoverTooltips, jumpToDefinition, jumpToDefinitionKeymap, serverCompletion, signatureHelp,
} from "@codemirror/lsp-client";
import {lang, switchLanguage, t} from "./i18n.js";
import {unitLanguage} from "./unit_language.js";
import {applyWorkspaceEdit, createClient, keepConnected} from "./lsp.js";
import {detailsAtCursor, hintsWanted, inlayHints, refreshHints, serverDiagnostics, toggleHints} from "./features.js";

const $ = (id) => document.getElementById(id);
const KEYS = ["[", "]", ":", "_", "#", "$", "{", "}"];
const touchScreen = matchMedia("(pointer: coarse)");

function element(tag, props = {}, ...children) {
  const el = Object.assign(document.createElement(tag), props);
  for (const child of children) el.append(child);
  return el;
}

function escapeSegment(segment) {
  return encodeURIComponent(segment).replace(/[!'()*]/g, (c) => "%" + c.charCodeAt(0).toString(16).toUpperCase());
}

function filePath(uri) {
  if (!uri.startsWith("file://")) return null;
  try { return decodeURIComponent(uri.slice("file://".length)); } catch (_) { return null; }
}

async function failure(res) {
  try { return (await res.json()).error ?? res.statusText; } catch (_) { return res.statusText || String(res.status); }
}

// The server may change the open files (translation, fixes) and ask with buttons.
const editsFromTheServer = {
  clientCapabilities: {
    workspace: {applyEdit: true, workspaceEdit: {documentChanges: true}, executeCommand: {}},
    window: {showMessage: {messageActionItem: {additionalPropertiesSupport: false}}, showDocument: {support: true}},
  },
};

class App {
  constructor(info) {
    this.rootUri = info.rootUri;
    this.name = info.name;
    this.paths = info.files.map((f) => f.path);
    this.tabs = new Map();  // path -> {path, uri, view, stamp, saved, element}
    this.opening = new Map();  // path -> the load under way
    this.active = null;
    this.fileProblems = new Map();  // uri -> diagnostics shown in the editor
    this.modProblems = null;
    this.panelKind = null;
    this.client = createClient(this, [editsFromTheServer, serverDiagnostics(this), inlayHints()]);
  }

  // --- paths and URIs
  // URIs escape every byte but the unreserved ones and "/", as the server writes them.
  uriOf(path) { return this.rootUri + "/" + path.split("/").map(escapeSegment).join("/"); }
  // The mod-relative path of a file: URI, however its writer escaped it; null outside the mod.
  pathOf(uri) {
    const root = filePath(this.rootUri), file = filePath(uri);
    return root !== null && file?.startsWith(root + "/") ? file.slice(root.length + 1) : null;
  }
  get views() { return [...this.tabs.values()].map((tab) => tab.view); }
  get view() { return this.active && this.tabs.get(this.active)?.view; }

  // --- the file list
  renderTree(filter = "") {
    const root = {folders: new Map(), files: []};
    for (const path of this.paths) {
      if (filter && !path.toLowerCase().includes(filter.toLowerCase())) continue;
      const parts = path.split("/");
      let node = root;
      for (const part of parts.slice(0, -1)) {
        if (!node.folders.has(part)) node.folders.set(part, {folders: new Map(), files: []});
        node = node.folders.get(part);
      }
      node.files.push(path);
    }
    const draw = (node) => {
      const box = element("div");
      for (const [name, sub] of node.folders) {
        box.append(element("details", {open: true}, element("summary", {textContent: name}), draw(sub)));
      }
      for (const path of node.files) {
        const button = element("button", {className: "file", textContent: path.split("/").pop(), title: path});
        button.dataset.path = path;
        if (path === this.active) button.setAttribute("aria-current", "true");
        button.onclick = () => { this.open(path); document.body.classList.remove("drawer-open"); };
        box.append(button);
      }
      return box;
    };
    $("file-list").replaceChildren(draw(root));
  }

  // --- tabs and editors
  extensions(uri) {
    return [
      lineNumbers(), highlightActiveLineGutter(), history(), drawSelection(), highlightActiveLine(),
      highlightSelectionMatches(), unitLanguage, syntaxHighlighting(defaultHighlightStyle),
      autocompletion({icons: false}), lintGutter(), EditorView.lineWrapping,
      keymap.of([
        {key: "Mod-s", run: () => { this.save(); return true; }, preventDefault: true},
        ...completionKeymap, ...defaultKeymap, ...historyKeymap, ...searchKeymap, indentWithTab,
        ...jumpToDefinitionKeymap,
        // References and rename reach files that are not open, which the library's own commands skip.
        {key: "Shift-F12", run: () => { this.references(); return true; }},
        {key: "F2", run: () => { this.rename(); return true; }},
      ]),
      EditorView.updateListener.of((u) => { if (u.docChanged) this.markDirty(u.view); }),
      this.client.plugin(uri, "ini"),
      serverCompletion(), hoverTooltips({hoverTime: 350}), signatureHelp(),
    ];
  }

  // Opens a file in a tab (once, however often it is asked while loading) and shows it.
  async open(path, {focus = true} = {}) {
    if (this.tabs.has(path)) return this.show(path, focus);
    if (!this.opening.has(path)) this.opening.set(path, this.load(path).finally(() => this.opening.delete(path)));
    return (await this.opening.get(path)) ? this.show(path, focus) : null;
  }

  async load(path) {
    const res = await fetch("/api/file?path=" + encodeURIComponent(path), {cache: "no-store"});
    if (!res.ok) { this.toast(t("openFailed", {path, why: await failure(res)}), 1); return false; }
    const text = await res.text();
    const uri = this.uriOf(path);
    const view = new EditorView({state: EditorState.create({doc: text, extensions: this.extensions(uri)})});
    view.dom.dataset.path = path;
    $("editors").append(view.dom);
    const tab = element("div", {className: "tab", role: "tab"});
    tab.dataset.path = path;
    const name = element("span", {className: "name", textContent: path.split("/").pop(), title: path});
    const close = element("button", {className: "close", textContent: "\u00d7", title: t("close")});
    name.onclick = () => this.show(path, true);
    close.onclick = (e) => { e.stopPropagation(); this.close(path); };
    tab.append(name, close);
    $("tabs").append(tab);
    this.tabs.set(path, {path, uri, view, stamp: res.headers.get("ETag"), saved: view.state.doc, element: tab});
    return true;
  }

  show(path, focus) {
    this.active = path;
    for (const [p, tab] of this.tabs) {
      tab.view.dom.hidden = p !== path;
      tab.element.setAttribute("aria-selected", String(p === path));
    }
    $("empty").hidden = this.tabs.size > 0;
    const tab = this.tabs.get(path);
    tab?.element.scrollIntoView({block: "nearest", inline: "nearest"});
    this.renderTree($("filter").value);
    this.updateSave();
    if (this.panelKind === "problems") this.renderProblems();
    if (tab) {
      tab.view.requestMeasure();
      // On a touch screen the finger places the cursor (and brings up the keyboard) itself.
      if (focus && !touchScreen.matches) tab.view.focus();
    }
    return tab?.view ?? null;
  }

  async showUri(uri, {focus = true} = {}) {
    const path = this.pathOf(uri);
    return path ? this.open(path, {focus}) : null;
  }

  close(path) {
    const tab = this.tabs.get(path);
    if (!tab) return;
    if (!tab.view.state.doc.eq(tab.saved) && !confirm(t("closeUnsaved", {path}))) return;
    tab.view.destroy();  // the workspace closes the file on the server
    tab.view.dom.remove();
    tab.element.remove();
    this.tabs.delete(path);
    this.fileProblems.delete(tab.uri);
    const next = [...this.tabs.keys()].pop() ?? null;
    if (next) this.show(next, false); else { this.active = null; this.show(null, false); }
  }

  markDirty(view) {
    const tab = this.tabs.get(view.dom.dataset.path);
    if (!tab) return;
    tab.element.classList.toggle("dirty", !view.state.doc.eq(tab.saved));
    this.updateSave();
  }
  updateSave() {
    const tab = this.tabs.get(this.active);
    $("save").disabled = !tab || tab.view.state.doc.eq(tab.saved);
  }

  // Saves the active tab; a file changed on disk since it was opened is overwritten only on confirmation.
  async save() {
    const tab = this.tabs.get(this.active);
    if (!tab) return;
    const doc = tab.view.state.doc;
    const put = (stamp) => fetch("/api/file?path=" + encodeURIComponent(tab.path),
      {method: "PUT", headers: {"If-Match": stamp ?? "\"\"", "Content-Type": "text/plain; charset=utf-8"}, body: doc.toString()});
    this.status(t("saving"));
    let res = await put(tab.stamp);
    if (res.status === 412 && confirm(t("changedOnDisk", {path: tab.path}))) res = await put("*");
    if (!res.ok) { this.status(""); if (res.status !== 412) this.toast(t("saveFailed", {why: await failure(res)}), 1); return; }
    tab.stamp = res.headers.get("ETag");
    tab.saved = doc;
    this.markDirty(tab.view);
    this.client.notification("textDocument/didSave", {textDocument: {uri: tab.uri}});
    this.status(t("saved"));
    setTimeout(() => this.status(""), 1500);
  }

  // --- the server's requests and commands
  async serverRequest(method, params) {
    switch (method) {
      case "workspace/applyEdit": return {applied: await applyWorkspaceEdit(this, params.edit)};
      case "window/showMessageRequest": return this.ask(params);
      case "window/showDocument": return {success: !!(await this.showUri(params.uri))};
      case "workspace/inlayHint/refresh": refreshHints(this.views); return null;
      case "workspace/semanticTokens/refresh": case "client/registerCapability": case "client/unregisterCapability":
      case "window/workDoneProgress/create": case "workspace/diagnostic/refresh": return null;
      default: throw new Error("not offered: " + method);
    }
  }

  offers(command) {
    return (this.client.serverCapabilities?.executeCommandProvider?.commands ?? []).includes(command);
  }
  async command(command, args) {
    if (!this.offers(command)) { this.toast(t("notOffered")); return undefined; }
    this.client.sync();
    return this.client.request("workspace/executeCommand", {command, arguments: args});
  }
  async runAction(view, action) {
    if (!action.edit && !action.command && this.client.serverCapabilities?.codeActionProvider?.resolveProvider) {
      action = await this.client.request("codeAction/resolve", action);
    }
    if (action.edit) await applyWorkspaceEdit(this, action.edit);
    const command = typeof action.command === "string" ? action : action.command;
    if (command?.command) await this.command(command.command, command.arguments ?? []);
    view.focus();
  }

  // The place of the cursor, for a request about the word under it.
  cursorParams() {
    const view = this.view;
    const plugin = view && LSPPlugin.get(view);
    if (!plugin) return null;
    this.client.sync();
    return {textDocument: {uri: plugin.uri}, position: plugin.toPosition(view.state.selection.main.head)};
  }

  async references() {
    const at = this.cursorParams();
    if (!at) return;
    const found = await this.client.request("textDocument/references", {...at, context: {includeDeclaration: true}});
    const rows = [];
    for (const loc of found ?? []) {
      const path = this.pathOf(loc.uri);
      if (!path) continue;
      const line = loc.range.start.line + 1, column = loc.range.start.character + 1;
      rows.push(this.problemRow({severity: "note", where: `${path}:${line}:${column}`,
        message: await this.lineText(path, line), go: () => this.goTo(path, line, column)}));
    }
    if (!rows.length) rows.push(element("p", {textContent: t("noReferences")}));
    this.openPanel("references", t("references"), rows);
  }

  // A line of a file, from its tab or from disk.
  async lineText(path, line) {
    const tab = this.tabs.get(path);
    if (tab) return tab.view.state.doc.line(Math.min(line, tab.view.state.doc.lines)).text.trim();
    const res = await fetch("/api/file?path=" + encodeURIComponent(path), {cache: "no-store"});
    return res.ok ? ((await res.text()).split("\n")[line - 1] ?? "").trim() : "";
  }

  // Renames across the mod: every changed file opens in a tab, to be checked and saved.
  async rename() {
    const at = this.cursorParams();
    if (!at) return;
    const view = this.view;
    const word = view.state.wordAt(view.state.selection.main.head);
    const name = prompt(t("renameTo"), word ? view.state.sliceDoc(word.from, word.to) : "");
    if (!name) return;
    const edit = await this.client.request("textDocument/rename", {...at, newName: name});
    if (edit && !(await applyWorkspaceEdit(this, edit))) this.toast(t("notOffered"), 1);
  }

  async translate(to) {
    const tab = this.tabs.get(this.active);
    if (tab) await this.command("unitpack.translate", [tab.uri, to]);
  }

  // --- the panel: problems, the merged view, a details card
  openPanel(kind, title, body) {
    this.panelKind = kind;
    $("panel-title").textContent = title;
    $("panel-body").replaceChildren(...body);
    $("panel").hidden = false;
    this.view?.requestMeasure();
  }
  closePanel() { this.panelKind = null; $("panel").hidden = true; this.view?.requestMeasure(); }

  showFileProblems(uri, items) {
    this.fileProblems.set(uri, items);
    if (this.panelKind === "problems") this.renderProblems();
  }

  problemRow({severity, where, message, fixes = [], go}) {
    const row = element("div", {className: "problem"},
      element("span", {className: "sev-" + severity, textContent: severity === "error" ? "\u2716" : severity === "warning" ? "\u25b2" : "\u25cf"}),
      element("span", {className: "where", textContent: where}),
      element("span", {className: "message", textContent: message}));
    for (const fix of fixes) {
      const button = element("button", {className: "fix", textContent: fix.name});
      button.onclick = (e) => { e.stopPropagation(); fix.apply(); };
      row.append(button);
    }
    row.onclick = go;
    return row;
  }

  renderProblems() {
    const parts = [];
    const tab = this.tabs.get(this.active);
    if (tab) {
      parts.push(element("h3", {textContent: `${t("thisFile")} · ${tab.path}`}));
      const items = this.fileProblems.get(tab.uri) ?? [];
      if (!items.length) parts.push(element("p", {textContent: t("noProblems")}));
      for (const d of items) {
        const line = tab.view.state.doc.lineAt(Math.min(d.from, tab.view.state.doc.length));
        parts.push(this.problemRow({
          severity: d.severity, where: `${line.number}:${d.from - line.from + 1}`, message: d.message,
          fixes: d.actions.map((a) => ({name: a.name, apply: () => a.apply(tab.view, d.from, d.to)})),
          go: () => { tab.view.dispatch({selection: {anchor: d.from}, scrollIntoView: true}); tab.view.focus(); },
        }));
      }
    }
    if (this.modProblems) {
      parts.push(element("h3", {textContent: `${t("wholeMod")} · ${this.name}`}));
      if (!this.modProblems.length) parts.push(element("p", {textContent: t("noProblems")}));
      for (const d of this.modProblems) {
        parts.push(this.problemRow({
          severity: d.severity, where: `${d.path}:${d.line}:${d.column}`,
          message: d.code ? `${d.message} [${d.code}]` : d.message,
          go: () => this.goTo(d.path, d.line, d.column),
        }));
      }
    }
    this.openPanel("problems", t("problems"), parts);
  }

  async goTo(path, line, column) {
    const view = await this.open(path);
    if (!view) return;
    const doc = view.state.doc;
    const l = doc.line(Math.max(1, Math.min(line, doc.lines)));
    const at = Math.min(l.to, l.from + Math.max(0, column - 1));
    view.dispatch({selection: {anchor: at}, scrollIntoView: true});
    view.focus();
  }

  async checkMod() {
    this.status(t("checking"));
    try {
      const result = await this.command("unitpack.checkWorkspace", []);
      if (result === undefined) return;
      const root = filePath(this.rootUri) + "/";
      this.modProblems = (result?.diagnostics ?? []).map((d) => ({
        ...d, path: d.file?.startsWith(root) ? d.file.slice(root.length) : d.file,
      }));
      this.renderProblems();
    } finally {
      this.status("");
    }
  }

  async merged() {
    const tab = this.tabs.get(this.active);
    if (!tab) return;
    const result = await this.command("unitpack.showMerged", [tab.uri]);
    if (result === undefined) return;
    this.openPanel("merged", t("mergedOf", {path: tab.path}), [element("pre", {textContent: result?.text ?? ""})]);
  }

  async details() {
    const view = this.view;
    if (!view) return;
    const html = await detailsAtCursor(view);
    const card = element("div", {className: "cm-lsp-documentation"});
    if (html) card.innerHTML = html; else card.textContent = t("noDetails");
    this.openPanel("details", t("details"), [card]);
  }

  // --- small things
  ask(params) {
    return new Promise((resolve) => {
      const buttons = (params.actions ?? []).map((action) => {
        const b = element("button", {textContent: action.title});
        b.onclick = () => { this.closePanel(); resolve(action); };
        return b;
      });
      this.openPanel("question", "unitpack", [element("pre", {textContent: params.message}), element("p", {}, ...buttons)]);
    });
  }
  toast(message, type = 3) {
    const box = $("toast");
    box.textContent = message;
    box.dataset.type = type;
    box.hidden = false;
    clearTimeout(this.toastTimer);
    this.toastTimer = setTimeout(() => { box.hidden = true; }, type === 1 ? 8000 : 4000);
  }
  status(text) { $("status").textContent = text; }
}

// The row of characters above a phone's keyboard: a tap types the character
// and keeps the keyboard open.
function characterRow(app) {
  const row = $("keys");
  for (const ch of KEYS) {
    const button = element("button", {textContent: ch, tabIndex: -1});
    button.dataset.key = ch;
    button.addEventListener("pointerdown", (e) => e.preventDefault());
    button.addEventListener("mousedown", (e) => e.preventDefault());
    button.onclick = () => {
      const view = app.view;
      if (!view) return;
      view.dispatch(view.state.replaceSelection(ch), {userEvent: "input.type", scrollIntoView: true});
      view.focus();
    };
    row.append(button);
  }
  const viewport = window.visualViewport;
  if (viewport) {
    const place = () => {
      const covered = Math.max(0, window.innerHeight - viewport.height - viewport.offsetTop);
      document.documentElement.style.setProperty("--keyboard", covered + "px");
    };
    viewport.addEventListener("resize", place);
    viewport.addEventListener("scroll", place);
  }
}

// A button's work; a failure is shown rather than lost in the console.
function action(app, work) {
  return () => Promise.resolve().then(work).catch((e) => app.toast(String(e?.message ?? e), 1));
}

function wire(app) {
  for (const el of document.querySelectorAll("[data-t]")) el.textContent = t(el.dataset.t);
  for (const el of document.querySelectorAll("[data-title]")) el.title = t(el.dataset.title);
  document.documentElement.lang = lang === "zh" ? "zh-CN" : "en";
  $("filter").placeholder = t("filter");
  $("filter").oninput = () => app.renderTree($("filter").value);
  $("menu").onclick = () => {
    const open = document.body.classList.toggle("drawer-open");
    $("menu").setAttribute("aria-expanded", String(open));
  };
  $("scrim").onclick = () => document.body.classList.remove("drawer-open");
  $("save").onclick = action(app, () => app.save());
  $("translate-zh").onclick = action(app, () => app.translate("zh"));
  $("translate-en").onclick = action(app, () => app.translate("en"));
  $("details").onclick = action(app, () => app.details());
  $("definition").onclick = () => { if (app.view) jumpToDefinition(app.view); };
  $("references").onclick = action(app, () => app.references());
  $("merged").onclick = action(app, () => app.merged());
  $("problems").onclick = () => (app.panelKind === "problems" ? app.closePanel() : app.renderProblems());
  $("check").onclick = action(app, () => app.checkMod());
  $("hints").setAttribute("aria-pressed", String(hintsWanted()));
  $("hints").onclick = () => $("hints").setAttribute("aria-pressed", String(toggleHints(app.views)));
  $("lang").onclick = switchLanguage;
  $("panel-close").onclick = () => app.closePanel();
  window.addEventListener("beforeunload", (e) => {
    if ([...app.tabs.values()].some((tab) => !tab.view.state.doc.eq(tab.saved))) e.preventDefault();
  });
  characterRow(app);
}

async function start() {
  const res = await fetch("/api/files", {cache: "no-store"});
  if (!res.ok) { document.body.textContent = "unitpack: " + res.status; return; }
  const app = new App(await res.json());
  window.unitpack = app;  // for the browser test and the console
  wire(app);
  document.title = `${app.name} · unitpack`;
  app.renderTree();
  app.show(null, false);
  keepConnected(app, app.client, (state) => {
    document.body.dataset.lsp = state;
    app.status(state === "connected" ? "" : t(state));
  });
  const first = new URLSearchParams(location.search).get("open");
  if (first) app.open(first);
}

start();
