-- The keys' Chinese titles and the sections' nodes as virtual text at the end
-- of their lines, for Neovim without inlay hints (before 0.10). They come from
-- the server's textDocument/inlayHint answer, asked again once the changes
-- pause and whenever the server asks for a refresh.
local M = {}

local namespace = vim.api.nvim_create_namespace('unitpack_titles')
local timers = {}
local pause_ms = 200

M.namespace = namespace

function M.supported_natively()
  return vim.lsp.inlay_hint ~= nil and vim.lsp.inlay_hint.enable ~= nil
end

local function label_of(hint)
  if type(hint.label) == 'string' then return hint.label end
  local parts = {}
  for _, part in ipairs(hint.label or {}) do table.insert(parts, part.value) end
  return table.concat(parts)
end

-- One virtual text a line: the hints of a line joined in their order.
local function draw(bufnr, hints)
  vim.api.nvim_buf_clear_namespace(bufnr, namespace, 0, -1)
  local lines, order = {}, {}
  for _, hint in ipairs(hints or {}) do
    local line = hint.position.line
    if lines[line] == nil then
      lines[line] = {}
      table.insert(order, line)
    end
    table.insert(lines[line], label_of(hint))
  end
  local count = vim.api.nvim_buf_line_count(bufnr)
  for _, line in ipairs(order) do
    if line < count then
      vim.api.nvim_buf_set_extmark(bufnr, namespace, line, 0, {
        virt_text = { { table.concat(lines[line], ' · '), 'UnitpackTitle' } },
        virt_text_pos = 'eol',
        hl_mode = 'combine',
      })
    end
  end
end

local function request(client, bufnr)
  if not vim.api.nvim_buf_is_loaded(bufnr) then return end
  if not client.initialized then return M.schedule(client, bufnr) end
  local tick = vim.api.nvim_buf_get_changedtick(bufnr)
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(bufnr) },
    range = { start = { line = 0, character = 0 }, ['end'] = { line = vim.api.nvim_buf_line_count(bufnr), character = 0 } },
  }
  -- Naming the buffer sends its pending change first, so the answer is for this text.
  client.request('textDocument/inlayHint', params, function(err, result)
    if err or not vim.api.nvim_buf_is_loaded(bufnr) then return end
    -- A later change has its own request on the way.
    if vim.api.nvim_buf_get_changedtick(bufnr) ~= tick then return end
    draw(bufnr, result)
  end, bufnr)
end

-- Asks for the buffer's hints once the changes have paused.
function M.schedule(client, bufnr)
  local timer = timers[bufnr]
  if timer == nil then
    timer = vim.loop.new_timer()
    timers[bufnr] = timer
  end
  timer:stop()
  timer:start(pause_ms, 0, vim.schedule_wrap(function() request(client, bufnr) end))
end

function M.attach(client, bufnr)
  if timers[bufnr] then return end
  vim.api.nvim_set_hl(0, 'UnitpackTitle', { link = 'Comment', default = true })
  -- Every change, typed or applied (a translation, a rename), whatever the mode.
  vim.api.nvim_buf_attach(bufnr, false, {
    on_lines = function()
      if timers[bufnr] == nil then return true end
      M.schedule(client, bufnr)
    end,
    on_detach = function()
      if timers[bufnr] then
        timers[bufnr]:close()
        timers[bufnr] = nil
      end
    end,
  })
  M.schedule(client, bufnr)
end

-- The server's workspace/inlayHint/refresh: every buffer drawn is asked again.
function M.refresh_all(client)
  for bufnr in pairs(timers) do M.schedule(client, bufnr) end
  return vim.NIL
end

return M
