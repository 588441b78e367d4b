-- What the Neovim tests share: the set-up of editors/vim in a clean Neovim, the server started by
-- its ftplugin (or a test's own set-up after H.prepare), waiting on the client, checks that count
-- failures, and the findings of `tessavor --check` on what the buffer would save. Each test is a
-- script of this folder, run (see CMakeLists.txt) as
--   TESSAVOR=tessavor TESSAVOR_EDITORS=editors nvim --headless --clean -n -i NONE -u NONE
--     -c 'luafile TEST.lua'
local H = { failures = 0, program = os.getenv('TESSAVOR') }

local function say(text) io.stdout:write(text .. '\n') end
H.say = say

function H.fail(what)
  H.failures = H.failures + 1
  say('FAIL: ' .. what)
end

-- Two tables keyed by name are shown by the keys whose values differ, not whole.
local function difference(actual, expected)
  if type(actual) ~= 'table' or type(expected) ~= 'table' or vim.tbl_islist(expected) then
    return actual, expected
  end
  local a, e = {}, {}
  for key in pairs(vim.tbl_extend('force', {}, actual, expected)) do
    if not vim.deep_equal(actual[key], expected[key]) then
      a[key], e[key] = actual[key], expected[key]
    end
  end
  return a, e
end

function H.eq(actual, expected, what)
  if not vim.deep_equal(actual, expected) then
    local a, e = difference(actual, expected)
    H.fail(what .. '\n  expected: ' .. vim.inspect(e, { newline = ' ', indent = '' }) ..
      '\n  actual:   ' .. vim.inspect(a, { newline = ' ', indent = '' }))
    return false
  end
  return true
end

function H.truthy(value, what)
  if not value then H.fail(what) end
  return value
end

-- Waits for `condition` with the editor's event loop running, so the client reads the server.
function H.wait(condition, what, milliseconds)
  if not vim.wait(milliseconds or 10000, condition, 5) then error('timed out: ' .. what, 2) end
end

-- Runs `main` and ends Neovim with 0, 1 on a failed check or an error, 77 when skipped.
function H.run(main)
  local ok, message = xpcall(main, debug.traceback)
  if not ok then
    if type(message) == 'string' and message:match('^skipped') then
      say(message)
      vim.cmd('cquit 77')
    end
    H.fail(tostring(message))
  end
  for _, client in ipairs(vim.lsp.get_active_clients()) do client.stop() end
  say(H.failures == 0 and 'passed' or (H.failures .. ' checks failed'))
  vim.cmd(H.failures == 0 and 'qall!' or 'cquit 1')
end

-- What every test needs of the client however the server is started: a Neovim new enough, the
-- program named, the publications counted and the client's messages kept.
function H.prepare()
  if not H.program then error('TESSAVOR names no program') end
  if not (vim.lsp and vim.lsp.start_client and vim.diagnostic) then
    error('skipped: this Neovim (' .. tostring(vim.version and vim.version().minor) ..
      ') has no built-in LSP client with vim.diagnostic (0.7 or later)')
  end
  vim.o.swapfile = false
  vim.o.hidden = true
  H.count_publications()
  -- Messages the client shows (a refused rename, "No references found") are kept to be read.
  H.notices = {}
  vim.notify = function(message) table.insert(H.notices, message) end
  vim.api.nvim_err_writeln = function(message) table.insert(H.notices, message) end
end

-- A clean Neovim with editors/vim on the runtime path and its filetype files on, so that editing
-- a project file starts the server as a user's Neovim does.
function H.set_up()
  H.prepare()
  vim.opt.runtimepath:prepend(os.getenv('TESSAVOR_EDITORS') .. '/vim')
  vim.g.tessavor_command = { H.program, '--lsp' }
  -- Neovim turned filetype detection on before the runtime path held editors/vim, so its
  -- ftdetect file is read as a plugin manager reads one added later.
  vim.cmd('filetype plugin on')
  vim.cmd('augroup filetypedetect')
  vim.cmd('runtime! ftdetect/*.vim')
  vim.cmd('augroup END')
end

-- A new folder holding copies of `files` (paths), for the server to read and the test to write.
function H.work_folder(files)
  local folder = vim.fn.tempname()
  vim.fn.mkdir(folder, 'p')
  for _, path in ipairs(files) do
    vim.fn.writefile(vim.fn.readfile(path, 'b'), folder .. '/' .. vim.fn.fnamemodify(path, ':t'),
      'b')
  end
  return folder
end

-- Edits `path` and waits until the server has attached to it and published its diagnostics.
function H.open(path)
  H.published = H.published or {}
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  local buffer = vim.api.nvim_get_current_buf()
  H.eq(vim.bo[buffer].filetype, 'tessavor', 'the filetype of ' .. path)
  H.wait(function() return next(vim.lsp.buf_get_clients(buffer)) ~= nil end,
    'the client of ' .. path)
  H.wait(function() return H.published[vim.uri_from_bufnr(buffer)] end,
    'the first diagnostics of ' .. path)
  return buffer
end

-- Keeps the version of each document's last publishDiagnostics, then lets the client's own
-- handler show them.
function H.count_publications()
  local handler = vim.lsp.handlers['textDocument/publishDiagnostics']
  vim.lsp.handlers['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
    H.published = H.published or {}
    H.published[result.uri] = result.version or true
    return handler(err, result, ctx, config)
  end
end

-- Waits until the server has published the diagnostics of the buffer's text as it stands: of
-- the version that the client sends, after its own short delay, for the last change.
function H.settle(buffer)
  local uri = vim.uri_from_bufnr(buffer)
  H.wait(function() return H.published[uri] == vim.lsp.util.buf_versions[buffer] end,
    'the diagnostics of version ' .. tostring(vim.lsp.util.buf_versions[buffer]))
end

-- Writes the buffer to `path` as saving it would write it, leaving its own name alone.
function H.write_copy(buffer, path)
  vim.api.nvim_buf_call(buffer, function()
    vim.cmd('silent write! ' .. vim.fn.fnameescape(path))
  end)
end

-- The text of the buffer, as lines.
function H.lines(buffer) return vim.api.nvim_buf_get_lines(buffer, 0, -1, true) end

-- The buffer's diagnostics as `tessavor --check` prints them: "LINE: SEVERITY: TEXT".
function H.shown_findings(buffer)
  local severities = { [vim.diagnostic.severity.WARN] = 'warning',
    [vim.diagnostic.severity.INFO] = 'note' }
  local findings = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    -- The server puts a keyword with no name (TSV101) on the keyword itself; --check points
    -- past it and its blank, where the name would stand. Every other finding starts where
    -- --check's column points.
    local column = d.code == 'TSV101' and d.end_col + 1 or d.col + 1
    table.insert(findings, string.format('%d:%d: %s: %s [%s]', d.lnum + 1, column,
      severities[d.severity] or ('severity ' .. d.severity), d.message, d.code))
  end
  table.sort(findings)
  return findings
end

-- What `tessavor --check` finds in the buffer once saved: it is written with :write beside the
-- document, as saving it would write it, and checked there. Its name is none of a project file,
-- so that the server's walk of the folder, which may be going on, does not take it for one.
function H.saved_findings(buffer)
  local folder = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buffer), ':h')
  local saved = folder .. '/SAVED.PRJ.CHECKED'
  H.write_copy(buffer, saved)
  local output = vim.fn.systemlist({ H.program, '--check', saved })
  vim.fn.delete(saved)
  local findings = {}
  for _, line in ipairs(output) do
    local rest = line:sub(#saved + 2)
    if line:sub(1, #saved) == saved then table.insert(findings, rest) else
      H.fail('an unexpected line of --check: ' .. line)
    end
  end
  table.sort(findings)
  return findings
end

-- Waits until the buffer shows what --check finds in its saved text; then checks they agree.
function H.agrees_with_check(buffer, what)
  local expected = H.saved_findings(buffer)
  H.settle(buffer)
  return H.eq(H.shown_findings(buffer), expected, 'the diagnostics ' .. what)
end

-- Puts the cursor on the `nth` occurrence (default 1) of `text` on line `line` (from 1), at
-- the byte `offset` into it (default 0).
function H.cursor_on(line, text, nth, offset)
  local content = vim.api.nvim_buf_get_lines(0, line - 1, line, true)[1]
  local from = 1
  local at
  for _ = 1, nth or 1 do
    at = content:find(text, from, true)
    if not at then error(string.format('line %d holds no %q: %s', line, text, content), 2) end
    from = at + 1
  end
  vim.api.nvim_win_set_cursor(0, { line, at - 1 + (offset or 0) })
end

-- Runs `act`, which starts an asynchronous request whose client handler fills the quickfix list,
-- and gives that list's entries as { line, column from 1 } once it is filled.
function H.quickfix_after(act, what)
  vim.fn.setqflist({}, ' ', { title = 'waiting' })
  local window = vim.api.nvim_get_current_win()
  act()
  H.wait(function() return vim.fn.getqflist({ title = 1 }).title ~= 'waiting' end, what)
  local entries = {}
  for _, item in ipairs(vim.fn.getqflist()) do table.insert(entries, { item.lnum, item.col }) end
  vim.cmd('cclose')
  vim.api.nvim_set_current_win(window)
  return entries
end

-- Starts an asynchronous request through `act` and waits until the buffer's text changes.
function H.after_change(buffer, act, what)
  local tick = vim.api.nvim_buf_get_changedtick(buffer)
  act()
  H.wait(function() return vim.api.nvim_buf_get_changedtick(buffer) ~= tick end, what)
end

-- A request through the buffer's client, at the cursor, with the client's own position
-- conversion; its result and its error (nil when it has none).
function H.answer(method, extra)
  local params = vim.lsp.util.make_position_params()
  for key, value in pairs(extra or {}) do params[key] = value end
  local answers = vim.lsp.buf_request_sync(0, method, params, 10000)
  if not answers then error('no answer to ' .. method, 2) end
  for _, answer in pairs(answers) do
    return answer.result, answer.err or answer.error  -- the key is 'error' before Neovim 0.10
  end
end

-- The result of H.answer; an error answer ends the test.
function H.request(method, extra)
  local result, err = H.answer(method, extra)
  if err then error(method .. ': ' .. vim.inspect(err), 2) end
  return result
end

return H
