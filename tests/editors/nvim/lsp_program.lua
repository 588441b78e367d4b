-- The bundled example program (examples/program, whose tessavor.decl says project) through
-- Neovim's LSP client: for every procedure, from the first place that --refs --project prints
-- for it, the references are every line it prints (tests/examples/program/refs.txt, which the
-- example's own test holds to the program's output), and the incoming calls are its call lines.
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*)/')
local H = dofile(here .. '/harness.lua')
local source = here .. '/../../..'

-- The procedures' sections of refs.txt: { name, places = { 'FILE:LINE:COL' }, calls = { ... } }.
local function procedure_refs()
  local sections, current = {}, nil
  for _, line in ipairs(vim.fn.readfile(source .. '/tests/examples/program/refs.txt')) do
    local name = line:match('^# %-%-refs (.*)$')
    if name then
      current = not name:match('%.PRJ$') and { name = name, places = {}, calls = {} } or nil
      if current then table.insert(sections, current) end
    elseif current then
      local place, kind = line:match('^(.*): (%a+)$')
      table.insert(current.places, place)
      if kind == 'call' then table.insert(current.calls, place) end
    end
  end
  return sections
end

local function place_text(uri, range)
  local path = vim.uri_to_fname(uri)
  return vim.fn.fnamemodify(path, ':t') .. ':' .. (range.start.line + 1) .. ':' ..
    (range.start.character + 1)
end

H.run(function()
  H.set_up()
  local files = vim.fn.glob(source .. '/examples/program/*', false, true)
  local folder = H.work_folder(files)
  local sections = procedure_refs()
  H.truthy(#sections >= 8, 'the procedures of refs.txt')
  for _, section in ipairs(sections) do
    local file, line, column = section.places[1]:match('^(.*):(%d+):(%d+)$')
    H.open(folder .. '/' .. file)
    vim.api.nvim_win_set_cursor(0, { tonumber(line), tonumber(column) - 1 })
    local shown = {}
    for _, location in ipairs(H.request('textDocument/references',
      { context = { includeDeclaration = true } }) or {}) do
      table.insert(shown, place_text(location.uri, location.range))
    end
    local expected = vim.deepcopy(section.places)
    table.sort(shown)
    table.sort(expected)
    H.eq(shown, expected, section.name .. ': the references')
    local items = H.request('textDocument/prepareCallHierarchy') or {}
    if H.eq(#items, 1, section.name .. ': one call hierarchy item') then
      local calls = {}
      for _, call in ipairs(H.request('callHierarchy/incomingCalls', { item = items[1] }) or {}) do
        for _, range in ipairs(call.fromRanges) do
          table.insert(calls, place_text(call.from.uri, range))
        end
      end
      table.sort(calls)
      local expected_calls = vim.deepcopy(section.calls)
      table.sort(expected_calls)
      H.eq(calls, expected_calls, section.name .. ': the incoming calls')
    end
  end
  H.say(#sections .. ' procedures across ' .. #files - 1 .. ' files')
end)
