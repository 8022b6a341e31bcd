// The language server on a small mod of several files (tests/lsp/fixtures/mod,
// copied to a scratch folder), spoken to through the protocol libraries VS
// Code uses: definition across files, references, rename with its workspace
// edit applied and checked again, links, workspace symbols, and completion
// of section names, unit names and paths after the package's own entries.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const proto = require('vscode-languageserver-protocol');
const { scratchFolder, spawnServer, stopServer } = require('./support');

const scratch = scratchFolder('unitpack-lsp-nav-');
const mod = path.join(scratch, 'mod');
fs.cpSync(path.join(__dirname, '..', 'fixtures', 'mod'), mod, { recursive: true });

const uriOf = (relative) => pathToFileURL(path.join(mod, relative)).href;
const textOf = (relative) => fs.readFileSync(path.join(mod, relative), 'utf8');
const lineOf = (text, line) => text.split('\n').findIndex((l) => l === line);

// The server with the mod as its workspace folder and the given files open.
async function start(open) {
  const { child, conn, exited } = spawnServer(path.join(scratch, 'prefs.json'));
  conn.listen();
  await conn.sendRequest(proto.InitializeRequest.type, {
    processId: process.pid,
    rootUri: pathToFileURL(mod).href,
    workspaceFolders: [{ uri: pathToFileURL(mod).href, name: 'mod' }],
    capabilities: {
      textDocument: { completion: { completionItem: { snippetSupport: true, labelDetailsSupport: true } } },
      workspace: { applyEdit: true, workspaceEdit: { documentChanges: true } },
    },
    initializationOptions: { diagnosticsDelay: 0 },
  });
  const texts = {};
  for (const relative of open) {
    texts[relative] = textOf(relative);
    await conn.sendNotification(proto.DidOpenTextDocumentNotification.type, {
      textDocument: { uri: uriOf(relative), languageId: 'ini', version: 1, text: texts[relative] },
    });
  }
  const at = (relative, line, character) => ({ textDocument: { uri: uriOf(relative) }, position: { line, character } });
  return { child, conn, exited, texts, at };
}

const stop = stopServer;

// Where a location leads, as "file:line:character".
const where = (loc) => `${path.relative(mod, new URL(loc.uri ?? loc.targetUri).pathname)}:${loc.range.start.line}:${loc.range.start.character}`;

// Applies text edits to a text (the edits of one file, as a workspace edit gives them).
function applyEdits(text, edits) {
  const lines = text.split('\n');
  const offset = (p) => lines.slice(0, p.line).reduce((n, l) => n + l.length + 1, 0) + p.character;
  const sorted = [...edits].sort((a, b) => offset(b.range.start) - offset(a.range.start));
  for (const e of sorted) text = text.slice(0, offset(e.range.start)) + e.newText + text.slice(offset(e.range.end));
  return text;
}

test('go to definition leads across files: copyFrom, sections a copied file gives, units, paths, ${…} names', async () => {
  const s = await start(['units/tank.ini', 'units/factory.ini']);
  const tank = s.texts['units/tank.ini'];
  const factory = s.texts['units/factory.ini'];
  const definition = async (file, text, line, column) => {
    const r = await s.conn.sendRequest(proto.DefinitionRequest.type, s.at(file, lineOf(text, line), column));
    return (r ?? []).map(where);
  };
  assert.deepEqual(await definition('units/tank.ini', tank, 'copyFrom: base.template', 12), ['units/base.template:0:0']);
  assert.deepEqual(await definition('units/factory.ini', factory, 'copyFrom: ROOT:units/base.template', 20), ['units/base.template:0:0']);
  assert.deepEqual(await definition('units/tank.ini', tank, 'projectile: shell', 13), [`units/base.template:${lineOf(textOf('units/base.template'), '[projectile_shell]')}:1`]);
  assert.deepEqual(await definition('units/tank.ini', tank, 'projectile: big', 13), [`units/tank.ini:${lineOf(tank, '[projectile_big]')}:1`]);
  assert.deepEqual(await definition('units/factory.ini', factory, 'name: fixtureTank', 8), [`units/tank.ini:${lineOf(tank, 'name: fixtureTank')}:6`]);
  assert.deepEqual(await definition('units/tank.ini', tank, 'moveSpeed: ${speedy}', 14), [`units/tank.ini:${lineOf(tank, '@global speedy: 3')}:0`]);
  assert.deepEqual(await definition('units/factory.ini', factory, 'image: ../images/tank.png', 12), ['images/tank.png:0:0']);
  assert.deepEqual(await definition('units/tank.ini', tank, 'canShoot: if memory.charge > 2', 22),
    [`units/base.template:${lineOf(textOf('units/base.template'), 'defineUnitMemory: number charge')}:25`], 'a unit memory, declared in the copied file');

  const links = await s.conn.sendRequest(proto.DocumentLinkRequest.type, { textDocument: { uri: uriOf('units/factory.ini') } });
  assert.deepEqual(links.map((l) => path.relative(mod, new URL(l.target).pathname)).sort(), ['images/tank.png', 'units/base.template']);

  const symbols = await s.conn.sendRequest(proto.WorkspaceSymbolRequest.type, { query: 'fixture' });
  assert.deepEqual(symbols.map((x) => x.name).sort(), ['fixtureFactory', 'fixtureTank']);
  const sections = await s.conn.sendRequest(proto.WorkspaceSymbolRequest.type, { query: 'projectile_' });
  assert.deepEqual(sections.map((x) => `${x.name}@${where(x.location).split(':')[0]}`).sort(), ['projectile_big@units/tank.ini', 'projectile_shell@units/base.template']);
  await stop(s);
});

test('references: a section used by the files that copy it, a unit built elsewhere, a file copied', async () => {
  const s = await start(['units/tank.ini', 'units/base.template']);
  const base = textOf('units/base.template');
  const refs = async (file, line, column, includeDeclaration = true) =>
    (await s.conn.sendRequest(proto.ReferencesRequest.type, { ...s.at(file, line, column), context: { includeDeclaration } })).map(where).sort();
  const shell = lineOf(base, '[projectile_shell]');
  assert.deepEqual(await refs('units/base.template', shell, 3), [
    `units/base.template:${lineOf(base, 'projectile: shell')}:12`,
    `units/base.template:${shell}:1`,
    `units/tank.ini:${lineOf(s.texts['units/tank.ini'], 'projectile: shell')}:12`,
  ].sort());
  assert.equal((await refs('units/base.template', shell, 3, false)).length, 2);
  const tank = s.texts['units/tank.ini'];
  assert.deepEqual(await refs('units/tank.ini', lineOf(tank, 'name: fixtureTank'), 8), [
    `units/factory.ini:${lineOf(textOf('units/factory.ini'), 'name: fixtureTank')}:6`,
    `units/tank.ini:${lineOf(tank, 'name: fixtureTank')}:6`,
  ]);
  // A unit memory: its declaration in the copied file and its use in the unit.
  assert.deepEqual(await refs('units/tank.ini', lineOf(tank, 'canShoot: if memory.charge > 2'), 15), [
    `units/base.template:${lineOf(base, 'defineUnitMemory: number charge')}:25`,
    `units/tank.ini:${lineOf(tank, 'canShoot: if memory.charge > 2')}:13`,
  ]);
  // Which files copy base.template: asked on a copyFrom of it.
  assert.deepEqual(await refs('units/tank.ini', lineOf(tank, 'copyFrom: base.template'), 12), [
    `units/factory.ini:${lineOf(textOf('units/factory.ini'), 'copyFrom: ROOT:units/base.template')}:10`,
    `units/tank.ini:${lineOf(tank, 'copyFrom: base.template')}:10`,
  ]);
  await stop(s);
});

test('rename of a section and of a unit: the workspace edit, applied, leaves every reference leading to the new name', async () => {
  const s = await start(['units/tank.ini', 'units/factory.ini']);
  let tank = s.texts['units/tank.ini'];
  const big = lineOf(tank, '[projectile_big]');
  const prepared = await s.conn.sendRequest(proto.PrepareRenameRequest.type, s.at('units/tank.ini', big, 3));
  assert.equal(prepared.placeholder, 'projectile_big');
  await assert.rejects(
    s.conn.sendRequest(proto.RenameRequest.type, { ...s.at('units/tank.ini', big, 3), newName: 'turret_huge' }),
    /projectile_/,
  );
  await assert.rejects(s.conn.sendRequest(proto.RenameRequest.type, { ...s.at('units/tank.ini', big, 3), newName: 'a b' }));

  // Apply an edit as an editor does: open documents change, other files are written.
  const versions = {};
  const apply = async (edit) => {
    for (const change of edit.documentChanges) {
      const relative = path.relative(mod, new URL(change.textDocument.uri).pathname);
      if (s.texts[relative] !== undefined) {
        const version = versions[relative] ?? 1;
        assert.equal(change.textDocument.version, version, 'an open document is edited at its version');
        versions[relative] = version + 1;
        s.texts[relative] = applyEdits(s.texts[relative], change.edits);
        await s.conn.sendNotification(proto.DidChangeTextDocumentNotification.type, {
          textDocument: { uri: change.textDocument.uri, version: version + 1 },
          contentChanges: [{ text: s.texts[relative] }],
        });
      } else {
        assert.equal(change.textDocument.version, null);
        fs.writeFileSync(path.join(mod, relative), applyEdits(textOf(relative), change.edits));
      }
    }
  };

  await apply(await s.conn.sendRequest(proto.RenameRequest.type, { ...s.at('units/tank.ini', big, 3), newName: 'projectile_huge' }));
  tank = s.texts['units/tank.ini'];
  assert.equal(lineOf(tank, '[projectile_huge]'), big);
  const use = lineOf(tank, 'projectile: huge');
  assert.ok(use > 0, tank);
  let d = await s.conn.sendRequest(proto.DefinitionRequest.type, s.at('units/tank.ini', use, 13));
  assert.deepEqual(d.map(where), [`units/tank.ini:${big}:1`]);

  // A unit's name: its own [core] name and the build entry of the factory.
  await apply(await s.conn.sendRequest(proto.RenameRequest.type, { ...s.at('units/tank.ini', lineOf(tank, 'name: fixtureTank'), 8), newName: 'heavyTank' }));
  assert.ok(s.texts['units/factory.ini'].includes('[canBuild_1]\nname: heavyTank\n'), s.texts['units/factory.ini']);
  const factory = s.texts['units/factory.ini'];
  d = await s.conn.sendRequest(proto.DefinitionRequest.type, s.at('units/factory.ini', lineOf(factory, 'name: heavyTank'), 8));
  assert.deepEqual(d.map(where), [`units/tank.ini:${lineOf(s.texts['units/tank.ini'], 'name: heavyTank')}:6`]);

  // Renaming a section that a closed file gives edits that file on disk.
  const base = textOf('units/base.template');
  await apply(await s.conn.sendRequest(proto.RenameRequest.type, { ...s.at('units/tank.ini', lineOf(s.texts['units/tank.ini'], 'projectile: shell'), 13), newName: 'projectile_bullet' }));
  assert.ok(textOf('units/base.template').includes('[projectile_bullet]'), textOf('units/base.template'));
  assert.ok(textOf('units/base.template').includes('projectile: bullet'));
  assert.ok(s.texts['units/tank.ini'].includes('projectile: bullet'));
  fs.writeFileSync(path.join(mod, 'units/base.template'), base);
  await stop(s);
});

test('completion at a value position: the package\'s values, then the mod\'s sections, units and paths', async () => {
  const s = await start(['units/tank.ini', 'units/factory.ini']);
  const tank = s.texts['units/tank.ini'];
  const labels = async (file, line, character) => {
    const r = await s.conn.sendRequest(proto.CompletionRequest.type, { ...s.at(file, line, character), context: { triggerKind: 1 } });
    return r.items.sort((a, b) => (a.sortText < b.sortText ? -1 : 1));
  };
  const projectile = await labels('units/tank.ini', lineOf(tank, 'projectile: big'), 12);
  // The package's type hint and blank entry insert nothing: beside the sections they are left out.
  assert.deepEqual(projectile.map((i) => i.label).sort(), ['big', 'shell']);
  assert.ok(projectile.every((i) => i.kind === 18), JSON.stringify(projectile));
  const factory = s.texts['units/factory.ini'];
  const units = (await labels('units/factory.ini', lineOf(factory, 'name: fixtureTank'), 6)).map((i) => i.label);
  assert.ok(units.indexOf('fixtureTank') >= 0 && units.indexOf('fixtureTank') < units.indexOf('builder'), units.join());
  const paths = (await labels('units/tank.ini', lineOf(tank, 'copyFrom: base.template'), 10)).map((i) => i.label);
  assert.deepEqual(paths.filter((p) => p.endsWith('.template') || p.endsWith('.ini')), ['base.template', 'factory.ini']);

  // A key being typed: the package's keys, then the language variants the game reads.
  const uri = uriOf('units/tank.ini');
  const typed = `${tank}[action_go]\ntext_ru: Вперёд\ntext\n`;
  await s.conn.sendNotification(proto.DidChangeTextDocumentNotification.type, { textDocument: { uri, version: 2 }, contentChanges: [{ text: typed }] });
  const row = typed.split('\n').length - 2;
  const keys = (await labels('units/tank.ini', row, 4)).map((i) => `${i.label} ${i.detail ?? ''}`.trim());
  assert.equal(keys[0].split(' ')[0], 'text', keys.join());
  assert.deepEqual(keys.filter((k) => k.startsWith('text_')), ['text_zh 文字_中文', 'text_en 文字_英文', 'text_ru 文字_俄文', 'text_ja 文字_日语'],
    'the variants the package registers, each once');
  const display = (await labels('units/tank.ini', lineOf(tank, 'displayText: Tank'), 8)).map((i) => i.label);
  assert.ok(display.indexOf('displayText_zh') > display.indexOf('displayText'), display.join());
  await stop(s);
});

test('signature help names a logic function\'s arguments and the one being written', async () => {
  const s = await start(['units/tank.ini']);
  const uri = uriOf('units/tank.ini');
  const line = 'canShoot: if self.numberOfUnitsInTeam(withTag=tank, lessThan=3) and distance(1, 2, ';
  await s.conn.sendNotification(proto.DidChangeTextDocumentNotification.type, {
    textDocument: { uri, version: 2 },
    contentChanges: [{ text: `${s.texts['units/tank.ini']}[turret_third]\n${line}\n` }],
  });
  const row = s.texts['units/tank.ini'].split('\n').length;
  const help = async (character) =>
    s.conn.sendRequest(proto.SignatureHelpRequest.type, { textDocument: { uri }, position: { line: row, character } });
  const named = await help(line.indexOf('lessThan=') + 9);
  assert.equal(named.signatures[0].label.startsWith('numberOfUnitsInTeam(withTag=, greaterThan=, lessThan='), true, named.signatures[0].label);
  const p = named.signatures[0].parameters[named.activeParameter];
  assert.equal(named.signatures[0].label.slice(p.label[0], p.label[1]), 'lessThan=');
  assert.match(p.documentation, /小于/);
  const positional = await help(line.length);
  assert.equal(positional.signatures[0].label, 'distance(x1, y1, x2, y2)');
  assert.equal(positional.activeParameter, 2);
  assert.equal(await help(line.indexOf('and')), null, 'outside any call');
  await stop(s);
});

test('inlay hints give each key its Chinese title and each header its node, and a setting turns them off', async () => {
  const s = await start(['units/tank.ini']);
  const uri = uriOf('units/tank.ini');
  const tank = s.texts['units/tank.ini'];
  const hints = async () =>
    (await s.conn.sendRequest(proto.InlayHintRequest.type, {
      textDocument: { uri },
      range: { start: { line: 0, character: 0 }, end: { line: 12, character: 0 } },
    })).map((h) => `${h.position.line}:${h.position.character} ${h.label}`);
  const shown = await hints();
  assert.ok(shown.includes('0:6 core · [核心]'), shown.join('\n'));
  assert.ok(shown.includes(`${lineOf(tank, 'name: fixtureTank')}:4 名字`) || shown.some((h) => h.startsWith(`${lineOf(tank, 'name: fixtureTank')}:4 `)), shown.join('\n'));
  assert.ok(shown.includes(`${lineOf(tank, 'movementType: LAND')}:12 运动类型`), shown.join('\n'));
  await s.conn.sendNotification(proto.DidChangeConfigurationNotification.type, { settings: { unitpack: { inlayHints: false } } });
  assert.deepEqual(await hints(), []);
  await stop(s);
});

test('a translated file is known as its English form: [腿_1] is a legorarm section, Chinese keys have values and hints', async () => {
  const s = await start([]);
  const uri = uriOf('units/chinese.ini');
  const text = '[核心]\n单位名称: 中文坦克\n生物单位: \n[腿_1]\n\n';
  await s.conn.sendNotification(proto.DidOpenTextDocumentNotification.type, { textDocument: { uri, languageId: 'ini', version: 1, text } });
  const complete = (line, character, context) =>
    s.conn.sendRequest(proto.CompletionRequest.type, { textDocument: { uri }, position: { line, character }, context });
  const values = await complete(2, 6, { triggerKind: 2, triggerCharacter: ' ' });
  assert.deepEqual(values.items.map((i) => i.label), ['真', '假']);
  const leg = await complete(4, 0, { triggerKind: 1 });
  assert.ok(leg.items.some((i) => i.labelDetails?.description === 'legorarm'), 'the leg keys are offered');
  const hints = await s.conn.sendRequest(proto.InlayHintRequest.type, {
    textDocument: { uri },
    range: { start: { line: 0, character: 0 }, end: { line: 4, character: 0 } },
  });
  assert.deepEqual(hints.map((h) => h.label), ['core · [core]', 'name', 'isBio', 'legorarm · [leg_1]']);
  await stop(s);
});

test('hover: what a value means, where a reference leads, a section\'s inherited keys, a key\'s merged value and what it overrides', async () => {
  const s = await start(['units/tank.ini']);
  const tank = s.texts['units/tank.ini'];
  const hover = async (line, character) => {
    const h = await s.conn.sendRequest(proto.HoverRequest.type, s.at('units/tank.ini', line, character));
    return h ? h.contents.value : null;
  };
  assert.match(await hover(lineOf(tank, 'movementType: LAND'), 15), /LAND.*陆地/);
  assert.match(await hover(lineOf(tank, 'projectile: big'), 13), /projectile\\?_big/);
  const header = await hover(lineOf(tank, '[turret_main]'), 2);
  assert.match(header, /继承的键/);
  assert.match(header, /x: 0/);
  assert.match(header, /base\.template/);
  assert.match(await hover(lineOf(tank, 'moveSpeed: ${speedy}'), 2), /合并后的值.*3/);
  assert.match(await hover(lineOf(tank, 'projectile: shell'), 2), /覆盖.*shell.*base\.template/);
  await stop(s);
});
