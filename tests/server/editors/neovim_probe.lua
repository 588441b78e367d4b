-- Run inside headless Neovim by neovim_test.py: opens each file it is given through the
-- built-in LSP client, asks tessavor --lsp what the test checks, and writes the answers as JSON.
--   nvim --headless -u init.lua -c 'luafile neovim_probe.lua' -- OUT FIXTURE EXAMPLE...
local args = vim.v.argv
local rest = {}
for i, a in ipairs(args) do
  if a == '--' then rest = { unpack(args, i + 1) } end
end
local out_path = rest[1]
local answers = { files = {} }

local published = 0
local default_handler = vim.lsp.handlers['textDocument/publishDiagnostics']
vim.lsp.handlers['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
  published = published + 1
  return default_handler(err, result, ctx, config)
end

local function request(method, params)
  local responses = vim.lsp.buf_request_sync(0, method, params, 10000) or {}
  for _, response in pairs(responses) do
    local err = response.err or response.error  -- Neovim 0.7 calls it error
    if err then return { error = err.message } end
    return response.result
  end
  return { error = 'no answer' }
end

local function at(line, character, extra)
  local params = { textDocument = { uri = vim.uri_from_bufnr(0) },
                   position = { line = line, character = character } }
  for k, v in pairs(extra or {}) do params[k] = v end
  return params
end

local function diagnostics()
  local found = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(found, { line = d.lnum, col = d.col, end_col = d.end_col, message = d.message,
                          severity = d.severity })
  end
  table.sort(found, function(a, b)
    if a.line ~= b.line then return a.line < b.line end
    if a.col ~= b.col then return a.col < b.col end
    return a.message < b.message
  end)
  return found
end

-- Waits for diagnostics published after the `seen`-th.
local function wait_for_publish(seen)
  vim.wait(10000, function() return published > seen end, 10)
  vim.wait(100)
end

local function open(path)
  local seen = published
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  vim.wait(10000, function() return next(vim.lsp.buf_get_clients(0)) ~= nil end, 10)
  wait_for_publish(seen)
end

-- The fixture: answers at exact positions, then edits in the client.
local fixture = rest[2]
open(fixture)
local f = {}
f.filetype = vim.bo.filetype
f.diagnostics = diagnostics()
f.definition = request('textDocument/definition', at(3, 6))
f.references = request('textDocument/references', at(0, 7, { context = { includeDeclaration = true } }))
f.hover = request('textDocument/hover', at(3, 6))
f.rename = request('textDocument/rename', at(3, 6, { newName = 'BEGIN' }))
f.refused = request('textDocument/rename', at(3, 6, { newName = 'two words' }))
f.completion = request('textDocument/completion', at(5, 5))
f.symbols = request('textDocument/documentSymbol', { textDocument = { uri = vim.uri_from_bufnr(0) } })
-- Insert a line, delete another, undo the deletion: the client sends the changes as it makes them.
local seen = published
vim.api.nvim_win_set_cursor(0, { 3, 0 })
-- Setting undolevels to itself ends an undo block, as a pause in typing would.
local function change(keys)
  vim.cmd('silent normal! ' .. keys)
  vim.cmd('let &undolevels = &undolevels')
end
change('oJUMP NOWHERE')
change('ggdd')
change('u')
change('Gdd')
wait_for_publish(seen)
vim.wait(300)
f.edited_diagnostics = diagnostics()
f.edited_text = table.concat(vim.api.nvim_buf_get_lines(0, 0, -1, false), '\n') .. '\n'
answers.fixture = f
vim.cmd('silent write! ' .. vim.fn.fnameescape(fixture .. '.edited'))

-- A target that appears: saving another document tells the first one's diagnostics again.
local folder = vim.fn.fnamemodify(fixture, ':h')
open(folder .. '/STALE.PRJ')
local stale = vim.api.nvim_get_current_buf()
local function messages_of(buffer)
  local found = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do table.insert(found, d.message) end
  return found
end
answers.stale = { before = messages_of(stale) }
vim.fn.writefile({ 'LABEL X' }, folder .. '/GONE.PRJ')
open(folder .. '/OTHER.PRJ')
vim.cmd('silent write')
vim.wait(5000, function() return #vim.diagnostic.get(stale) == 0 end, 10)
answers.stale.after = messages_of(stale)

-- Every label and procedure of each example: its references, the definition from each of
-- them, and the lines a rename would touch.
for i = 3, #rest do
  open(rest[i])
  local entry = { path = rest[i], names = {} }
  local symbols = request('textDocument/documentSymbol', { textDocument = { uri = vim.uri_from_bufnr(0) } })
  local done = {}
  for _, symbol in ipairs(symbols) do
    if (symbol.kind == 12 or symbol.kind == 20) and not done[symbol.name] then
      done[symbol.name] = true
      local start = symbol.selectionRange.start
      local name = { name = symbol.name, references = {}, definitions = {}, renamed = {} }
      local refs = request('textDocument/references', at(start.line, start.character,
                                                          { context = { includeDeclaration = true } }))
      for _, ref in ipairs(refs) do
        table.insert(name.references, ref.range.start.line)
        local def = request('textDocument/definition', at(ref.range.start.line, ref.range.start.character))
        table.insert(name.definitions, def and def.range and def.range.start.line or -1)
      end
      local edit = request('textDocument/rename', at(start.line, start.character, { newName = symbol.name .. 'Q' }))
      if edit.changes then
        for _, edits in pairs(edit.changes) do
          for _, e in ipairs(edits) do table.insert(name.renamed, e.range.start.line) end
        end
      else
        name.rename_refused = edit.error
      end
      table.insert(entry.names, name)
    end
  end
  table.insert(answers.files, entry)
end

vim.fn.writefile({ vim.fn.json_encode(answers) }, out_path)
vim.cmd('qa!')
