-- Neovim's built-in LSP client on tests/editors/fixtures/EDITOR.PRJ, through its own commands and
-- handlers: the diagnostics, definition, references, hover, document symbols, completion and
-- rename at exact positions, then a document edited in the buffer (insert, delete, undo) against
-- `tessavor --check` on what saving it would write. Line 4 holds an "ë" before FINISH, so the
-- client's UTF-16 conversion is part of every answer about that line.
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*)/')
local H = dofile(here .. '/harness.lua')
local fixtures = here .. '/../fixtures'

-- Line 4 in bytes: 'IF $NAME = "Zo' is 14, the "ë" 2, '" JUMP ' 7, so FINISH starts at byte 23.
local kFinishColumn = 23

local function check_diagnostics(buffer)
  H.settle(buffer)
  local shown = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    local related = d.user_data and d.user_data.lsp and d.user_data.lsp.relatedInformation
    table.insert(shown, { d.lnum, d.col, d.end_col, d.severity, d.code, d.message,
      related and related[1] and related[1].location.range.start.line,
      related and related[1] and related[1].message })
  end
  table.sort(shown, function(a, b) return a[1] < b[1] end)
  local warn, info = vim.diagnostic.severity.WARN, vim.diagnostic.severity.INFO
  H.eq(shown, {
    { 1, 6, 11, info, 'TSV301', 'LABEL START: no JUMP goes to START' },
    { 5, 5, 12, warn, 'TSV102', 'JUMP NOWHERE: no LABEL declares NOWHERE' },
    { 12, 6, 11, warn, 'TSV104', 'LABEL START: START is already declared on line 2', 1,
      'first declared here' },
    { 13, 0, 4, warn, 'TSV101', 'CALL with no name behind it records nothing' },
  }, 'the diagnostics of EDITOR.PRJ (line, column, end, severity, code, text, related)')
  H.agrees_with_check(buffer, 'of the file as opened')
end

-- vim.lsp.buf.definition moves the cursor to the declaration, in this buffer or another.
local function check_definitions(buffer)
  local cases = {
    { 4, 'FINISH', 1, 'EDITOR.PRJ', { 12, 6 } },
    { 5, 'GREET', 1, 'EDITOR.PRJ', { 8, 10 } },
    { 10, 'OTHER.PRJ', 3, 'OTHER.PRJ', { 1, 0 } },  -- the cursor within the name
  }
  for _, case in ipairs(cases) do
    local line, name, offset, file, cursor = unpack(case)
    vim.api.nvim_set_current_buf(buffer)
    H.cursor_on(line, name, 1, offset)
    local before = vim.api.nvim_win_get_cursor(0)
    vim.lsp.buf.definition()
    H.wait(function()
      return vim.api.nvim_get_current_buf() ~= buffer or
          not vim.deep_equal(vim.api.nvim_win_get_cursor(0), before)
    end, 'the definition of ' .. name)
    H.eq({ vim.fn.expand('%:t'), vim.api.nvim_win_get_cursor(0) }, { file, cursor },
      'the definition of ' .. name .. ' on line ' .. line)
  end
  -- The file the definition opened is served by the same server, as one folder's files are.
  H.eq(vim.tbl_keys(vim.lsp.buf_get_clients(0)), vim.tbl_keys(vim.lsp.buf_get_clients(buffer)),
    'the clients of OTHER.PRJ and EDITOR.PRJ')
  vim.api.nvim_set_current_buf(buffer)
end

-- Two files of one folder opened at once, before the server has answered initialize: one
-- server for both.
local function check_one_server_a_folder()
  local folder = H.work_folder({ fixtures .. '/EDITOR.PRJ', fixtures .. '/OTHER.PRJ' })
  local before = #vim.lsp.get_active_clients()
  vim.cmd('edit ' .. folder .. '/EDITOR.PRJ')
  vim.cmd('edit ' .. folder .. '/OTHER.PRJ')
  local first, second = vim.fn.bufnr(folder .. '/EDITOR.PRJ'), vim.fn.bufnr(folder .. '/OTHER.PRJ')
  H.wait(function()
    return next(vim.lsp.buf_get_clients(first)) and next(vim.lsp.buf_get_clients(second))
  end, 'the clients of two files opened at once')
  H.eq(#vim.lsp.get_active_clients() - before, 1, 'the servers started for one folder')
  H.eq(vim.tbl_keys(vim.lsp.buf_get_clients(first)), vim.tbl_keys(vim.lsp.buf_get_clients(second)),
    'the clients of two files of one folder')
end

-- vim.lsp.buf.references fills the quickfix list: each entry is { line, byte column from 1 }.
local function check_references()
  local cases = {
    { 4, 'FINISH', true, { { 4, kFinishColumn + 1 }, { 12, 7 } } },
    { 12, 'FINISH', false, { { 4, kFinishColumn + 1 } } },
    { 2, 'START', true, { { 2, 7 }, { 13, 7 } } },
    { 9, '$COUNT', true, { { 9, 1 }, { 9, 10 } } },
    -- The report lists $NAME on line 3 alone: on line 4 it stands before the JUMP.
    { 3, '$NAME', true, { { 3, 1 } } },
    { 10, 'OTHER.PRJ', true, { { 10, 9 } } },
  }
  for _, case in ipairs(cases) do
    local line, name, with_declaration, expected = unpack(case)
    H.cursor_on(line, name)
    local entries = H.quickfix_after(function()
      vim.lsp.buf.references({ includeDeclaration = with_declaration })
    end, 'the references of ' .. name)
    H.eq(entries, expected, string.format('the references of %s from line %d%s', name, line,
      with_declaration and '' or ' less its declaration'))
  end
  -- A CALL behind MESSAGE is text of the message: nothing to find.
  H.notices = {}
  H.cursor_on(7, 'CALL')
  vim.lsp.buf.references()
  H.wait(function() return #H.notices > 0 end, 'the answer on a guarded CALL')
  H.eq(H.notices, { 'No references found' }, 'the references of a CALL behind MESSAGE')
end

-- vim.lsp.buf.hover opens a floating window with the name's row of the report in words.
local function check_hover()
  local cases = {
    { 5, 'GREET',
      { '**GREET**: procedure, 2 occurrences', 'declared on line 8', 'on lines 5, 8' } },
    { 4, 'FINISH',
      { '**FINISH**: label, 2 occurrences', 'declared on line 12', 'on lines 4, 12' } },
    { 6, 'NOWHERE',
      { '**NOWHERE**: label, jumped to but never declared, 1 occurrence', 'on line 6' } },
  }
  for _, case in ipairs(cases) do
    local line, name, expected = unpack(case)
    H.cursor_on(line, name, 1, 2)
    local window = vim.api.nvim_get_current_win()
    vim.lsp.buf.hover()
    local float
    H.wait(function()
      for _, w in ipairs(vim.api.nvim_list_wins()) do
        if vim.api.nvim_win_get_config(w).relative ~= '' then float = w end
      end
      return float
    end, 'the hover window of ' .. name)
    local shown = vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(float), 0, -1, false)
    shown = vim.tbl_filter(function(text) return text ~= '' end, shown)
    H.eq(shown, expected, 'the hover of ' .. name)
    vim.api.nvim_win_close(float, true)
    vim.api.nvim_set_current_win(window)
  end
end

-- vim.lsp.buf.document_symbol fills the quickfix list with "[Kind] name" at each declaration.
local function check_symbols()
  vim.fn.setqflist({}, ' ', { title = 'waiting' })
  local window = vim.api.nvim_get_current_win()
  vim.lsp.buf.document_symbol()
  H.wait(function() return vim.fn.getqflist({ title = 1 }).title ~= 'waiting' end, 'the symbols')
  local shown = {}
  for _, item in ipairs(vim.fn.getqflist()) do
    table.insert(shown, { item.lnum, item.col, item.text })
  end
  vim.cmd('cclose')
  vim.api.nvim_set_current_win(window)
  H.eq(shown, {
    { 2, 7, '[Key] START' }, { 8, 11, '[Function] GREET' }, { 12, 7, '[Key] FINISH' },
    { 13, 7, '[Key] START' }, { 3, 1, '[Variable] $NAME' }, { 3, 9, '[Variable] %1' },
    { 9, 1, '[Variable] $COUNT' },
  }, 'the document symbols (line, column, kind and name)')
end

-- vim.lsp.buf.workspace_symbol lists the declarations of every project file of the folder, the
-- one not opened included.
local function check_workspace_symbols()
  local cases = {
    { 'TOP', { { 'OTHER.PRJ', 2, 7, '[Key] TOP' } } },
    { 'GREET', { { 'EDITOR.PRJ', 8, 11, '[Function] GREET' } } },
  }
  for _, case in ipairs(cases) do
    local query, expected = unpack(case)
    vim.fn.setqflist({}, ' ', { title = 'waiting' })
    local window = vim.api.nvim_get_current_win()
    vim.lsp.buf.workspace_symbol(query)
    H.wait(function() return vim.fn.getqflist({ title = 1 }).title ~= 'waiting' end,
      'the workspace symbols of ' .. query)
    local shown = {}
    for _, item in ipairs(vim.fn.getqflist()) do
      table.insert(shown, { vim.fn.fnamemodify(vim.fn.bufname(item.bufnr), ':t'), item.lnum,
        item.col, item.text })
    end
    vim.cmd('cclose')
    vim.api.nvim_set_current_win(window)
    H.eq(shown, expected, 'the workspace symbols of ' .. query)
  end
end

-- Completion at the end of a line typed below the others, through the client's conversion of the
-- answer into Vim's complete-items; the line is taken away again. The cursor stands past the end
-- of the line as in Insert mode, which 'virtualedit' allows in Normal mode.
local function check_completion(buffer)
  vim.o.virtualedit = 'onemore'
  local cases = {
    { 'JUMP ', { 'FINISH', 'NOWHERE', 'START' } },
    { 'IF $NAME = 1 CALL ', { 'GREET' } },
    { '$TOTAL = $', { '$COUNT', '$NAME', '$TOTAL' } },  -- $TOTAL is recorded on the line
    { 'EXECUTE ', { 'EDITOR.PRJ', 'OTHER.PRJ' } },
    { 'TRANS', { 'TRANSFER' } },
    { 'MESSAGE Please CALL ', {} },
    { "' JUMP ", {} },
  }
  local last = vim.api.nvim_buf_line_count(buffer)
  for _, case in ipairs(cases) do
    local typed, expected = unpack(case)
    vim.api.nvim_buf_set_lines(buffer, last, last, true, { typed })
    vim.api.nvim_win_set_cursor(0, { last + 1, #typed })
    local prefix = typed:match('[%w$%%]*$')
    local items = vim.lsp.util.text_document_completion_list_to_complete_items(
      H.request('textDocument/completion') or {}, prefix)
    local words = {}
    for _, item in ipairs(items) do table.insert(words, item.word) end
    table.sort(words)
    H.eq(words, expected, 'the completion of ' .. vim.inspect(typed))
    vim.api.nvim_buf_set_lines(buffer, last, last + 1, true, {})
  end
  vim.o.virtualedit = ''
end

-- Edits typed as a user types them: each is sent as the client's incremental didChange, and the
-- diagnostics then are those --check gives for the text saved.
local function check_editing(buffer, original)
  vim.cmd('normal! 2GoJUMP START')  -- insert a line: START is now jumped to
  H.agrees_with_check(buffer, 'after a line is inserted')
  vim.cmd('normal! 7G$x')  -- delete a character: JUMP NOWHER
  H.agrees_with_check(buffer, 'after a character is deleted')
  vim.cmd('normal! 5G0iéé ')  -- wider text before a name
  H.agrees_with_check(buffer, 'after text is inserted before a name')
  vim.cmd('silent 9,11delete')  -- the procedure loses its declaration
  H.agrees_with_check(buffer, 'after three lines are deleted')
  vim.cmd('normal! 3Jx')  -- lines joined: LABEL START$NAME = %1
  H.agrees_with_check(buffer, 'after lines are joined')
  vim.cmd('silent undo 0')
  H.eq(H.lines(buffer), original, 'the text after every undo')
  check_diagnostics(buffer)
  vim.cmd('silent redo')
  H.agrees_with_check(buffer, 'after a redo')
  vim.cmd('silent undo 0')
  H.agrees_with_check(buffer, 'after the last undo')
end

-- vim.lsp.buf.rename asks prepareRename, then applies the server's edit to the buffer.
local function check_rename(buffer, original)
  local function renamed(line, name, new_name)
    H.cursor_on(line, name)
    H.after_change(buffer, function() vim.lsp.buf.rename(new_name) end, 'renaming ' .. name)
  end
  local expected = vim.deepcopy(original)
  renamed(5, 'GREET', 'WELCOME')
  expected[5], expected[8] = 'CALL WELCOME', 'PROCEDURE WELCOME'
  H.eq(H.lines(buffer), expected, 'the text after GREET is renamed')
  renamed(4, 'FINISH', 'DONE')
  expected[4], expected[12] = 'IF $NAME = "Zoë" JUMP DONE', 'LABEL DONE'
  H.eq(H.lines(buffer), expected, 'the text after FINISH is renamed')
  renamed(9, '$COUNT', '$TOTAL')
  expected[9] = '$TOTAL = $TOTAL + 1'
  H.eq(H.lines(buffer), expected, 'the text after $COUNT is renamed')
  H.agrees_with_check(buffer, 'after the renames')

  -- Refused, with the reason shown and the text left alone.
  local refusals = {
    { 12, 'DONE', 'START', 'START' },
    { 5, 'WELCOME', 'TWO WORDS', 'one word' },
  }
  for _, case in ipairs(refusals) do
    local line, name, new_name, reason = unpack(case)
    H.notices = {}
    H.cursor_on(line, name)
    vim.lsp.buf.rename(new_name)
    H.wait(function() return #H.notices > 0 end, 'the refusal of ' .. new_name)
    H.truthy(table.concat(H.notices, '\n'):find(reason, 1, true),
      'the refusal of ' .. new_name .. ' says ' .. reason .. ': ' .. vim.inspect(H.notices))
    H.eq(H.lines(buffer), expected,
      'the text after ' .. new_name .. ' is refused')
  end
end

H.run(function()
  H.set_up()
  local folder = H.work_folder({ fixtures .. '/EDITOR.PRJ', fixtures .. '/OTHER.PRJ' })
  local buffer = H.open(folder .. '/EDITOR.PRJ')
  local original = H.lines(buffer)
  check_diagnostics(buffer)
  check_definitions(buffer)
  check_references()
  check_hover()
  check_symbols()
  check_workspace_symbols()
  check_completion(buffer)
  H.agrees_with_check(buffer, 'after the completion lines are taken away')
  check_editing(buffer, original)
  check_rename(buffer, original)
  check_one_server_a_folder()
end)
