-- Every bundled example through Neovim's LSP client against the report committed beside it
-- (examples/NAME.XRJ.expected): for each label and procedure of the report's listing, declared or
-- only named, the references are the lines the report lists for it, each at the name; the
-- definition from each of them is the report's declaration line; and a rename, applied by the
-- client and saved, gives a report whose listing is the old one with only that name changed.
-- The document's symbols hold the same labels and procedures as the report.
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*)/')
local H = dofile(here .. '/harness.lua')
local examples = os.getenv('TESSAVOR_EXAMPLES') or (here .. '/../../../examples')

-- The types of the report that name labels and procedures. A called procedure that the file does
-- not declare is listed as VARIABLE: it is told from a "$" variable by its name.
local kStatementTypes = { ['PROCEDURE & CALLS'] = true, ['LABEL & JUMPS'] = true,
  ['SMART APPLICATION JUMP'] = true }

local function is_statement_name(entry)
  return kStatementTypes[entry.type] or (entry.type == 'VARIABLE' and entry.name:sub(1, 1) ~= '$')
end

-- The report's listing of all elements: for each name its type, the declaration line after ">"
-- (or nil) and the line of every occurrence, "*" written out as the line before it.
local function listing_of(report_path)
  local entries, order, current = {}, {}, nil
  local inside = false
  for _, line in ipairs(vim.fn.readfile(report_path)) do
    line = line:gsub('\r$', '')
    if line == 'ALPHA LISTING OF ALL ELEMENTS' then
      inside = true
    elseif inside and line:match('^PROJECT FILE:') then
      break
    elseif inside then
      local count, rest = line:match('^%s*(%d+): (.*)$')
      if count then
        local name, type = rest:match('^(.-)%s*: ([A-Z& ]+)$')
        current = { name = name, type = type, count = tonumber(count), lines = {} }
        entries[name] = current
        table.insert(order, name)
      elseif current and line:match('^[%s>%d*]+$') and line:match('%S') then
        local declared = false
        for token in line:gmatch('%S+') do
          if token == '>' then
            declared = true
          elseif declared then
            current.declared, declared = tonumber(token), false
          elseif token == '*' then
            table.insert(current.lines, current.lines[#current.lines] or current.declared)
          else
            table.insert(current.lines, tonumber(token))
          end
        end
      end
    end
  end
  return entries, order
end

-- Where the name stands on one of its lines, behind the keyword that records it; { line, byte }.
local function place_of(buffer, entry)
  for _, line in ipairs(entry.lines) do
    local upper = vim.api.nvim_buf_get_lines(buffer, line - 1, line, true)[1]:upper()
    local lead = #upper:match('^%s*')
    for _, keyword in ipairs({ 'JUMP%s+', 'CALL%s+', 'LABEL.', 'PROCEDURE.' }) do
      local at_start = keyword == 'LABEL.' or keyword == 'PROCEDURE.'
      local from = 1
      while true do
        local s, e = upper:find(keyword, from)
        if not s or (at_start and s ~= lead + 1) then break end
        if upper:sub(e + 1, e + #entry.name) == entry.name then return { line, e } end
        from = e + 1
      end
    end
  end
end

local function locations_at(client, buffer, method, place, extra)
  vim.api.nvim_win_set_cursor(0, place)
  local params = vim.lsp.util.make_position_params()
  for key, value in pairs(extra or {}) do params[key] = value end
  local answers = vim.lsp.buf_request_sync(buffer, method, params, 10000) or {}
  local answer = answers[client.id] or {}
  local err = answer.err or answer.error  -- the key is 'error' before Neovim 0.10
  if err then error(method .. ': ' .. vim.inspect(err)) end
  local result = answer.result
  if result == nil or vim.tbl_isempty(result) then return {} end
  if result.uri then result = { result } end
  return vim.lsp.util.locations_to_items(result, client.offset_encoding)
end

-- The document's symbols of the kinds Function (12) and Key (20), each name once, against the
-- names the report lists as procedures and labels. Symbols are declarations: a label only jumped
-- to (SMART APPLICATION JUMP) and a procedure only called (VARIABLE) are not among them.
local function check_symbols(example, listing, order)
  local shown, seen = {}, {}
  for _, symbol in ipairs(H.request('textDocument/documentSymbol') or {}) do
    if (symbol.kind == 12 or symbol.kind == 20) and not seen[symbol.name] then
      seen[symbol.name] = true
      table.insert(shown, symbol.name)
    end
  end
  local listed = vim.tbl_filter(function(name)
    return listing[name].type == 'PROCEDURE & CALLS' or listing[name].type == 'LABEL & JUMPS'
  end, order)
  table.sort(shown)
  table.sort(listed)
  H.eq(shown, listed, example .. ': the labels and procedures of the document symbols')
end

local function check_name(client, buffer, example, entry)
  local what = example .. ' ' .. entry.name
  local place = place_of(buffer, entry)
  if not H.truthy(place, what .. ': no line of the report shows it behind its keyword') then
    return
  end
  local references = locations_at(client, buffer, 'textDocument/references', place,
    { context = { includeDeclaration = true } })
  local lines = {}
  for _, item in ipairs(references) do
    table.insert(lines, item.lnum)
    local text = vim.api.nvim_buf_get_lines(buffer, item.lnum - 1, item.lnum, true)[1]
    H.eq(text:sub(item.col, item.col + #entry.name - 1):upper(), entry.name,
      what .. ': the text at the reference on line ' .. item.lnum)
  end
  table.sort(lines)
  H.eq(lines, entry.lines, what .. ': the lines of its references against the report')
  for _, item in ipairs(references) do
    local definition = locations_at(client, buffer, 'textDocument/definition',
      { item.lnum, item.col - 1 })
    H.eq(definition[1] and definition[1].lnum, entry.declared,
      what .. ': the definition from line ' .. item.lnum)
  end
  return references
end

-- The text with the name replaced at each reference and nowhere else.
local function replaced_at(original, references, length, new_name)
  local lines = vim.deepcopy(original)
  table.sort(references, function(a, b)
    return a.lnum > b.lnum or (a.lnum == b.lnum and a.col > b.col)
  end)
  for _, item in ipairs(references) do
    local text = lines[item.lnum]
    lines[item.lnum] = text:sub(1, item.col - 1) .. new_name .. text:sub(item.col + length)
  end
  return lines
end

-- The report of the buffer as saved: written beside the example and run through the program.
local function saved_listing(buffer, folder)
  local saved = folder .. '/SAVED.PRJ'
  H.write_copy(buffer, saved)
  vim.fn.system({ H.program, saved })
  if vim.v.shell_error ~= 0 then error('tessavor ' .. saved .. ' failed') end
  return listing_of(folder .. '/SAVED.XRJ')
end

local function check_rename(buffer, folder, example, entry, listing, original, references)
  local new_name = entry.name .. '_RENAMED'
  vim.api.nvim_win_set_cursor(0, place_of(buffer, entry))
  H.after_change(buffer, function() vim.lsp.buf.rename(new_name) end,
    example .. ': renaming ' .. entry.name)
  H.eq(H.lines(buffer),
    replaced_at(original, references, #entry.name, new_name),
    example .. ': the text after ' .. entry.name .. ' is renamed, changed at its references only')
  local expected = vim.deepcopy(listing)
  expected[new_name], expected[entry.name] = expected[entry.name], nil
  expected[new_name].name = new_name
  H.eq(saved_listing(buffer, folder), expected,
    example .. ': the listing after ' .. entry.name .. ' is renamed to ' .. new_name)
  -- The client sends this change before its next request, so that one is on the text restored.
  vim.api.nvim_buf_set_lines(buffer, 0, -1, true, original)
end

H.run(function()
  H.set_up()
  local paths = vim.fn.glob(examples .. '/*.PRJ', false, true)
  H.truthy(#paths >= 5, 'the bundled examples in ' .. examples)
  local total = 0
  for _, path in ipairs(paths) do
    local example = vim.fn.fnamemodify(path, ':t')
    local folder = H.work_folder({ path })
    local buffer = H.open(folder .. '/' .. example)
    local client = vim.lsp.buf_get_clients(buffer)[next(vim.lsp.buf_get_clients(buffer))]
    local original = H.lines(buffer)
    local listing, order = listing_of(path:gsub('%.PRJ$', '.XRJ.expected'))
    H.eq(saved_listing(buffer, folder), listing, example .. ': the listing of the file as saved')
    check_symbols(example, listing, order)
    local checked = 0
    for _, name in ipairs(order) do
      local entry = listing[name]
      if is_statement_name(entry) then
        local references = check_name(client, buffer, example, entry)
        if references then
          check_rename(buffer, folder, example, entry, listing, original, references)
        end
        checked = checked + 1
      end
    end
    H.say(string.format('%s: %d labels and procedures', example, checked))
    total = total + checked
  end
  H.truthy(total > 0, 'the reports name labels and procedures')
end)
