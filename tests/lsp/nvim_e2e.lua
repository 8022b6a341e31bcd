-- End to end: Neovim (headless) starts `unitpack lsp` with vim.lsp.start_client,
-- opens a unit file, asks for completion on an empty line of [core] and after
-- "isBio:", for the details card of a key by hover and by completionItem/resolve,
-- and waits for the diagnostics. Then, with the set-up editors/nvim
-- on a copy of the small mod tests/lsp/fixtures/mod: definition across files,
-- references, rename with the workspace edit applied and checked again,
-- completion of section names, unit names and paths and the order at a value
-- position, signature help, inlay hints, the server attached to .template files
-- and mod-info.txt, a [ that does not double, and a diagnosis right after a
-- translation; titles as virtual text where Neovim has no inlay hints; an edit
-- translated at once. Run under `timeout`; any failure ends Neovim with `cquit 1`.
local function env(name)
  local v = os.getenv(name)
  assert(v and v ~= '', name .. ' is not set')
  return v
end

local function log(...)
  io.stderr:write(table.concat({ ... }, ' ') .. '\n')
end

local function find_line(buf, text)
  for i, l in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
    if l == text then return i - 1 end
  end
  error('no line ' .. text)
end

local function items_of(result)
  if result == nil then return {} end
  return result.items or result
end

local function run()
  local bin, zip, file, prefs = env('UNITPACK_BIN'), env('UNITPACK_ZIP'), env('UNIT_FILE'), env('UNITPACK_PREFS')
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local buf = vim.api.nvim_get_current_buf()
  local uri = vim.uri_from_bufnr(buf)
  local messages = {}
  local id = vim.lsp.start_client({
    name = 'unitpack',
    cmd = { bin, '--package', zip, '--prefs', prefs, 'lsp' },
    root_dir = vim.fn.fnamemodify(file, ':h'),
    init_options = { versionCode = 60, diagnosticsDelay = 50 },
    handlers = {
      ['window/showMessage'] = function(_, result) table.insert(messages, result.message) end,
    },
  })
  assert(id, 'the client did not start')
  assert(vim.lsp.buf_attach_client(buf, id), 'the client did not attach')
  local client
  assert(vim.wait(20000, function()
    client = vim.lsp.get_client_by_id(id)
    return client ~= nil and client.initialized
  end, 20), 'the server did not initialize')

  -- Diagnostics: the package's report, each at the place it concerns.
  assert(vim.wait(20000, function() return #vim.diagnostic.get(buf) > 0 end, 20), 'no diagnostics arrived')
  local core = find_line(buf, '[core]')
  local at = {}
  for _, d in ipairs(vim.diagnostic.get(buf)) do at[d.message] = d.lnum end
  for _, key in ipairs({ 'maxHp', 'mass', 'radius' }) do
    assert(at['[core] 节点缺少 ' .. key .. ' 参数'] == core, 'missing ' .. key .. ' not on the [core] header: ' .. vim.inspect(at))
  end
  assert(at['缺少 [graphics] 节点'] == 0, 'missing [graphics] not at the top: ' .. vim.inspect(at))
  assert(at['[core] 节点缺少 name 参数'] == nil, 'name is there: ' .. vim.inspect(at))

  -- Completion on the empty line of [core]: the core keys, with their Chinese titles.
  local empty = find_line(buf, 'price: 300') + 1
  local r = client.request_sync('textDocument/completion', {
    textDocument = { uri = uri },
    position = { line = empty, character = 0 },
    context = { triggerKind = 1 },
  }, 10000, buf)
  assert(r and not r.err, 'completion failed: ' .. vim.inspect(r))
  local core_keys, maxHp = 0, nil
  for _, item in ipairs(items_of(r.result)) do
    if item.data and item.data.node == 'core' then core_keys = core_keys + 1 end
    if item.label == 'maxHp' then maxHp = item end
  end
  assert(core_keys >= 155, 'only ' .. core_keys .. ' core keys offered')
  assert(maxHp and maxHp.textEdit.newText == 'maxHp:', 'maxHp not offered as maxHp:: ' .. vim.inspect(maxHp))
  assert(maxHp.detail:find('最大生命值', 1, true), 'maxHp has no Chinese title: ' .. vim.inspect(maxHp.detail))

  -- Its details card by completionItem/resolve.
  local resolved = client.request_sync('completionItem/resolve', maxHp, 10000, buf)
  assert(resolved and resolved.result and resolved.result.documentation, 'resolve added nothing: ' .. vim.inspect(resolved))
  assert(resolved.result.documentation.value:find('编辑类型', 1, true), 'no details card: ' .. vim.inspect(resolved.result))

  -- After "isBio:" the value popup opens by itself with 真 and 假.
  local isBio = find_line(buf, 'isBio:')
  r = client.request_sync('textDocument/completion', {
    textDocument = { uri = uri },
    position = { line = isBio, character = 6 },
    context = { triggerKind = 2, triggerCharacter = ':' },
  }, 10000, buf)
  assert(r and not r.err, 'completion after isBio: failed: ' .. vim.inspect(r))
  local values = {}
  for _, item in ipairs(items_of(r.result)) do table.insert(values, item.label .. '=' .. item.textEdit.newText) end
  assert(vim.deep_equal(values, { '真=true', '假=false' }), 'after isBio: ' .. vim.inspect(values))

  -- Hover on a key: its details card.
  local price = find_line(buf, 'price: 300')
  r = client.request_sync('textDocument/hover', { textDocument = { uri = uri }, position = { line = price, character = 2 } }, 10000, buf)
  assert(r and r.result and r.result.contents, 'no hover: ' .. vim.inspect(r))
  local card = r.result.contents.value
  for _, label in ipairs({ '英文', '中文', '提示', '编辑类型', 'price' }) do
    assert(card:find(label, 1, true), 'hover lacks ' .. label .. ': ' .. card)
  end

  -- Hover on a header: its node.
  r = client.request_sync('textDocument/hover', { textDocument = { uri = uri }, position = { line = core, character = 2 } }, 10000, buf)
  assert(r and r.result and r.result.contents.value:find('core', 1, true), 'header hover: ' .. vim.inspect(r))

  -- The diagnosis command shows the package's dialog.
  r = client.request_sync('workspace/executeCommand', { command = 'unitpack.diagnosis', arguments = { uri } }, 10000, buf)
  assert(r and not r.err, 'diagnosis command: ' .. vim.inspect(r))
  assert(vim.wait(5000, function() return #messages > 0 end, 20), 'the diagnosis showed nothing')
  assert(messages[1]:find('文件报错', 1, true), 'diagnosis dialog: ' .. vim.inspect(messages))

  vim.lsp.stop_client(id)
  assert(vim.wait(10000, function() return vim.lsp.get_client_by_id(id) == nil end, 20), 'the server did not stop')
  log('nvim e2e: the single file passed')
end

local function request(client, buf, method, params)
  local r = client.request_sync(method, params, 10000, buf)
  assert(r and not r.err, method .. ' failed: ' .. vim.inspect(r))
  return r.result
end

local function ends_with(s, tail) return s:sub(-#tail) == tail end

-- The virtual text the set-up draws at the end of a line, or nil.
local function virtual_text(buf, line)
  local ns = vim.api.nvim_get_namespaces()['unitpack_titles']
  if ns == nil then return nil end
  local marks = vim.api.nvim_buf_get_extmarks(buf, ns, { line, 0 }, { line, -1 }, { details = true })
  local texts = {}
  for _, mark in ipairs(marks) do
    for _, chunk in ipairs(mark[4].virt_text or {}) do table.insert(texts, chunk[1]) end
  end
  return #texts > 0 and table.concat(texts) or nil
end

local function run_mod()
  local bin, zip, prefs = env('UNITPACK_BIN'), env('UNITPACK_ZIP'), env('UNITPACK_PREFS')
  local mod = vim.fn.tempname()
  vim.fn.system({ 'cp', '-r', env('MOD_FIXTURE'), mod })
  assert(vim.v.shell_error == 0, 'could not copy the mod fixture')
  vim.cmd('cd ' .. vim.fn.fnameescape(mod))
  local messages = {}
  vim.lsp.handlers['window/showMessage'] = function(_, result) table.insert(messages, result.message) end
  vim.g.unitpack_cmd = { bin, '--package', zip, '--prefs', prefs, 'lsp' }
  vim.g.unitpack_settings = { diagnosticsDelay = 50 }
  -- As a plugin manager installs it: the folder on 'runtimepath', its plugin/ run.
  vim.opt.runtimepath:append(env('UNITPACK_NVIM_PLUGIN'))
  vim.cmd('runtime! plugin/unitpack.lua')

  vim.cmd('edit units/tank.ini')
  local tank = vim.api.nvim_get_current_buf()
  local client
  assert(vim.wait(20000, function()
    client = vim.lsp.buf_get_clients(tank)[1] or select(2, next(vim.lsp.buf_get_clients(tank)))
    return client ~= nil and client.initialized
  end, 20), 'the set-up did not start the server for a unit file')
  local uri = vim.uri_from_bufnr(tank)
  local function at(buf, line, character)
    return { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = line, character = character } }
  end

  -- Definition across files: a section that the copied template gives.
  local shell = find_line(tank, 'projectile: shell')
  local d = request(client, tank, 'textDocument/definition', at(tank, shell, 13))
  assert(d and d[1] and ends_with(d[1].uri, '/units/base.template'), 'definition of shell: ' .. vim.inspect(d))

  -- References of the unit's name: its own and the factory's build entry.
  local name = find_line(tank, 'name: fixtureTank')
  local refs = request(client, tank, 'textDocument/references',
    vim.tbl_extend('force', at(tank, name, 8), { context = { includeDeclaration = true } }))
  assert(#refs == 2, 'references of fixtureTank: ' .. vim.inspect(refs))

  -- Rename: the workspace edit applied as Neovim applies it, then asked again.
  local edit = request(client, tank, 'textDocument/rename', vim.tbl_extend('force', at(tank, name, 8), { newName = 'heavyTank' }))
  vim.lsp.util.apply_workspace_edit(edit, 'utf-16')
  assert(vim.api.nvim_buf_get_lines(tank, name, name + 1, false)[1] == 'name: heavyTank', 'the rename did not apply')
  local factory = vim.fn.bufnr(mod .. '/units/factory.ini')
  assert(factory > 0, 'the rename did not reach factory.ini')
  vim.fn.bufload(factory)
  local built = find_line(factory, 'name: heavyTank')
  assert(vim.wait(5000, function()
    local again = client.request_sync('textDocument/definition', at(factory, built, 8), 10000, factory)
    return again and again.result and again.result[1] and ends_with(again.result[1].uri, '/units/tank.ini')
  end, 50), 'after the rename, the factory entry does not lead to the tank')

  -- Completion: the value position's own values first; the mod's names and paths after the package.
  local function items(buf, line, character)
    local r = request(client, buf, 'textDocument/completion', vim.tbl_extend('force', at(buf, line, character), { context = { triggerKind = 1 } }))
    local list = r.items or r
    table.sort(list, function(a, b) return a.sortText < b.sortText end)
    return list
  end
  local labels = {}
  for i, item in ipairs(items(tank, find_line(tank, 'movementType: LAND'), 14)) do
    if i <= 8 then table.insert(labels, item.label) end
  end
  assert(vim.deep_equal(labels, { '无', '陆地', '建筑', '空中', '水面', '两栖', '跨悬崖', '跨水和悬崖' }), 'movementType: ' .. vim.inspect(labels))
  local sections = {}
  for _, item in ipairs(items(tank, find_line(tank, 'projectile: big'), 12)) do
    if item.kind == 18 then table.insert(sections, item.label) end
  end
  table.sort(sections)
  assert(vim.deep_equal(sections, { 'big', 'shell' }), 'section names: ' .. vim.inspect(sections))
  local units, paths = {}, {}
  for _, item in ipairs(items(factory, built, 6)) do units[item.label] = true end
  assert(units.heavyTank and units.fixtureFactory and units.builder, 'unit names: ' .. vim.inspect(vim.tbl_keys(units)))
  for _, item in ipairs(items(tank, find_line(tank, 'copyFrom: base.template'), 10)) do paths[item.label] = true end
  assert(paths['base.template'] and paths['factory.ini'], 'paths: ' .. vim.inspect(vim.tbl_keys(paths)))

  -- Signature help of a logic function, and inlay hints.
  local last = vim.api.nvim_buf_line_count(tank)
  vim.api.nvim_buf_set_lines(tank, last, last, false, { '[turret_third]', 'canShoot: if self.hp(lessThan=' })
  local help
  assert(vim.wait(5000, function()
    local r = client.request_sync('textDocument/signatureHelp', at(tank, last + 1, 30), 10000, tank)
    help = r and r.result
    return help ~= nil
  end, 50), 'no signature help')
  local sig = help.signatures[1]
  local p = sig.parameters[help.activeParameter + 1]
  assert(sig.label:sub(p.label[1] + 1, p.label[2]) == 'lessThan=', 'active argument: ' .. vim.inspect(help))
  local hints = request(client, tank, 'textDocument/inlayHint',
    { textDocument = { uri = uri }, range = { start = { line = 0, character = 0 }, ['end'] = { line = last, character = 0 } } })
  local shown = {}
  for _, h in ipairs(hints) do shown[h.label] = h.position.line end
  assert(shown['core · [核心]'] == 0 and shown['运动类型'] == find_line(tank, 'movementType: LAND'), 'inlay hints: ' .. vim.inspect(shown))

  -- Neovim before 0.10 has no inlay hints: the set-up shows them as virtual text.
  if vim.lsp.inlay_hint == nil then
    local movement = find_line(tank, 'movementType: LAND')
    assert(vim.wait(5000, function()
      return virtual_text(tank, movement) == '运动类型' and virtual_text(tank, 0) == 'core · [核心]'
    end, 20), 'no titles as virtual text: ' .. vim.inspect(virtual_text(tank, movement)))
  end

  -- Templates and mod-info.txt attach the server too.
  for _, file in ipairs({ 'units/base.template', 'mod-info.txt' }) do
    vim.cmd('edit ' .. file)
    local buf = vim.api.nvim_get_current_buf()
    assert(vim.wait(5000, function() return next(vim.lsp.buf_get_clients(buf)) ~= nil end, 20), file .. ' has no server')
  end

  -- [ then completion: the omnifunc's start is the bracket itself, so the header replaces it.
  vim.cmd('buffer ' .. tank)
  assert(vim.fn.match('[', '\\k*$') == 0, 'a [ would be doubled: ' .. vim.bo.iskeyword)

  -- A diagnosis right after a translation judges the translated text as the English one.
  messages = {}
  vim.cmd('UnitpackDiagnosis')
  assert(vim.wait(5000, function() return #messages == 1 end, 20), 'no diagnosis before the translation')
  vim.cmd('UnitpackTranslate zh')
  vim.cmd('UnitpackDiagnosis')
  assert(vim.wait(5000, function() return #messages == 2 end, 20), 'no diagnosis after the translation')
  assert(messages[1] == messages[2], 'the diagnosis changed with the translation: ' .. vim.inspect(messages))
  assert(vim.wait(5000, function() return vim.api.nvim_buf_get_lines(tank, 0, 1, false)[1] == '[核心]' end, 20),
    'the translation did not apply')


  -- An edit, then a translation at once: the command sends the edit first, so the
  -- buffer ends as the translation of the edited text, line for line.
  vim.api.nvim_buf_set_lines(tank, 1, 2, false, { 'maxHp: 300', 'isBio: true', vim.api.nvim_buf_get_lines(tank, 1, 2, false)[1] })
  local edited = vim.fn.tempname() .. '.ini'
  vim.fn.writefile(vim.api.nvim_buf_get_lines(tank, 0, -1, false), edited)
  vim.cmd('UnitpackTranslate en')
  local expected = vim.fn.systemlist({ bin, '--package', zip, '--prefs', prefs, 'translate', edited, '--to', 'en', '-o', '-' })
  assert(vim.v.shell_error == 0, 'unitpack translate failed: ' .. table.concat(expected, '\n'))
  assert(expected[2] == 'maxHp: 300' and expected[1] == '[core]', 'the translation itself: ' .. vim.inspect(expected))
  assert(vim.wait(5000, function() return vim.deep_equal(vim.api.nvim_buf_get_lines(tank, 0, -1, false), expected) end, 20),
    'the buffer is not the translation of the edited text: ' .. vim.inspect(vim.api.nvim_buf_get_lines(tank, 0, -1, false)))
  -- An edit made for an older version of the buffer is refused, and the server hears so.
  local before = vim.api.nvim_buf_get_lines(tank, 0, -1, false)
  local stale = client.handlers['workspace/applyEdit'](nil, { edit = { documentChanges = { {
    textDocument = { uri = uri, version = 1 },
    edits = { { range = { start = { line = 0, character = 0 }, ['end'] = { line = 0, character = 6 } }, newText = '[stale]' } },
  } } } }, { client_id = client.id, method = 'workspace/applyEdit' })
  assert(stale and stale.applied == false, 'a stale edit was not refused: ' .. vim.inspect(stale))
  assert(vim.deep_equal(vim.api.nvim_buf_get_lines(tank, 0, -1, false), before), 'a stale edit changed the buffer')

  if vim.lsp.inlay_hint == nil then
    assert(vim.wait(5000, function() return virtual_text(tank, 1) == '最大生命值' end, 20),
      'the new line has no title: ' .. vim.inspect(virtual_text(tank, 1)))
  end

  log('nvim e2e: all checks passed')
end

local ok, err = xpcall(function()
  run()
  run_mod()
end, debug.traceback)
if not ok then
  log('nvim e2e failed: ' .. tostring(err))
  vim.cmd('cquit 1')
end
vim.cmd('qall!')
