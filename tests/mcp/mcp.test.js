// unitpack mcp driven by the official MCP TypeScript SDK's client, over
// standard input and output, on a copy of the fixture mod tests/fixtures/armoury.
// The client checks every structured result against the tool's output schema.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

const BIN = process.env.UNITPACK_BIN;
const ZIP = process.env.UNITPACK_ZIP;
const FIXTURE = process.env.FIXTURE_DIR;

function copyMod() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'unitpack-mcp-'));
  fs.cpSync(FIXTURE, path.join(dir, 'mod'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'secret.ini'), '[core]\nname: secret\n');
  // A link inside the mod that leads out of it.
  fs.symlinkSync(path.join(dir, 'secret.ini'), path.join(dir, 'mod', 'units', 'outside.ini'));
  return dir;
}

async function connect(modDir, prefs) {
  const client = new Client({ name: 'unitpack-test', version: '1.0.0' });
  const transport = new StdioClientTransport({
    command: BIN,
    args: ['--package', ZIP, '--prefs', prefs, 'mcp', modDir],
    stderr: 'pipe',
  });
  await client.connect(transport);
  return client;
}

async function call(client, name, args) {
  const r = await client.callTool({ name, arguments: args });
  assert.ok(!r.isError, `${name} failed: ${JSON.stringify(r.content)}`);
  assert.deepEqual(JSON.parse(r.content[0].text), r.structuredContent, 'the text content is the structured result');
  return r.structuredContent;
}

async function refused(client, name, args, message) {
  const r = await client.callTool({ name, arguments: args });
  assert.equal(r.isError, true, `${name} ${JSON.stringify(args)} should fail`);
  assert.match(r.content[0].text, message);
}

test('unitpack mcp through the SDK client', async (t) => {
  const dir = copyMod();
  const mod = path.join(dir, 'mod');
  const client = await connect(mod, path.join(dir, 'prefs.json'));
  t.after(async () => {
    await client.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  await t.test('initializes with tools and resources', async () => {
    assert.equal(client.getServerVersion().name, 'unitpack');
    const caps = client.getServerCapabilities();
    assert.ok(caps.tools && caps.resources);
  });

  await t.test('lists every tool with input and output schemas', async () => {
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((x) => x.name).sort(), [
      'check', 'complete', 'definition', 'explain_code', 'lookup_keys', 'merged_unit', 'references', 'rename',
      'table', 'translate',
    ]);
    for (const tool of tools) {
      assert.equal(tool.inputSchema.type, 'object', tool.name);
      assert.equal(tool.outputSchema.type, 'object', tool.name);
    }
  });

  await t.test('lists and reads the resources', async () => {
    const { resources } = await client.listResources();
    const uris = resources.map((r) => r.uri);
    for (const u of ['unitpack://vocabulary/core', 'unitpack://vocabulary/turret', 'unitpack://codes',
      'unitpack://files/units/tank.ini', 'unitpack://files/units/all-units.template']) {
      assert.ok(uris.includes(u), u);
    }
    const core = JSON.parse((await client.readResource({ uri: 'unitpack://vocabulary/core' })).contents[0].text);
    const maxHp = core.keys.find((k) => k.key === 'maxHp');
    assert.equal(maxHp.title_zh, '最大生命值');
    const codes = (await client.readResource({ uri: 'unitpack://codes' })).contents[0].text;
    assert.match(codes, /\| `missing-key` \| error \|/);
    const tank = (await client.readResource({ uri: 'unitpack://files/units/tank.ini' })).contents[0];
    assert.equal(tank.text, fs.readFileSync(path.join(mod, 'units/tank.ini'), 'utf8'));
    await assert.rejects(client.readResource({ uri: 'unitpack://files/..%2Fsecret.ini' }), /outside the mod folder/);
    await assert.rejects(client.readResource({ uri: 'unitpack://files/units/tank%2' }), /bad percent escape at character 28/);
  });

  await t.test('check: a summary by code, then compact lines up to the cap', async () => {
    const all = await call(client, 'check', { limit: 2 });
    assert.equal(all.total, 4);
    assert.equal(all.shown, 2);
    assert.equal(all.truncated, true);
    assert.deepEqual(all.summary.map((s) => s.code).sort(),
      ['invalid-value', 'missing-target', 'unknown-resource', 'unknown-unit']);
    assert.equal(all.findings[0],
      "units/factory.ini:23:7: warning: no unit named heavyTnak in this mod or among the game's known units; " +
      'the mod has heavyTank: a misspelling? [unknown-unit]');
    const errors = await call(client, 'check', { paths: ['units/scout.ini'], severity: 'error', lang: 'zh' });
    assert.equal(errors.files, 1);
    assert.deepEqual(errors.summary.map((s) => [s.code, s.count]), [['invalid-value', 1], ['missing-target', 1]]);
    assert.match(errors.findings[0], /^units\/scout\.ini:6:13: error: .*\[invalid-value\]$/);
  });

  await t.test('lookup_keys: a batch, Chinese sections and keys accepted', async () => {
    const r = await call(client, 'lookup_keys', {
      queries: [{ section: '核心', keys: ['maxHp', '最大生命值'] }, { section: 'turret_main', keys: ['delay', 'nope'] }],
    });
    assert.equal(r.results.length, 4);
    const [hp, hpZh, delay, nope] = r.results;
    assert.equal(hp.node, 'core');
    assert.equal(hp.title_zh, '最大生命值');
    assert.equal(hp.facts.type, 'int');
    assert.equal(hpZh.english_key, 'maxHp');
    assert.equal(hpZh.found, true);
    assert.equal(delay.node, 'turret');
    assert.ok(delay.hint_zh.length > 0);
    assert.equal(nope.found, false);
    assert.match(nope.why, /no key nope in a turret section/);
  });

  await t.test('merged_unit: every key with its origin', async () => {
    const r = await call(client, 'merged_unit', { file: 'units/tank.ini' });
    assert.deepEqual(r.layers, ['units/all-units.template', 'units/base_tank.ini', 'units/tank.ini']);
    const core = r.sections.find((s) => s.name === 'core');
    const key = (k) => core.keys.find((x) => x.key === k);
    assert.deepEqual([key('maxHp').value, key('maxHp').file], ['500', 'units/tank.ini']);
    assert.deepEqual([key('price').value, key('price').file, key('price').line], ['300', 'units/base_tank.ini', 5]);
    assert.equal(key('armour').file, 'units/all-units.template');
  });

  await t.test('definition and references, at a place or by name', async () => {
    const copied = await call(client, 'definition', { file: 'units/tank.ini', line: 3, column: 12 });
    assert.deepEqual(copied.definitions.map((d) => [d.file, d.line]), [['units/base_tank.ini', 1]]);
    const shell = await call(client, 'definition', { file: 'units/base_tank.ini', line: 27, column: 13 });
    assert.deepEqual(shell.definitions.map((d) => [d.file, d.line, d.text]),
      [['units/base_tank.ini', 29, '[projectile_shell]']]);
    const byName = await call(client, 'definition', { name: 'heavyTank' });
    assert.deepEqual(byName.definitions.map((d) => [d.file, d.line, d.column]), [['units/heavy.ini', 2, 7]]);
    const refs = await call(client, 'references', { name: 'tank' });
    assert.deepEqual(refs.symbol, { kind: 'unit', name: 'tank' });
    assert.deepEqual(refs.references.map((r) => [r.file, r.line, r.declaration]),
      [['units/factory.ini', 20, false], ['units/tank.ini', 2, true]]);
    const at = await call(client, 'references', { file: 'units/factory.ini', line: 20, column: 14 });
    assert.deepEqual(at.symbol, { kind: 'unit', name: 'heavyTank' });
  });

  await t.test('complete, translate, explain_code', async () => {
    // The unsaved text of the file, with an empty line in [core].
    const c = await call(client, 'complete', { file: 'units/tank.ini', line: 3, column: 1, text: '[core]\nname: t\n\n' });
    assert.equal(c.node, 'core');
    assert.ok(c.entries.some((e) => e.title === 'maxHp' && e.tip === '最大生命值'), JSON.stringify(c.entries.slice(0, 3)));
    const zh = await call(client, 'translate', { text: '[core]\nmaxHp: 5\nisBio: true\n' });
    assert.equal(zh.text, '[核心]\n最大生命值: 5\n生物单位: 真\n');
    const en = await call(client, 'translate', { file: 'units/tank.ini', to: 'en' });
    assert.equal(en.text, fs.readFileSync(path.join(mod, 'units/tank.ini'), 'utf8'));
    const code = await call(client, 'explain_code', { code: 'missing-key' });
    assert.equal(code.severity, 'error');
    assert.ok(code.en.length > 0 && code.zh.length > 0);
  });

  await t.test('a link leading out of the mod is none of its files', async () => {
    const { resources } = await client.listResources();
    assert.ok(!resources.some((r) => r.uri.endsWith('outside.ini')));
  });

  await t.test('table: the merged stats of each unit', async () => {
    const r = await call(client, 'table', {});
    assert.deepEqual(r.units.map((u) => u.name.value), ['factory', 'heavyTank', 'scout', 'tank']);
    const tank = r.units[3];
    assert.deepEqual([tank.dps.value, tank.build_seconds.value, tank.price.credits], [60, 1 / 0.06, 300]);
    assert.equal(tank.max_hp.from, 'units/tank.ini:6');
    assert.match(r.units[2].build_seconds.why, /buildSpeed is not a number: quick/);
  });

  await t.test('rename: a dry run by default, written with apply', async () => {
    const tankFile = path.join(mod, 'units/tank.ini');
    const before = fs.readFileSync(tankFile, 'utf8');
    const dry = await call(client, 'rename', { name: 'tank', new_name: 'lightTank' });
    assert.equal(dry.applied, false);
    assert.deepEqual(dry.edits.map((e) => [e.file, e.line, e.old, e.new]),
      [['units/factory.ini', 20, 'tank', 'lightTank'], ['units/tank.ini', 2, 'tank', 'lightTank']]);
    assert.equal(fs.readFileSync(tankFile, 'utf8'), before);
    await refused(client, 'rename', { name: 'tank', new_name: 'factory' }, /factory/);
    // On a reference, the reference's own form names the section.
    const fromReference = await call(client, 'rename', { file: 'units/base_tank.ini', line: 27, column: 13, new_name: 'slug' });
    assert.equal(fromReference.new_name, 'projectile_slug');
    assert.deepEqual(fromReference.edits.map((e) => [e.line, e.old, e.new]),
      [[27, 'shell', 'slug'], [29, 'projectile_shell', 'projectile_slug']]);
    // One of the two files cannot be written: neither is, and the error names it.
    const factoryFile = path.join(mod, 'units/factory.ini');
    const factoryBefore = fs.readFileSync(factoryFile, 'utf8');
    fs.chmodSync(factoryFile, 0o444);
    await refused(client, 'rename', { name: 'tank', new_name: 'lightTank', apply: true },
      /^units\/factory\.ini: is read-only; not written; none of the 2 files was written$/);
    assert.equal(fs.readFileSync(tankFile, 'utf8'), before);
    assert.equal(fs.readFileSync(factoryFile, 'utf8'), factoryBefore);
    assert.deepEqual(fs.readdirSync(path.join(mod, 'units')).filter((n) => n.startsWith('.')), [], 'nothing left behind');
    fs.chmodSync(factoryFile, 0o644);
    const done = await call(client, 'rename', { file: 'units/tank.ini', line: 2, column: 7, new_name: 'lightTank', apply: true });
    assert.equal(done.applied, true);
    assert.deepEqual(done.written, ['units/factory.ini', 'units/tank.ini']);
    assert.equal(fs.readFileSync(tankFile, 'utf8'), before.replace('name: tank', 'name: lightTank'));
    assert.match(fs.readFileSync(factoryFile, 'utf8'), /name: lightTank, heavyTank/);
  });

  await t.test('paths outside the mod and bad arguments are tool errors', async () => {
    await refused(client, 'merged_unit', { file: '../secret.ini' }, /leads outside the mod folder/);
    await refused(client, 'merged_unit', { file: path.join(dir, 'secret.ini') }, /an absolute path/);
    await refused(client, 'merged_unit', { file: 'units/outside.ini' }, /a link that leads outside the mod folder/);
    await refused(client, 'translate', { file: 'units/../../secret.ini' }, /leads outside the mod folder/);
    await refused(client, 'check', { paths: ['/etc'] }, /an absolute path/);
    await refused(client, 'merged_unit', { file: 'units/none.ini' }, /no such file/);
    await refused(client, 'definition', { file: 'units/tank.ini', line: 99, column: 1 }, /past the end of the file \(7 lines\)/);
    await refused(client, 'explain_code', { code: 'no-such-code' }, /no check code no-such-code; the codes are .*missing-key/);
    // The server is still there.
    assert.equal((await call(client, 'explain_code', { code: 'unknown-unit' })).severity, 'warning');
  });
});

test('resources/list comes in pages that a client follows by nextCursor', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'unitpack-mcp-pages-'));
  const mod = path.join(dir, 'mod');
  fs.mkdirSync(path.join(mod, 'units'), { recursive: true });
  fs.writeFileSync(path.join(mod, 'mod-info.txt'), '[mod]\ntitle: pages\n');
  const count = 450;
  for (let i = 0; i < count; ++i) {
    fs.writeFileSync(path.join(mod, 'units', `u${String(i).padStart(3, '0')}.ini`), `[core]\nname: u${i}\n`);
  }
  const client = await connect(mod, path.join(dir, 'prefs.json'));
  t.after(async () => {
    await client.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  const pages = [];
  let cursor;
  do {
    const page = await client.listResources(cursor === undefined ? {} : { cursor });
    pages.push(page.resources.map((r) => r.uri));
    cursor = page.nextCursor;
  } while (cursor !== undefined && pages.length < 100);
  const uris = pages.flat();
  assert.ok(pages.length > 1, 'more than one page');
  assert.ok(pages.every((p) => p.length > 0 && p.length <= 100), pages.map((p) => p.length).join(' '));
  assert.equal(new Set(uris).size, uris.length, 'no resource twice');
  const files = uris.filter((u) => u.startsWith('unitpack://files/'));
  assert.equal(files.length, count);
  assert.equal(files[0], 'unitpack://files/units/u000.ini');
  assert.ok(uris.includes('unitpack://codes') && uris.includes('unitpack://vocabulary/core'));

  // A file removed between two pages hides no other.
  const first = await client.listResources();
  const last = first.resources[first.resources.length - 1].uri;
  fs.rmSync(path.join(mod, decodeURIComponent(last.slice('unitpack://files/'.length))));
  const second = await client.listResources({ cursor: first.nextCursor });
  assert.equal(second.resources[0].uri, uris[uris.indexOf(last) + 1]);

  await assert.rejects(client.listResources({ cursor: 'unitpack://nothing' }), /not a cursor of this server/);
});
