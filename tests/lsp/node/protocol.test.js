// The protocol's edges, spoken to `unitpack lsp` through vscode-jsonrpc and
// vscode-languageserver-protocol: cancellation, shutdown and exit, incremental
// changes, debounced diagnostics.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const rpc = require('vscode-jsonrpc/node');
const proto = require('vscode-languageserver-protocol');
const { scratchFolder, spawnServer, stopServer } = require('./support');

const prefs = path.join(scratchFolder('unitpack-lsp-node-'), 'prefs.json');

function start(initializationOptions = {}) {
  const { child, conn, exited } = spawnServer(prefs, ['--stdio']);
  const diagnostics = [];
  const waiting = [];
  conn.onNotification(proto.PublishDiagnosticsNotification.type, (p) => {
    diagnostics.push(p);
    for (const w of waiting.splice(0)) w();
  });
  conn.onRequest(proto.ApplyWorkspaceEditRequest.type, () => ({ applied: true }));
  conn.listen();
  const init = conn.sendRequest(proto.InitializeRequest.type, {
    processId: process.pid,
    rootUri: null,
    capabilities: {
      textDocument: {
        completion: { completionItem: { snippetSupport: true } },
        documentSymbol: { hierarchicalDocumentSymbolSupport: true },
      },
    },
    initializationOptions,
  });
  // Resolves once a publication satisfies `pred` (the test runner's timeout guards against a hang).
  const published = (pred) =>
    new Promise((resolve) => {
      const check = () => {
        const hit = diagnostics.find(pred);
        if (hit) resolve(hit);
        else waiting.push(check);
      };
      check();
    });
  return { child, conn, init, exited, diagnostics, published };
}

const stop = stopServer;

function bigUnit(lines) {
  const out = [];
  for (let i = 0; out.length < lines; i++) {
    out.push(`[turret_t${i}]`, 'x: 1', 'y: 2', 'barrel_Offset_x: 0', 'canShoot: true', '');
  }
  return out.join('\n');
}

test('shutdown then exit ends the process with code 0; exit alone with 1; end of input without hanging', async () => {
  const a = start();
  await a.init;
  assert.equal(await stop(a), 0);

  const b = start();
  await b.init;
  await b.conn.sendNotification(proto.ExitNotification.type);
  assert.equal(await b.exited, 1);
  b.conn.dispose();

  const c = start();
  await c.init;
  c.child.stdin.end();
  assert.equal(await c.exited, 1);
  c.conn.dispose();
});

test('after shutdown, requests other than exit are refused', async () => {
  const s = start();
  await s.init;
  await s.conn.sendRequest(proto.ShutdownRequest.type);
  await assert.rejects(
    s.conn.sendRequest(proto.HoverRequest.type, { textDocument: { uri: 'file:///x.ini' }, position: { line: 0, character: 0 } }),
    (e) => e.code === proto.ErrorCodes.InvalidRequest,
  );
  await s.conn.sendNotification(proto.ExitNotification.type);
  assert.equal(await s.exited, 0);
  s.conn.dispose();
});

test('a cancelled request is answered with RequestCancelled, and the server goes on serving', async () => {
  const s = start({ diagnosticsDelay: 0 });
  await s.init;
  const uri = 'file:///big.ini';
  // A big document keeps the server busy while the cancellations arrive.
  await s.conn.sendNotification(proto.DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'ini', version: 1, text: bigUnit(200000) },
  });
  const outcomes = [];
  for (let i = 0; i < 5; i++) {
    const source = new rpc.CancellationTokenSource();
    const p = s.conn.sendRequest(proto.SemanticTokensRequest.type, { textDocument: { uri } }, source.token);
    source.cancel();
    outcomes.push(p.then(() => 'answered', (e) => (e.code === proto.LSPErrorCodes.RequestCancelled ? 'cancelled' : `error ${e.code}`)));
  }
  const results = await Promise.all(outcomes);
  assert.ok(results.every((r) => r === 'cancelled' || r === 'answered'), results.join());
  assert.ok(results.includes('cancelled'), results.join());
  const hover = await s.conn.sendRequest(proto.HoverRequest.type, { textDocument: { uri }, position: { line: 1, character: 0 } });
  assert.match(hover.contents.value, /英文/);
  assert.equal(await stop(s), 0);
});

test('incremental changes with characters outside the BMP, across lines, and a full replacement', async () => {
  const s = start({ diagnosticsDelay: 0 });
  await s.init;
  const uri = 'file:///inc.ini';
  const open = (version, text) =>
    s.conn.sendNotification(proto.DidOpenTextDocumentNotification.type, { textDocument: { uri, languageId: 'ini', version, text } });
  const change = (version, contentChanges) =>
    s.conn.sendNotification(proto.DidChangeTextDocumentNotification.type, { textDocument: { uri, version }, contentChanges });
  const range = (l1, c1, l2, c2) => ({ start: { line: l1, character: c1 }, end: { line: l2, character: c2 } });
  const symbols = () => s.conn.sendRequest(proto.DocumentSymbolRequest.type, { textDocument: { uri } });

  await open(1, '[core]\nname: 😀x\n');
  // "name: " is 6 units and 😀 two more: x stands at 8.
  await change(2, [{ range: range(1, 8, 1, 9), text: 'y\nprice: 5' }]);
  let outline = await symbols();
  assert.deepEqual(outline[0].children.map((c) => [c.name, c.detail]), [['name', '😀y'], ['price', '5']]);
  const hover = await s.conn.sendRequest(proto.HoverRequest.type, { textDocument: { uri }, position: { line: 2, character: 2 } });
  assert.deepEqual(hover.range, range(2, 0, 2, 5));

  // Delete from inside line 1 across the line end into line 2, then append a section.
  await change(3, [
    { range: range(1, 4, 2, 5), text: '' },
    { range: range(1, 11, 1, 11), text: '\n\n[attack]\ncanAttack: true' },
  ]);
  outline = await symbols();
  assert.deepEqual(outline.map((o) => o.name), ['[core]', '[attack]']);
  assert.deepEqual(outline[0].children.map((c) => [c.name, c.detail]), [['name', '5']]);
  assert.deepEqual(outline[1].range, range(3, 0, 4, 15));

  await change(4, [{ text: '[graphics]\nimage: a.png\n' }]);
  outline = await symbols();
  assert.deepEqual(outline.map((o) => o.name), ['[graphics]']);
  const last = await s.published((p) => p.version === 4);
  assert.ok(last.diagnostics.some((d) => d.message === '缺少 [core] 节点'));
  assert.equal(await stop(s), 0);
});

test('a burst of changes publishes diagnostics once, for the last version', async () => {
  const s = start({ diagnosticsDelay: 300 });
  await s.init;
  const uri = 'file:///burst.ini';
  await s.conn.sendNotification(proto.DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'ini', version: 1, text: '[core]\n' },
  });
  await s.published((p) => p.version === 1);
  for (let v = 2; v <= 6; v++) {
    await s.conn.sendNotification(proto.DidChangeTextDocumentNotification.type, {
      textDocument: { uri, version: v },
      contentChanges: [{ range: { start: { line: 1, character: 0 }, end: { line: 1, character: 0 } }, text: `k${v}: 1\n` }],
    });
  }
  const last = await s.published((p) => p.version === 6);
  assert.deepEqual(s.diagnostics.map((p) => p.version), [1, 6]);
  assert.ok(last.diagnostics.some((d) => d.message === '[core] 节点缺少 name 参数' && d.range.start.line === 0));
  assert.equal(await stop(s), 0);
});

test('malformed requests get protocol errors, not a dead server', async () => {
  const s = start();
  await s.init;
  await assert.rejects(s.conn.sendRequest('unitpack/noSuchMethod', {}), (e) => e.code === proto.ErrorCodes.MethodNotFound);
  const uri = 'file:///open.ini';
  await s.conn.sendNotification(proto.DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'ini', version: 1, text: '[core]\nname: a\n' },
  });
  await assert.rejects(
    s.conn.sendRequest(proto.HoverRequest.type, { textDocument: { uri }, position: { line: -1, character: 0 } }),
    (e) => e.code === proto.ErrorCodes.InvalidParams,
  );
  // Past the end: nothing, not an error.
  assert.equal(await s.conn.sendRequest(proto.HoverRequest.type, { textDocument: { uri }, position: { line: 99, character: 0 } }), null);
  const far = await s.conn.sendRequest(proto.CompletionRequest.type, { textDocument: { uri }, position: { line: 1, character: 9999 } });
  assert.ok(Array.isArray(far.items));
  assert.equal(
    await s.conn.sendRequest(proto.HoverRequest.type, { textDocument: { uri: 'file:///never-opened.ini' }, position: { line: 0, character: 0 } }),
    null,
  );
  assert.equal(await stop(s), 0);
});
