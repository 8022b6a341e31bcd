// What the end-to-end tests of `unitpack lsp` share: the program under test,
// a scratch folder removed after the run, and a server spawned on pipes with
// a protocol connection to it. Every server a test starts is killed when the
// run ends, so a failed assertion never leaves one behind.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const rpc = require('vscode-jsonrpc/node');
const proto = require('vscode-languageserver-protocol');

const bin = process.env.UNITPACK_BIN;
const zip = process.env.UNITPACK_ZIP;
assert.ok(bin && zip, 'UNITPACK_BIN and UNITPACK_ZIP name the program and its package archive');

const children = new Set();
const scratches = [];
test.after(() => {
  for (const child of children) child.kill('SIGKILL');
  for (const folder of scratches) fs.rmSync(folder, { recursive: true, force: true });
});

// A fresh folder under the system's temporary folder, removed after the run.
function scratchFolder(prefix) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  scratches.push(folder);
  return folder;
}

// `unitpack lsp` with the preferences in `prefs` and `args` after the command,
// its protocol connection (not yet listening: add handlers, then listen), and
// a promise of its exit code.
function spawnServer(prefs, args = []) {
  const child = spawn(bin, ['--package', zip, '--prefs', prefs, 'lsp', ...args], { stdio: ['pipe', 'pipe', 'inherit'] });
  children.add(child);
  const exited = new Promise((resolve) =>
    child.on('exit', (code) => {
      children.delete(child);
      resolve(code);
    }),
  );
  const conn = rpc.createMessageConnection(new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
  conn.onRequest(proto.ShowMessageRequest.type, () => null);
  return { child, conn, exited };
}

// Shuts the server down the way an editor does; resolves to its exit code.
async function stopServer(s) {
  await s.conn.sendRequest(proto.ShutdownRequest.type);
  await s.conn.sendNotification(proto.ExitNotification.type);
  const code = await s.exited;
  s.conn.dispose();
  return code;
}

module.exports = { scratchFolder, spawnServer, stopServer };
