-- Drives gamedata-ls through Neovim's own LSP client (0.7 and later), headless: opens the
-- npc.txt named by NPC_FILE, waits for its diagnostics, asks for a hover and a code action,
-- applies the action and waits for the diagnostics to clear. Every result goes as a line into
-- RESULT_FILE; Neovim then quits. Every wait has a time limit.
local server = os.getenv('GAMEDATA_LS_COMMAND')
local file = os.getenv('NPC_FILE')
local result_file = os.getenv('RESULT_FILE')
local results = {}
local function note(line)
  table.insert(results, line)
end
local function finish()
  vim.fn.writefile(results, result_file)
  vim.cmd('qall!')
end

local ok, problem = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local buf = vim.api.nvim_get_current_buf()
  local client_id = vim.lsp.start_client({
    name = 'gamedata-ls',
    cmd = { 'bash', '-c', server },
    root_dir = vim.fn.fnamemodify(file, ':h'),
    init_options = { debounceMilliseconds = 0 },
  })
  note('started ' .. tostring(client_id ~= nil))
  vim.lsp.buf_attach_client(buf, client_id)
  local client = vim.lsp.get_client_by_id(client_id)

  local seen = vim.wait(10000, function()
    return #vim.diagnostic.get(buf) > 0
  end, 20)
  note('diagnostics ' .. tostring(seen))
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    local code = d.user_data and d.user_data.lsp and d.user_data.lsp.code or d.code
    note('diagnostic ' .. d.lnum .. ' ' .. tostring(code) .. ' ' .. d.message)
  end

  local document = vim.lsp.util.make_text_document_params(buf)
  local reply = client.request_sync('textDocument/hover',
    { textDocument = document, position = { line = 2, character = 0 } }, 5000, buf)
  note('hover ' .. ((reply and reply.result and reply.result.contents.value) or 'none'))

  reply = client.request_sync('textDocument/codeAction', {
    textDocument = document,
    range = { start = { line = 6, character = 0 }, ['end'] = { line = 6, character = 0 } },
    context = { diagnostics = {} },
  }, 5000, buf)
  local actions = (reply and reply.result) or {}
  for _, action in ipairs(actions) do
    note('action ' .. action.title)
  end
  if actions[1] then
    vim.lsp.util.apply_workspace_edit(actions[1].edit, client.offset_encoding or 'utf-16')
    note('line 7 ' .. vim.api.nvim_buf_get_lines(buf, 6, 7, false)[1])
    local cleared = vim.wait(10000, function()
      return #vim.diagnostic.get(buf) == 0
    end, 20)
    note('cleared ' .. tostring(cleared))
  end
  client.stop()
  vim.wait(5000, function()
    return client.is_stopped()
  end, 20)
  note('stopped ' .. tostring(client.is_stopped()))
end)
if not ok then
  note('failed ' .. tostring(problem))
end
finish()
