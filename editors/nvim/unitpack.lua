-- unitpack for Neovim (0.7 and later): starts `unitpack lsp` for the game's unit
-- files (*.ini), their templates (*.template) and mod-info.txt, and adds commands
-- for translation, the diagnosis and the usage help.
--
-- Install: copy this file to ~/.config/nvim/plugin/unitpack.lua (or `require`
-- it from init.lua). `unitpack` must be on PATH, with unitpack.zip beside it;
-- otherwise set, before the file is loaded:
--   vim.g.unitpack_cmd = { '/path/to/unitpack', '--package', '/path/to/unitpack.zip', 'lsp' }
-- Settings (all optional) go to the server at start and on :UnitpackSettings:
--   vim.g.unitpack_settings = { versionCode = 60, theme = 'dark', notices = {} }
--
-- Completion: <C-x><C-o> (omnifunc) or any completion plugin that speaks LSP.
-- Hover (the key's details card): K. Code actions (translate lines or the file):
-- vim.lsp.buf.code_action(). Diagnostics arrive by themselves. Go to definition,
-- references and rename: vim.lsp.buf.definition(), .references(), .rename();
-- signature help inside logic expressions: vim.lsp.buf.signature_help().
-- Inlay hints (each key's Chinese title): Neovim 0.10 and later show them;
-- vim.g.unitpack_settings = { inlayHints = false } turns them off.
--
-- Commands:
--   :UnitpackTranslate zh|en|auto   (with a range: only those lines)
--   :UnitpackDiagnosis              the package's diagnosis dialog
--   :UnitpackTips                   the package's usage help
--   :UnitpackSettings {lua table}   change settings, e.g. :UnitpackSettings {versionCode = 52}

local client_id = nil

local function settings()
  local s = vim.g.unitpack_settings or {}
  if s.theme == nil then s.theme = vim.o.background == 'light' and 'light' or 'dark' end
  return s
end

local function client()
  return client_id and vim.lsp.get_client_by_id(client_id) or nil
end

-- Colours the highlight group's words as the package gives them (Neovim 0.9 and
-- later draw semantic tokens through @lsp.type.* highlight groups).
local function apply_highlight_style(c)
  if vim.fn.has('nvim-0.9') == 0 then return end
  c.request('workspace/executeCommand', { command = 'unitpack.highlightStyle', arguments = {} }, function(err, result)
    if err or type(result) ~= 'table' or result[1] == nil then return end
    local style = result[1]
    vim.api.nvim_set_hl(0, '@lsp.type.' .. style.tokenType, {
      fg = style.colour ~= '' and style.colour or nil,
      bold = style.bold, italic = style.italic, strikethrough = style.strikethrough, underline = style.underline,
    })
  end)
end

local function start(bufnr)
  if client() == nil then
    client_id = vim.lsp.start_client({
      name = 'unitpack',
      cmd = vim.g.unitpack_cmd or { 'unitpack', 'lsp' },
      root_dir = vim.fn.getcwd(),
      init_options = settings(),
      on_init = function(c) apply_highlight_style(c) end,
    })
  end
  if client_id then
    vim.lsp.buf_attach_client(bufnr, client_id)
    vim.bo[bufnr].omnifunc = 'v:lua.vim.lsp.omnifunc'
    -- The omnifunc starts its proposals at the keyword before the cursor; with
    -- [ a keyword character, a section header replaces the bracket typed
    -- before it instead of doubling it.
    vim.opt_local.iskeyword:append('[')
    if vim.lsp.inlay_hint and vim.lsp.inlay_hint.enable and settings().inlayHints ~= false then
      pcall(vim.lsp.inlay_hint.enable, true, { bufnr = bufnr })
    end
  end
end

local function execute(command, arguments)
  local c = client()
  if c == nil then
    vim.notify('unitpack: the language server is not running', vim.log.levels.ERROR)
    return
  end
  c.request('workspace/executeCommand', { command = command, arguments = arguments }, function(err)
    if err then vim.notify('unitpack: ' .. err.message, vim.log.levels.ERROR) end
  end, 0)
end

local group = vim.api.nvim_create_augroup('unitpack', { clear = true })
vim.api.nvim_create_autocmd({ 'BufReadPost', 'BufNewFile' }, {
  group = group,
  pattern = { '*.ini', '*.template', 'mod-info.txt' },
  callback = function(args) start(args.buf) end,
})

vim.api.nvim_create_user_command('UnitpackTranslate', function(opts)
  local to = opts.args ~= '' and opts.args or 'zh'
  local args = { vim.uri_from_bufnr(0), to }
  if opts.range > 0 then table.insert(args, { first = opts.line1 - 1, last = opts.line2 - 1 }) end
  execute('unitpack.translate', args)
end, { nargs = '?', range = true, complete = function() return { 'zh', 'en', 'auto' } end })

vim.api.nvim_create_user_command('UnitpackDiagnosis', function()
  execute('unitpack.diagnosis', { vim.uri_from_bufnr(0) })
end, {})

vim.api.nvim_create_user_command('UnitpackTips', function() execute('unitpack.tips', {}) end, {})

vim.api.nvim_create_user_command('UnitpackSettings', function(opts)
  local changed = assert(loadstring('return ' .. opts.args))()
  vim.g.unitpack_settings = vim.tbl_extend('force', settings(), changed)
  local c = client()
  if c then
    c.notify('workspace/didChangeConfiguration', { settings = { unitpack = vim.g.unitpack_settings } })
    apply_highlight_style(c)
  end
end, { nargs = 1 })
