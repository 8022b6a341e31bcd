-- End to end: Neovim (headless) starts `unitpack lsp` with vim.lsp.start_client,
-- opens a unit file, asks for completion on an empty line of [core] and after
-- "isBio:", for the details card of a key by hover and by completionItem/resolve,
-- and waits for the diagnostics. Run under `timeout`; any failure ends Neovim
-- with `cquit 1`.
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
  log('nvim e2e: all checks passed')
end

local ok, err = xpcall(run, debug.traceback)
if not ok then
  log('nvim e2e failed: ' .. tostring(err))
  vim.cmd('cquit 1')
end
vim.cmd('qall!')
