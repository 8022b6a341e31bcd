// The page's side of the language server: the WebSocket transport (one
// JSON-RPC message per text frame, reconnecting when it drops), the
// workspace of open tabs, and the requests the server sends the editor
// (applying edits, asking a question with buttons).
import {LSPClient, LSPPlugin, Workspace} from "@codemirror/lsp-client";
import {lang} from "./i18n.js";

// A workspace whose files are the page's open tabs, one editor each.
class TabWorkspace extends Workspace {
  constructor(client, app) {
    super(client);
    this.app = app;
    this.files = [];
    this.versions = Object.create(null);
  }
  nextVersion(uri) { return (this.versions[uri] = (this.versions[uri] ?? -1) + 1); }
  syncFiles() {
    const updates = [];
    for (const file of this.files) {
      const plugin = LSPPlugin.get(file.view);
      if (!plugin || plugin.unsyncedChanges.empty) continue;
      updates.push({changes: plugin.unsyncedChanges, file, prevDoc: file.doc});
      file.doc = file.view.state.doc;
      file.version = this.nextVersion(file.uri);
      plugin.clear();
    }
    return updates;
  }
  openFile(uri, languageId, view) {
    if (this.getFile(uri)) return;
    const file = {uri, languageId, version: this.nextVersion(uri), doc: view.state.doc, view, getView: () => view};
    this.files.push(file);
    this.client.didOpen(file);
  }
  closeFile(uri) {
    if (!this.getFile(uri)) return;
    this.files = this.files.filter((f) => f.uri !== uri);
    this.client.didClose(uri);
  }
  async displayFile(uri) { return this.app.showUri(uri); }
}

// Edits from the server (a WorkspaceEdit), applied to the tabs; a file not
// open yet is opened first. Positions are those of the text the server had.
export async function applyWorkspaceEdit(app, edit) {
  const byUri = new Map();
  for (const change of edit.documentChanges ?? []) {
    if (change.kind) return false;  // creating, renaming or deleting files is not offered here
    byUri.set(change.textDocument.uri, change.edits);
  }
  for (const [uri, edits] of Object.entries(edit.changes ?? {})) byUri.set(uri, edits);
  for (const [uri, edits] of byUri) {
    const view = await app.showUri(uri, {focus: false});
    const plugin = view && LSPPlugin.get(view);
    if (!plugin) return false;
    const changes = edits.map((e) => ({
      from: plugin.unsyncedChanges.mapPos(plugin.fromPosition(e.range.start, plugin.syncedDoc), 1),
      to: plugin.unsyncedChanges.mapPos(plugin.fromPosition(e.range.end, plugin.syncedDoc), -1),
      insert: e.newText,
    }));
    view.dispatch({changes, userEvent: "input.server"});
  }
  return true;
}

function socketTransport(url, answer) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(url);
    let handlers = [];
    const reply = (id, body) => socket.send(JSON.stringify({jsonrpc: "2.0", id, ...body}));
    socket.onmessage = (event) => {
      const text = String(event.data);
      let message;
      try { message = JSON.parse(text); } catch (_) { return; }
      if (message.method && message.id !== undefined) {
        // A request from the server: the library only takes answers and notifications.
        Promise.resolve(answer(message.method, message.params)).then(
          (result) => reply(message.id, {result: result ?? null}),
          (error) => reply(message.id, {error: {code: -32603, message: String(error?.message ?? error)}}));
        return;
      }
      for (const handler of handlers) handler(text);
    };
    socket.onopen = () => resolve({
      socket,
      send(message) { socket.send(message); },
      subscribe(handler) { handlers.push(handler); },
      unsubscribe(handler) { handlers = handlers.filter((h) => h !== handler); },
    });
    socket.onerror = () => reject(new Error("the socket did not open"));
  });
}

export function createClient(app, extensions) {
  return new LSPClient({
    rootUri: app.rootUri,
    timeout: 30000,
    workspace: (client) => new TabWorkspace(client, app),
    // The checker's messages in the page's language.
    initializationOptions: {diagnosticsDelay: 150, language: lang},
    extensions,
    notificationHandlers: {
      "window/showMessage": (_, params) => { app.toast(params.message, params.type); return true; },
      "window/logMessage": () => true,
    },
  });
}

// Connects, and connects again with a growing pause whenever the socket drops.
export async function keepConnected(app, client, onState) {
  const url = `${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/lsp`;
  let pause = 500;
  for (;;) {
    onState("connecting");
    try {
      const transport = await socketTransport(url, (method, params) => app.serverRequest(method, params));
      pause = 500;
      const closed = new Promise((resolve) => transport.socket.addEventListener("close", resolve));
      client.connect(transport);
      await client.initializing;
      onState("connected");
      await closed;
      client.disconnect();
    } catch (_) { /* try again below */ }
    onState("disconnected");
    await new Promise((resolve) => setTimeout(resolve, pause));
    pause = Math.min(pause * 2, 8000);
  }
}
