-- Neovim's built-in LSP client asks for the code actions of a diagnostic on its line, with the
-- diagnostics it converts itself, and applies one with vim.lsp.util.apply_workspace_edit; the
-- file is written and `tessavor --check` must no longer report the finding, nor anything it did
-- not report before. One fix after another on ACTIONS.PRJ, made by the test in a new folder:
-- a suppression above an indented statement, a declarations file made for a called procedure,
-- and the removal of a suppression that silences nothing.
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*)/')
local H = dofile(here .. '/harness.lua')

local kText = {
  'LABEL TOP',
  '  JUMP NOWHERE',
  'CALL PRINTIT',
  "' tessavor disable=TSV101",
  'JUMP TOP',
}

-- What --check says of the file, each line without its place, sorted.
local function check_texts(path)
  local texts = {}
  for _, line in ipairs(vim.fn.systemlist({ H.program, '--check', path })) do
    table.insert(texts, (line:gsub('^.-:%d+:%d+: ', '')))
  end
  table.sort(texts)
  return texts
end

-- The texts of `before` that are not in `after`, and of `after` that are not in `before`.
local function differences(before, after)
  local left = {}
  for _, text in ipairs(before) do left[text] = (left[text] or 0) + 1 end
  local added = {}
  for _, text in ipairs(after) do
    if (left[text] or 0) > 0 then left[text] = left[text] - 1 else table.insert(added, text) end
  end
  local gone = {}
  for text, count in pairs(left) do
    for _ = 1, count do table.insert(gone, text) end
  end
  table.sort(gone)
  return gone, added
end

-- Applies the action titled `title` among those of the diagnostic of `code` on line `line`,
-- writes every buffer and checks the file against what --check said before.
local function fix(buffer, path, line, code, title, expected_lines)
  H.settle(buffer)
  local before = check_texts(path)
  local diagnostic
  for _, d in ipairs(vim.lsp.diagnostic.get_line_diagnostics(buffer, line - 1)) do
    if d.code == code then diagnostic = d end
  end
  if not H.truthy(diagnostic, 'a diagnostic ' .. code .. ' on line ' .. line) then return end
  local params = vim.lsp.util.make_range_params()
  params.range = diagnostic.range
  params.context = { diagnostics = { diagnostic } }
  local answers = vim.lsp.buf_request_sync(buffer, 'textDocument/codeAction', params, 10000)
  local client_id, answer = next(answers or {})
  if not H.truthy(answer and answer.result, 'the code actions of ' .. code) then return end
  local action
  for _, each in ipairs(answer.result) do
    if each.title == title then action = each end
    H.eq(each.diagnostics, { diagnostic }, 'the diagnostic of ' .. each.title)
  end
  if not H.truthy(action, title .. ' among ' .. vim.inspect(answer.result)) then return end
  local client = vim.lsp.get_client_by_id(client_id)
  vim.lsp.util.apply_workspace_edit(action.edit, client.offset_encoding)
  vim.cmd('silent wall')
  H.eq(H.lines(buffer), expected_lines, 'the buffer after ' .. title)
  local gone, added = differences(before, check_texts(path))
  H.eq(#gone >= 1 and gone[1]:match('%[' .. code .. '%]$') ~= nil, true,
    title .. ': the finding is gone (' .. vim.inspect(gone) .. ')')
  H.eq(added, {}, title .. ': the findings --check did not report before')
end

H.run(function()
  H.set_up()
  local folder = vim.fn.tempname()
  vim.fn.mkdir(folder, 'p')
  local path = folder .. '/ACTIONS.PRJ'
  vim.fn.writefile(kText, path)
  local buffer = H.open(path)
  fix(buffer, path, 2, 'TSV102', 'Suppress TSV102 on this line', {
    'LABEL TOP', "  ' tessavor disable=TSV102", '  JUMP NOWHERE', 'CALL PRINTIT',
    "' tessavor disable=TSV101", 'JUMP TOP' })
  fix(buffer, path, 4, 'TSV103', 'Add PRINTIT to tessavor.decl', {
    'LABEL TOP', "  ' tessavor disable=TSV102", '  JUMP NOWHERE', 'CALL PRINTIT',
    "' tessavor disable=TSV101", 'JUMP TOP' })
  H.eq(vim.fn.readfile(folder .. '/tessavor.decl'), { 'procedure PRINTIT' },
    'the declarations file made')
  -- The server reads the new declarations file once told that it was saved.
  vim.api.nvim_set_current_buf(buffer)
  vim.cmd('silent write')
  fix(buffer, path, 5, 'TSV402', 'Remove the suppression that silences nothing', {
    'LABEL TOP', "  ' tessavor disable=TSV102", '  JUMP NOWHERE', 'CALL PRINTIT', 'JUMP TOP' })
  H.eq(check_texts(path), {}, 'what --check says of the file at the end')
end)
