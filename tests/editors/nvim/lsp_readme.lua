-- Neovim set up by the init.lua lines of the README's "Editors" section alone, run as they
-- stand (no file of editors/), on tests/editors/fixtures/EDITOR.PRJ: the server's answers as the
-- client receives them, at exact positions, and a document edited in the buffer down to its last
-- line against `tessavor --check` on what saving it would write. The answers count lines from 0
-- and columns in UTF-16 code units (H.cursor_on counts lines from 1): on the fixture's fourth
-- line, past the "ë", FINISH starts at character 22, byte 23.
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*)/')
local H = dofile(here .. '/harness.lua')
local fixtures = here .. '/../fixtures'

-- The indented block that follows the line beginning with `heading` in the README.
local function readme_block(heading)
  local lines = vim.fn.readfile(os.getenv('TESSAVOR_README'))
  local block, start = {}, nil
  for number, line in ipairs(lines) do
    if not start and line:sub(1, #heading) == heading then
      start = number
    elseif start and line:sub(1, 4) == '    ' then
      table.insert(block, line:sub(5))
    elseif start and #block > 0 then
      break
    end
  end
  if #block == 0 then error('the README has no block after ' .. heading) end
  return table.concat(block, '\n')
end

-- The README's lines start the program by the name `tessavor`: the one under test comes first on
-- the PATH. They take the working folder for the server's root, as a user starts Neovim there.
local function set_up_from_readme(folder)
  H.prepare()
  vim.env.PATH = vim.fn.fnamemodify(H.program, ':h') .. ':' .. vim.env.PATH
  vim.cmd('cd ' .. vim.fn.fnameescape(folder))
  assert(load(readme_block('**Neovim** ('), "the README's Neovim lines"))()
end

local function range(line, first, last)
  return { start = { line = line, character = first }, ['end'] = { line = line, character = last } }
end

local function check_answers(uri)
  H.cursor_on(5, 'GREET')
  local definition = H.request('textDocument/definition')
  if definition and definition.uri then definition = { definition } end  -- one Location, or a list
  H.eq(definition, { { uri = uri, range = range(7, 10, 15) } }, 'the definition of GREET')
  H.eq(H.request('textDocument/hover').contents,
    { kind = 'markdown', value = '**GREET**: procedure, 2 occurrences\n\ndeclared on line 8\n\n' ..
      'on lines 5, 8' }, 'the hover of GREET')

  H.cursor_on(4, 'FINISH')
  H.eq(H.request('textDocument/references', { context = { includeDeclaration = true } }),
    { { uri = uri, range = range(3, 22, 28) }, { uri = uri, range = range(11, 6, 12) } },
    'the references of FINISH')
  H.eq(H.request('textDocument/rename', { newName = 'BEGIN' }), { changes = { [uri] = {
    { range = range(3, 22, 28), newText = 'BEGIN' },
    { range = range(11, 6, 12), newText = 'BEGIN' },
  } } }, 'the edit that renames FINISH')
  local _, refused = H.answer('textDocument/rename', { newName = 'two words' })
  H.truthy(refused and vim.startswith(refused.message,
    'the new name would not be read as one word'), 'the refusal of "two words": ' ..
    vim.inspect(refused))
end

-- Keys typed in Normal mode, each change its own undo step as after a pause in typing: setting
-- undolevels to itself ends an undo block.
local function typed(keys)
  vim.cmd('silent normal! ' .. keys)
  vim.cmd('let &undolevels = &undolevels')
end

-- A line inserted, the first deleted and brought back by undo, the last deleted: each change is
-- the client's incremental didChange, the last one a range up to the end of the document.
local function check_editing(buffer, folder)
  local expected = H.lines(buffer)
  table.insert(expected, 4, 'JUMP NOWHERE')
  table.remove(expected)
  vim.api.nvim_win_set_cursor(0, { 3, 0 })
  typed('oJUMP NOWHERE')
  typed('ggdd')
  typed('u')
  typed('Gdd')
  H.eq(H.lines(buffer), expected, 'the text after the edits')
  H.agrees_with_check(buffer, 'after the edits')
  local saved = folder .. '/EDITED.PRJ'
  H.write_copy(buffer, saved)
  H.eq(vim.fn.readfile(saved), H.lines(buffer), "the saved text is the client's")
end

-- The messages of the buffer's diagnostics as the client shows them.
local function messages_of(buffer)
  local found = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do table.insert(found, d.message) end
  return found
end

-- A target that appears: saving another document tells the first one's diagnostics again, so
-- the client does not go on showing a finding that no longer holds.
local function check_target_appearing(folder)
  vim.fn.writefile({ 'EXECUTE GONE.PRJ' }, folder .. '/STALE.PRJ')
  local stale = H.open(folder .. '/STALE.PRJ')
  H.eq(messages_of(stale), { 'EXECUTE GONE.PRJ: no project file of that name beside this one' },
    'the missing target')
  vim.fn.writefile({ 'LABEL X' }, folder .. '/GONE.PRJ')
  H.open(folder .. '/OTHER.PRJ')
  vim.cmd('silent write')
  vim.wait(5000, function() return #vim.diagnostic.get(stale) == 0 end, 10)
  H.eq(messages_of(stale), {}, "after another file's save, with the target there")
end

H.run(function()
  local folder = H.work_folder({ fixtures .. '/EDITOR.PRJ', fixtures .. '/OTHER.PRJ' })
  set_up_from_readme(folder)
  local buffer = H.open(folder .. '/EDITOR.PRJ')
  H.agrees_with_check(buffer, 'of the file as opened')
  check_answers(vim.uri_from_bufnr(buffer))
  check_editing(buffer, folder)
  check_target_appearing(folder)
end)
