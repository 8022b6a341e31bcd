// The page of `unitpack serve`: the mod's files, a tab per open file, and an
// editor per tab speaking to the language server over /lsp; one pane is
// shown at a time, the active tab's. Files are read and saved through
// /api/file byte for byte (line ends and a BOM as they were); a save names
// the version it replaces, so a file changed on disk meanwhile is only
// overwritten when the user says so. Pictures open as pictures (/api/raw).
import {EditorState} from "@codemirror/state";
import {EditorView, drawSelection, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers} from "@codemirror/view";
import {defaultKeymap, history, historyKeymap, indentWithTab, redo, undo} from "@codemirror/commands";
import {defaultHighlightStyle, syntaxHighlighting} from "@codemirror/language";
import {autocompletion, completionKeymap} from "@codemirror/autocomplete";
import {lintGutter} from "@codemirror/lint";
import {highlightSelectionMatches, openSearchPanel, searchKeymap} from "@codemirror/search";
import {
  LSPPlugin, hoverTooltips, jumpToDefinition, jumpToDefinitionKeymap, serverCompletion, signatureHelp,
} from "@codemirror/lsp-client";
import {lang, switchLanguage, t} from "./i18n.js";
import {unitLanguage} from "./unit_language.js";
import {applyWorkspaceEdit, createClient, keepConnected} from "./lsp.js";
import {detailsAtCursor, hintsWanted, inlayHints, refreshHints, serverDiagnostics, toggleHints} from "./features.js";
import {joinFile, lineEnds, setEnds, splitFile} from "./line_ends.js";
import {fileKind, pictureOfValue, picturePreview, pictureTips} from "./pictures.js";

const $ = (id) => document.getElementById(id);
const KEYS = ["[", "]", ":", "_", "#", "$", "{", "}"];
const touchScreen = matchMedia("(pointer: coarse)");
const phoneLayout = matchMedia("(max-width: 760px)");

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
    this.run = info.run;
    this.name = info.name;
    this.paths = info.files.map((f) => f.path);
    this.sizes = new Map(info.files.map((f) => [f.path, f.size]));
    this.tabs = new Map();  // path -> {path, kind, pane, element; a text: uri, view, ends, bom, stamp, saved}
    this.opening = new Map();  // path -> the load under way
    this.active = null;
    this.fileProblems = new Map();  // uri -> diagnostics shown in the editor
    this.modProblems = null;
    this.panelKind = null;
    this.showPictures = false;
    this.openFolders = new Set();  // the folders the user unfolded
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
  get views() { return [...this.tabs.values()].filter((tab) => tab.view).map((tab) => tab.view); }
  get view() { return this.active && this.tabs.get(this.active)?.view; }

  // --- the file list
  // Unit files first, then the other files; pictures only when asked for.
  // Folders are folded but for the active file's and those the user opened;
  // a filter matches file names, and unfolds the folders of what it finds.
  renderTree() {
    const filter = $("filter").value.trim().toLowerCase();
    const root = {folders: new Map(), files: []};
    for (const path of this.paths) {
      const name = path.split("/").pop();
      if (fileKind(path) === "picture" && !this.showPictures) continue;
      if (filter && !name.toLowerCase().includes(filter)) continue;
      const parts = path.split("/");
      let node = root;
      for (const part of parts.slice(0, -1)) {
        if (!node.folders.has(part)) node.folders.set(part, {folders: new Map(), files: []});
        node = node.folders.get(part);
      }
      node.files.push(path);
    }
    const rank = (path) => ["unit", "other", "sound", "picture"].indexOf(fileKind(path));
    const draw = (node, prefix) => {
      const box = element("div");
      for (const path of node.files.filter((p) => rank(p) === 0)) box.append(this.fileButton(path));
      for (const [name, sub] of node.folders) {
        const folder = prefix + name;
        const open = !!filter || this.openFolders.has(folder) || (this.active ?? "").startsWith(folder + "/");
        const details = element("details", {open}, element("summary", {textContent: name}), draw(sub, folder + "/"));
        details.dataset.folder = folder;
        details.ontoggle = () => { if (details.open) this.openFolders.add(folder); else this.openFolders.delete(folder); };
        box.append(details);
      }
      for (const path of node.files.filter((p) => rank(p) > 0).sort((a, b) => rank(a) - rank(b))) box.append(this.fileButton(path));
      return box;
    };
    const list = draw(root, "");
    if (!list.childElementCount) list.append(element("p", {className: "none", textContent: t(filter ? "noMatch" : "noFiles")}));
    $("file-list").replaceChildren(list);
    $("pictures").setAttribute("aria-pressed", String(this.showPictures));
  }
  fileButton(path) {
    const button = element("button", {className: "file " + fileKind(path), textContent: path.split("/").pop(), title: path});
    button.dataset.path = path;
    if (path === this.active) button.setAttribute("aria-current", "true");
    button.onclick = () => { this.open(path); document.body.classList.remove("drawer-open"); };
    return button;
  }

  // --- tabs and editors
  extensions(path, uri, ends) {
    return [
      ends,
      pictureTips((value) => pictureOfValue(value, path, this.paths), (p) => this.sizes.get(p)),
      lineNumbers(), highlightActiveLineGutter(), history(), drawSelection(), highlightActiveLine(),
      highlightSelectionMatches(), unitLanguage, syntaxHighlighting(defaultHighlightStyle),
      autocompletion({icons: false}), lintGutter(), EditorView.lineWrapping,
      keymap.of([
        {key: "Mod-s", run: (view) => { this.save(view.dom.dataset.path); return true; }, preventDefault: true},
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
    if (fileKind(path) === "picture") {
      const pane = element("div", {className: "pane picture-pane"}, picturePreview(path, this.sizes.get(path)));
      this.addTab(path, pane, {kind: "picture"});
      return true;
    }
    const res = await fetch("/api/file?path=" + encodeURIComponent(path), {cache: "no-store"});
    if (!res.ok) { this.toast(t("openFailed", {path, why: await this.whyNot(res)}), 1); return false; }
    // Decoded by hand: Response.text() would drop a BOM.
    const bytes = new TextDecoder("utf-8", {ignoreBOM: true}).decode(await res.arrayBuffer());
    const {doc, ends, bom} = splitFile(bytes);
    const uri = this.uriOf(path);
    const endsField = lineEnds(ends);
    const view = new EditorView({state: EditorState.create({doc, extensions: this.extensions(path, uri, endsField)})});
    view.dom.dataset.path = path;
    this.addTab(path, element("div", {className: "pane"}, view.dom),
      {kind: "text", uri, view, endsField, bom, stamp: res.headers.get("ETag"), saved: view.state.doc});
    return true;
  }

  // Why the server would not give a file, in the page's words.
  async whyNot(res) {
    if (res.status === 415) return t("notText");
    if (res.status === 404) return t("notFound");
    if (res.status === 401) return t("unauthorized");
    return failure(res);
  }

  addTab(path, pane, fields) {
    pane.dataset.path = path;
    pane.hidden = true;
    $("editors").append(pane);
    const tab = element("div", {className: "tab", role: "tab"});
    tab.dataset.path = path;
    const name = element("span", {className: "name", textContent: path.split("/").pop(), title: path});
    const close = element("button", {className: "close", textContent: "\u00d7", title: t("close")});
    close.setAttribute("aria-label", t("close"));
    name.onclick = () => this.show(path, true);
    close.onclick = (e) => { e.stopPropagation(); this.close(path); };
    tab.append(name, close);
    $("tabs").append(tab);
    this.tabs.set(path, {path, pane, element: tab, ...fields});
  }

  // Shows the pane of one tab and hides every other.
  show(path, focus) {
    this.active = path;
    for (const [p, tab] of this.tabs) {
      tab.pane.hidden = p !== path;
      tab.element.setAttribute("aria-selected", String(p === path));
    }
    $("empty").hidden = this.tabs.size > 0;
    const tab = this.tabs.get(path);
    tab?.element.scrollIntoView({block: "nearest", inline: "nearest"});
    this.renderTree();
    this.updateSave();
    if (this.panelKind === "problems") this.renderProblems();
    if (tab?.view) {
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
    if (this.dirty(tab) && !confirm(t("closeUnsaved", {path}))) return;
    clearTimeout(tab.draftTimer);
    if (tab.drafted || this.dirty(tab)) this.inTurn(tab, () => this.dropDraft(tab));  // the user chose to lose the edits
    tab.view?.destroy();  // the workspace closes the file on the server
    tab.pane.remove();
    tab.element.remove();
    this.tabs.delete(path);
    this.fileProblems.delete(tab.uri);
    const next = [...this.tabs.keys()].pop() ?? null;
    if (next) this.show(next, false); else { this.active = null; this.show(null, false); }
  }

  dirty(tab) { return !!tab?.view && !tab.view.state.doc.eq(tab.saved); }
  markDirty(view) {
    const tab = this.tabs.get(view.dom.dataset.path);
    if (!tab) return;
    tab.element.classList.toggle("dirty", this.dirty(tab));
    this.updateSave();
    clearTimeout(tab.draftTimer);
    tab.draftTimer = setTimeout(() => this.inTurn(tab, () => this.keepDraft(tab)), 400);
  }

  // A tab's saves and drafts go to the server one after the other: a draft
  // sent while a save is under way would outlive the save.
  inTurn(tab, work) {
    tab.turns = (tab.turns ?? Promise.resolve()).then(work, work);
    return tab.turns;
  }

  // --- drafts: the unsaved text of each file, kept by the server outside the
  // mod, so that a restarted server (even on another address) offers it again.
  async keepDraft(tab) {
    if (this.tabs.get(tab.path) !== tab) return;
    if (!this.dirty(tab)) { if (tab.drafted) await this.dropDraft(tab); return; }
    try {
      const res = await fetch("/api/draft?path=" + encodeURIComponent(tab.path),
        {method: "PUT", headers: {"If-Match": tab.stamp ?? "\"\"", "Content-Type": "text/plain; charset=utf-8"}, body: this.fileText(tab)});
      tab.drafted = res.ok;
    } catch (_) { /* the server is away: the page still holds the text, and keeps it again on reconnecting */ }
  }
  async dropDraft(tab) {
    tab.drafted = false;
    await fetch("/api/draft?path=" + encodeURIComponent(tab.path), {method: "DELETE"}).catch(() => {});
  }

  // Offers the drafts a server kept from an earlier page or run.
  async offerDrafts() {
    const res = await fetch("/api/drafts", {cache: "no-store"}).catch(() => null);
    if (!res?.ok) return;
    const drafts = ((await res.json()).drafts ?? []).filter((d) => !this.dirty(this.tabs.get(d.path)));
    if (!drafts.length) return;
    const rows = drafts.map((draft) => {
      const restore = element("button", {className: "restore", textContent: t("restore")});
      const discard = element("button", {className: "discard", textContent: t("discard")});
      const row = element("div", {className: "draft"}, element("span", {className: "where", textContent: draft.path}), restore, discard);
      row.dataset.path = draft.path;
      const done = () => { row.remove(); if (!$("panel-body").querySelector(".draft")) this.closePanel(); };
      restore.onclick = action(this, async () => { if (await this.restoreDraft(draft)) done(); });
      discard.onclick = action(this, async () => {
        await fetch("/api/draft?path=" + encodeURIComponent(draft.path), {method: "DELETE"});
        done();
      });
      return row;
    });
    this.openPanel("drafts", t("drafts"), [element("p", {textContent: t("draftsFound")}), ...rows]);
  }

  // Puts a draft's text in its file's tab; a save then names the text the
  // draft was made on, so that a file changed on disk since is only
  // overwritten when the user says so.
  async restoreDraft(draft) {
    const view = await this.open(draft.path);
    const tab = this.tabs.get(draft.path);
    if (!view || !tab) return false;
    const {doc, ends, bom} = splitFile(draft.text);
    tab.bom = bom;
    tab.stamp = `"${draft.base}"`;
    view.dispatch({changes: {from: 0, to: view.state.doc.length, insert: doc}, effects: setEnds.of(ends), userEvent: "input.restore"});
    this.markDirty(view);
    return true;
  }

  // The socket came back: after a restart of the server, the page says so
  // and hands its unsaved texts to the new run.
  async reconnected() {
    const res = await fetch("/api/files", {cache: "no-store"}).catch(() => null);
    const run = res?.ok ? (await res.json()).run : null;
    if (run && run !== this.run) {
      this.run = run;
      this.toast(t("restarted"));
      for (const tab of this.tabs.values()) if (this.dirty(tab)) this.keepDraft(tab);
    }
  }
  // The socket is gone: either the server is away, or it runs again with another token.
  async lost() {
    const res = await fetch("/api/files", {cache: "no-store"}).catch(() => null);
    const moved = res?.status === 401;
    this.status(t(moved ? "moved" : "disconnected"));
    if (moved && !this.movedShown) this.toast(t("moved"), 1);
    this.movedShown ||= moved;
  }
  updateSave() {
    $("save").disabled = !this.dirty(this.tabs.get(this.active));
    const view = this.view;
    for (const id of ["undo", "redo", "search", "details", "definition", "rename", "references", "merged", "translate-zh", "translate-en", "graph"]) {
      $(id).disabled = !view;
    }
  }

  // The bytes a tab's text is saved as: its lines with the ends they had.
  fileText(tab) { return joinFile(tab.view.state.doc, tab.view.state.field(tab.endsField), tab.bom); }

  // Saves a tab (the active one unless named); a file changed on disk since it
  // was opened is overwritten only on confirmation.
  async save(path = this.active) {
    const tab = this.tabs.get(path);
    if (!tab?.view) return;
    clearTimeout(tab.draftTimer);
    await this.inTurn(tab, () => this.saveNow(tab));
  }
  async saveNow(tab) {
    const doc = tab.view.state.doc;
    const body = this.fileText(tab);
    const put = (stamp) => fetch("/api/file?path=" + encodeURIComponent(tab.path),
      {method: "PUT", headers: {"If-Match": stamp ?? "\"\"", "Content-Type": "text/plain; charset=utf-8"}, body});
    this.status(t("saving"));
    let res = await put(tab.stamp);
    if (res.status === 412 && confirm(t("changedOnDisk", {path: tab.path}))) res = await put("*");
    if (!res.ok) {
      this.status("");
      if (res.status !== 412) this.toast(t("saveFailed", {why: await this.whyNot(res)}), 1);
      this.markDirty(tab.view);  // its draft is kept again
      return;
    }
    tab.stamp = res.headers.get("ETag");
    tab.saved = doc;
    tab.drafted = false;  // the server dropped it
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
    return res.ok ? ((await res.text()).split(/\r\n|\r|\n/)[line - 1] ?? "").trim() : "";
  }

  // Renames across the mod: every changed file opens in a tab, to be checked and saved.
  // The new name is asked in a box of the panel, which the character row also types into.
  async rename() {
    const at = this.cursorParams();
    if (!at) return;
    const view = this.view;
    const word = view.state.wordAt(view.state.selection.main.head);
    const box = element("input", {id: "rename-name", type: "text", autocomplete: "off", spellcheck: false,
      value: word ? view.state.sliceDoc(word.from, word.to) : ""});
    box.setAttribute("autocapitalize", "off");
    const go = element("button", {id: "rename-go", textContent: t("renameGo")});
    const run = action(this, async () => {
      const name = box.value.trim();
      if (!name) return;
      const edit = await this.client.request("textDocument/rename", {...at, newName: name});
      this.closePanel();
      if (edit && !(await applyWorkspaceEdit(this, edit))) this.toast(t("notOffered"), 1);
    });
    go.onclick = run;
    box.onkeydown = (e) => { if (e.key === "Enter") { e.preventDefault(); run(); } else if (e.key === "Escape") this.closePanel(); };
    this.openPanel("rename", t("rename"), [element("label", {className: "rename", textContent: t("renameTo")}, box, go)]);
    box.focus();
    box.select();
  }

  async translate(to) {
    const tab = this.tabs.get(this.active);
    if (tab?.view) await this.command("unitpack.translate", [tab.uri, to]);
  }

  // --- the panel: problems, the merged view, a details card
  openPanel(kind, title, body) {
    this.panelKind = kind;
    $("panel-title").textContent = title;
    $("panel-body").replaceChildren(...body);
    $("panel").hidden = false;
    this.view?.requestMeasure();
  }
  closePanel() {
    const hadFocus = $("panel").contains(document.activeElement);
    this.panelKind = null;
    $("panel").hidden = true;
    this.view?.requestMeasure();
    if (hadFocus && !touchScreen.matches) this.view?.focus();
  }

  showFileProblems(uri, items) {
    // (The fixes of a file may come in after its tab closed: they are no longer wanted.)
    if (![...this.tabs.values()].some((tab) => tab.uri === uri)) return;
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
    if (tab?.view) {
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
    if (!tab?.view) return;
    const result = await this.command("unitpack.showMerged", [tab.uri]);
    if (result === undefined) return;
    const body = [element("pre", {textContent: result?.text ?? ""})];
    const picture = this.mainPicture(result?.json);
    if (picture) body.unshift(picturePreview(picture, this.sizes.get(picture), "picture merged-picture"));
    this.openPanel("merged", t("mergedOf", {path: tab.path}), body);
  }

  // The picture a merged unit is drawn with: [graphics] image, from the file that wrote it.
  mainPicture(merged) {
    for (const section of merged?.sections ?? []) {
      if (section.name.toLowerCase() !== "graphics") continue;
      const key = section.keys.find((k) => k.key.toLowerCase() === "image");
      if (key) return pictureOfValue(key.value, key.file ?? section.file ?? "", this.paths);
    }
    return null;
  }

  async details() {
    const view = this.view;
    if (!view) return;
    const html = await detailsAtCursor(view);
    const card = element("div", {className: "cm-lsp-documentation"});
    if (html) card.innerHTML = html; else card.textContent = t("noDetails");
    const line = view.state.doc.lineAt(view.state.selection.main.head).text;
    const colon = line.indexOf(":");
    const picture = colon >= 0 && pictureOfValue(line.slice(colon + 1), this.active, this.paths);
    this.openPanel("details", t("details"), picture ? [card, picturePreview(picture, this.sizes.get(picture))] : [card]);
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
// into whatever has the focus (the editor, the file filter, the rename box)
// and leaves the focus, and so the keyboard, where it is.
function typeCharacter(app, ch) {
  const focused = document.activeElement;
  if (focused instanceof HTMLInputElement || focused instanceof HTMLTextAreaElement) {
    const start = focused.selectionStart ?? focused.value.length, end = focused.selectionEnd ?? start;
    focused.setRangeText(ch, start, end, "end");
    focused.dispatchEvent(new InputEvent("input", {bubbles: true, inputType: "insertText", data: ch}));
    return;
  }
  const view = focused && EditorView.findFromDOM(focused.closest?.(".cm-editor") ?? document.body);
  const target = view ?? (focused === document.body || !focused ? app.view : null);
  if (target) target.dispatch(target.state.replaceSelection(ch), {userEvent: "input.type", scrollIntoView: true});
}

function characterRow(app) {
  const row = $("keys");
  for (const ch of KEYS) {
    const button = element("button", {textContent: ch, tabIndex: -1});
    button.dataset.key = ch;
    keepFocus(button);
    button.onclick = () => typeCharacter(app, ch);
    row.append(button);
  }
  // With the keyboard up, the page is as tall as what stays visible, and lays itself out tighter.
  const viewport = window.visualViewport;
  if (viewport) {
    let tallest = 0, width = 0;
    const place = () => {
      if (viewport.width !== width) { width = viewport.width; tallest = 0; }
      tallest = Math.max(tallest, viewport.height);
      document.documentElement.style.setProperty("--app-height", viewport.height + "px");
      document.body.classList.toggle("keyboard-up", phoneLayout.matches && viewport.height < tallest * 0.8);
    };
    viewport.addEventListener("resize", place);
    place();
  }
}

// A button that leaves the focus where it is: on a phone, a tap then keeps the keyboard up.
function keepFocus(button) {
  button.addEventListener("pointerdown", (e) => e.preventDefault());
  button.addEventListener("mousedown", (e) => e.preventDefault());
}

// A button's work; a failure is shown rather than lost in the console.
function action(app, work) {
  return () => Promise.resolve().then(work).catch((e) => app.toast(String(e?.message ?? e), 1));
}

// The commands of the more menu: in the bar on a wide screen, behind 更多 on a phone.
function moreMenu() {
  const menu = $("more-menu"), button = $("more");
  const set = (open) => { menu.classList.toggle("open", open); button.setAttribute("aria-expanded", String(open)); };
  button.onclick = () => set(!menu.classList.contains("open"));
  menu.addEventListener("click", (e) => { if (e.target.closest("button")) set(false); });
  document.addEventListener("pointerdown", (e) => { if (!e.target.closest("#more, #more-menu")) set(false); });
}

function wire(app) {
  for (const el of document.querySelectorAll("[data-t]")) el.textContent = t(el.dataset.t);
  for (const el of document.querySelectorAll("[data-title]")) { el.title = t(el.dataset.title); el.setAttribute("aria-label", el.title); }
  document.documentElement.lang = lang === "zh" ? "zh-CN" : "en";
  $("filter").placeholder = t("filter");
  $("filter").oninput = () => app.renderTree();
  $("pictures").onclick = () => { app.showPictures = !app.showPictures; app.renderTree(); };
  $("menu").onclick = () => {
    const open = document.body.classList.toggle("drawer-open");
    $("menu").setAttribute("aria-expanded", String(open));
  };
  $("scrim").onclick = () => document.body.classList.remove("drawer-open");
  const onView = (work) => () => { if (app.view) work(app.view); };
  for (const id of ["undo", "redo", "search"]) keepFocus($(id));
  $("undo").onclick = onView(undo);
  $("redo").onclick = onView(redo);
  $("search").onclick = onView(openSearchPanel);
  $("save").onclick = action(app, () => app.save());
  $("translate-zh").onclick = action(app, () => app.translate("zh"));
  $("translate-en").onclick = action(app, () => app.translate("en"));
  $("details").onclick = action(app, () => app.details());
  $("definition").onclick = onView(jumpToDefinition);
  $("references").onclick = action(app, () => app.references());
  $("rename").onclick = action(app, () => app.rename());
  $("merged").onclick = action(app, () => app.merged());
  $("problems").onclick = () => (app.panelKind === "problems" ? app.closePanel() : app.renderProblems());
  $("check").onclick = action(app, () => app.checkMod());
  // The table of the mod's units and the graph of the open unit, each on a page of its own.
  $("unit-table").onclick = () => window.open(`view.html?show=table&lang=${lang}`, "_blank");
  $("graph").onclick = () => {
    if (app.active) window.open(`view.html?show=graph&lang=${lang}&path=${encodeURIComponent(app.active)}`, "_blank");
  };
  $("hints").setAttribute("aria-pressed", String(hintsWanted()));
  $("hints").onclick = () => $("hints").setAttribute("aria-pressed", String(toggleHints(app.views)));
  $("lang").onclick = switchLanguage;
  $("panel-close").onclick = () => app.closePanel();
  window.addEventListener("beforeunload", (e) => {
    if ([...app.tabs.values()].some((tab) => app.dirty(tab))) e.preventDefault();
  });
  moreMenu();
  characterRow(app);
}

// The printed address carries the token after '#', which the browser never
// sends: it leaves the address bar and the history at once (?open=, ?line= and
// ?lang= stay), and is traded for the server's cookie.
async function tradeToken() {
  const token = new URLSearchParams(location.hash.slice(1)).get("token");
  if (!token) return;
  window.history.replaceState(window.history.state, "", location.pathname + location.search);
  await fetch("/api/session", {method: "POST", body: token, headers: {"Content-Type": "text/plain"}});
}

async function start() {
  await tradeToken();
  const res = await fetch("/api/files", {cache: "no-store"});
  if (!res.ok) { document.body.textContent = "unitpack: " + res.status; return; }
  const app = new App(await res.json());
  window.unitpack = app;  // for the browser test and the console
  wire(app);
  document.title = `${app.name} · unitpack`;
  app.show(null, false);
  let wasConnected = false;
  keepConnected(app, app.client, (state) => {
    document.body.dataset.lsp = state;
    if (state === "connected") {
      app.status("");
      if (wasConnected) app.reconnected();
      wasConnected = true;
    } else if (state === "disconnected" && wasConnected) {
      app.lost();
    } else {
      app.status(t(state));
    }
  });
  app.offerDrafts();
  const first = new URLSearchParams(location.search).get("open");
  if (first) app.open(first);
}

start();
