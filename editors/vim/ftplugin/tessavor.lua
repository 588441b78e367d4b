-- Neovim only: starts `tessavor --lsp` for each project file, one server per folder, since a
-- project file names the files beside it. Set vim.g.tessavor_lsp = false to start none, or
-- vim.g.tessavor_command = { '/path/to/tessavor', '--lsp' } for a program outside the PATH.
if vim.g.tessavor_lsp == false or not vim.lsp then return end
local command = vim.g.tessavor_command or { 'tessavor', '--lsp' }
if vim.fn.executable(command[1]) ~= 1 then return end

local buffer = vim.api.nvim_get_current_buf()
local folder = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buffer), ':p:h')
if vim.lsp.start then  -- Neovim 0.8 and later: reuses the server of the same name and folder
  vim.lsp.start({ name = 'tessavor', cmd = command, root_dir = folder })
  return
end
-- Neovim 0.7: the client of the folder is kept here and attached to each buffer; one still
-- starting counts (client_is_stopped says yes to it).
_G.tessavor_clients = _G.tessavor_clients or {}
local client = _G.tessavor_clients[folder]
local running = client and vim.lsp.get_client_by_id(client)
if not running or running.is_stopped() then
  client = vim.lsp.start_client({ name = 'tessavor', cmd = command, root_dir = folder })
  _G.tessavor_clients[folder] = client
end
if client then vim.lsp.buf_attach_client(buffer, client) end
