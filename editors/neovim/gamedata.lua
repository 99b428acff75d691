-- gamedata-ls in Neovim 0.7 and later: put this file into ~/.config/nvim/plugin/ (or require it
-- from init.lua). npc.txt, wep.txt and arm.txt, in any letter case, get the server's findings,
-- hover (K) and code actions; other names through the files setting below.
local group = vim.api.nvim_create_augroup('gamedata_ls', { clear = true })
local client_id

local function attach(args)
  if not client_id or not vim.lsp.get_client_by_id(client_id) then
    client_id = vim.lsp.start_client({
      name = 'gamedata-ls',
      cmd = { 'gamedata-ls' },
      root_dir = vim.fn.getcwd(),
      init_options = {
        gamedata = {
          files = vim.empty_dict(), -- for example { ['*.npc'] = 'npc' }
          utf8 = false,
        },
      },
    })
  end
  if client_id then
    vim.lsp.buf_attach_client(args.buf, client_id)
  end
end

vim.api.nvim_create_autocmd({ 'BufReadPost', 'BufNewFile' }, {
  group = group,
  pattern = { '[nN][pP][cC].[tT][xX][tT]', '[wW][eE][pP].[tT][xX][tT]', '[aA][rR][mM].[tT][xX][tT]' },
  callback = attach,
})
