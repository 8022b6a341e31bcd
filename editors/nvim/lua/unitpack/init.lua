-- unitpack for Neovim (0.7 and later): starts `unitpack lsp` for the game's unit
-- files (*.ini), their templates (*.template) and mod-info.txt, and adds commands
-- for translation, the diagnosis and the usage help.
--
-- Install: add editors/nvim (the folder holding lua/ and plugin/) with a plugin
-- manager or to 'runtimepath'; plugin/unitpack.lua calls setup(). `unitpack` must
-- be on PATH (its data files beside it or in ../share/unitpack); otherwise give
-- the command, before the first unit file opens:
--   require('unitpack').setup({ cmd = { '/path/to/unitpack', 'lsp' } })
-- (or vim.g.unitpack_cmd = { … } before the plugin loads).
-- Settings (all optional) go to the server at start and on :UnitpackSettings:
--   require('unitpack').setup({ settings = { versionCode = 60, theme = 'dark', notices = {} } })
-- (or vim.g.unitpack_settings = { … }).
--
-- Completion: <C-x><C-o> (omnifunc) or any completion plugin that speaks LSP.
-- Hover (the key's details card): K. Code actions (translate lines or the file):
-- vim.lsp.buf.code_action(). Diagnostics arrive by themselves. Go to definition,
-- references and rename: vim.lsp.buf.definition(), .references(), .rename();
-- signature help inside logic expressions: vim.lsp.buf.signature_help().
-- Each key's Chinese title and each section's node: inlay hints in Neovim 0.10
-- and later, virtual text at the end of the line before; settings
-- { inlayHints = false } turns them off.
--
-- Commands:
--   :UnitpackTranslate zh|en|auto   (with a range: only those lines)
--   :UnitpackDiagnosis              the package's diagnosis dialog
--   :UnitpackTips                   the package's usage help
--   :UnitpackSettings {lua table}   change settings, e.g. :UnitpackSettings {versionCode = 52}
local titles = require('unitpack.titles')

local M = {}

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

-- What the client can do beyond Neovim's defaults: versioned workspace edits
-- (Neovim 0.7 applies them but does not say so), so that the server's edits
-- name the text they were made for; and, where the titles are virtual text,
-- the server's requests to draw them again.
local function capabilities()
  local extra = { workspace = { workspaceEdit = { documentChanges = true } } }
  if not titles.supported_natively() then extra.workspace.inlayHint = { refreshSupport = true } end
  return vim.tbl_deep_extend('force', vim.lsp.protocol.make_client_capabilities(), extra)
end

-- True when an edit names a version older than a loaded buffer it changes: it
-- was made for a text the user has changed since.
local function stale(edit)
  for _, change in ipairs(edit.documentChanges or {}) do
    local document = change.textDocument
    if document and type(document.version) == 'number' then
      local bufnr = vim.uri_to_bufnr(document.uri)
      if vim.api.nvim_buf_is_loaded(bufnr) and vim.api.nvim_buf_get_changedtick(bufnr) > document.version then
        return true
      end
    end
  end
  return false
end

-- Neovim 0.7 checks only the first document of an edit, and answers "applied"
-- even when it refused it; the server hears the truth here, for every document.
local function apply_edit(err, params, ctx)
  if params and params.edit and stale(params.edit) then
    return { applied = false, failureReason = '文件已经改动，请再试一次' }
  end
  return vim.lsp.handlers['workspace/applyEdit'](err, params, ctx)
end

local function start(bufnr)
  if client() == nil then
    client_id = vim.lsp.start_client({
      name = 'unitpack',
      cmd = vim.g.unitpack_cmd or { 'unitpack', 'lsp' },
      root_dir = vim.fn.getcwd(),
      init_options = settings(),
      capabilities = capabilities(),
      handlers = {
        ['workspace/applyEdit'] = apply_edit,
        ['workspace/inlayHint/refresh'] = function(_, _, ctx) return titles.refresh_all(vim.lsp.get_client_by_id(ctx.client_id)) end,
      },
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
    if titles.supported_natively() then
      if settings().inlayHints ~= false then pcall(vim.lsp.inlay_hint.enable, true, { bufnr = bufnr }) end
    else
      titles.attach(client(), bufnr)
    end
  end
end

-- Runs a server command on the current buffer. Naming the buffer itself (not 0)
-- makes the client send the buffer's pending change first, so the server works
-- on the text on screen.
local function execute(command, arguments, bufnr)
  local c = client()
  if c == nil then
    vim.notify('unitpack: the language server is not running', vim.log.levels.ERROR)
    return
  end
  c.request('workspace/executeCommand', { command = command, arguments = arguments }, function(err)
    if err then vim.notify('unitpack: ' .. err.message, vim.log.levels.ERROR) end
  end, bufnr)
end

local function define_commands()
  vim.api.nvim_create_user_command('UnitpackTranslate', function(opts)
    local bufnr = vim.api.nvim_get_current_buf()
    local to = opts.args ~= '' and opts.args or 'zh'
    local args = { vim.uri_from_bufnr(bufnr), to }
    if opts.range > 0 then table.insert(args, { first = opts.line1 - 1, last = opts.line2 - 1 }) end
    execute('unitpack.translate', args, bufnr)
  end, { nargs = '?', range = true, force = true, complete = function() return { 'zh', 'en', 'auto' } end })

  vim.api.nvim_create_user_command('UnitpackDiagnosis', function()
    local bufnr = vim.api.nvim_get_current_buf()
    execute('unitpack.diagnosis', { vim.uri_from_bufnr(bufnr) }, bufnr)
  end, { force = true })

  vim.api.nvim_create_user_command('UnitpackTips', function()
    execute('unitpack.tips', {}, vim.api.nvim_get_current_buf())
  end, { force = true })

  vim.api.nvim_create_user_command('UnitpackSettings', function(opts)
    local changed = assert(loadstring('return ' .. opts.args))()
    vim.g.unitpack_settings = vim.tbl_extend('force', settings(), changed)
    local c = client()
    if c then
      c.notify('workspace/didChangeConfiguration', { settings = { unitpack = vim.g.unitpack_settings } })
      apply_highlight_style(c)
    end
  end, { nargs = 1, force = true })
end

-- opts (all optional): cmd, the server's command line; settings, the server's
-- settings. Calling it again replaces them for the next start.
function M.setup(opts)
  opts = opts or {}
  if opts.cmd then vim.g.unitpack_cmd = opts.cmd end
  if opts.settings then vim.g.unitpack_settings = opts.settings end
  local group = vim.api.nvim_create_augroup('unitpack', { clear = true })
  vim.api.nvim_create_autocmd({ 'BufReadPost', 'BufNewFile' }, {
    group = group,
    pattern = { '*.ini', '*.template', 'mod-info.txt' },
    callback = function(args) start(args.buf) end,
  })
  define_commands()
end

return M
