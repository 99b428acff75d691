-- The project's Neovim set-up (editors/neovim/gamedata.lua, loaded before this file) driven
-- headless on the texts of neovim_setup.sh, in its directory: what the set-up does to a buffer,
-- diagnostics and hovers after edits that change the count of lines, a CR-only text, a CR LF text
-- with an LF line, a buffer renamed, the server killed, the role of the cursor's line and the
-- compile command. Each result goes as a line into RESULT_FILE; the shell script checks them and
-- the saved files. Every wait has a time limit.
local result_file = os.getenv('RESULT_FILE')
local results = {}
local function note(line)
  table.insert(results, line)
end

local function client()
  return vim.lsp.get_active_clients({ name = 'gamedata-ls' })[1]
    or vim.tbl_filter(function(c)
      return c.name == 'gamedata-ls'
    end, vim.lsp.get_active_clients())[1]
end

-- The diagnostics of buf once they are of its latest change.
local published = {} -- the version of the last diagnostics of each uri
local handler = vim.lsp.handlers['textDocument/publishDiagnostics']
vim.lsp.handlers['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
  published[result.uri] = result.version or -1
  return handler(err, result, ctx, config)
end
local messages = {}
vim.lsp.handlers['window/showMessage'] = function(_, result)
  table.insert(messages, result.message)
end

local function settle(buf)
  local uri = vim.uri_from_bufnr(buf)
  vim.wait(10000, function()
    return published[uri] == vim.lsp.util.buf_versions[buf]
  end, 10)
end

local function diagnostics(buf, label)
  local found = vim.diagnostic.get(buf)
  table.sort(found, function(a, b)
    return a.lnum < b.lnum
  end)
  for _, d in ipairs(found) do
    local code = d.user_data and d.user_data.lsp and d.user_data.lsp.code or d.code
    note(label .. ' ' .. (d.lnum + 1) .. ' ' .. tostring(code))
  end
  note(label .. ' count ' .. #found)
end

local function hover(buf, line)
  local reply = client().request_sync('textDocument/hover', {
    textDocument = vim.lsp.util.make_text_document_params(buf),
    position = { line = line - 1, character = 0 },
  }, 5000, buf)
  return (reply and reply.result and reply.result.contents.value) or 'none'
end

local ok, problem = pcall(function()
  -- The village: code page 437, CR LF.
  vim.cmd('edit npc.txt')
  local buf = vim.api.nvim_get_current_buf()
  note('encoding ' .. vim.bo.fileencoding .. ' ' .. vim.bo.fileformat .. ' ' .. vim.bo.filetype)
  note('name ' .. vim.api.nvim_buf_get_lines(buf, 1, 2, false)[1])
  note('keys ' .. tostring(vim.fn.maparg('<LocalLeader>k', 'n') ~= '') .. ' ' ..
    tostring(vim.fn.maparg('<LocalLeader>a', 'n') ~= '') .. ' K ' .. vim.fn.maparg('K', 'n'))
  vim.wait(10000, function()
    return client() ~= nil and #vim.diagnostic.get(buf) > 0
  end, 10)
  diagnostics(buf, 'opened')
  -- Two blocks inserted above, and a line typed below them: the error moves down by 9.
  vim.api.nvim_buf_set_lines(buf, 1, 1, false,
    { '#@Inserted', '0', '1', 'job', '1', 'I am new.', '#@Second', '0', '0' })
  settle(buf)
  diagnostics(buf, 'inserted')
  note('hover inserted ' .. hover(buf, 21))
  -- Lines deleted: the first block inserted.
  vim.api.nvim_buf_set_lines(buf, 1, 7, false, {})
  settle(buf)
  diagnostics(buf, 'deleted')
  note('hover deleted ' .. hover(buf, 15))
  -- The role of the cursor's line at its end.
  vim.api.nvim_win_set_cursor(0, { 13, 0 })
  vim.cmd('doautocmd CursorMoved')
  local ns = vim.api.nvim_create_namespace('gamedata_roles')
  vim.wait(5000, function()
    return #vim.api.nvim_buf_get_extmarks(buf, ns, 0, -1, {}) > 0
  end, 10)
  local marks = vim.api.nvim_buf_get_extmarks(buf, ns, 0, -1, { details = true })
  note('role ' .. ((marks[1] and (marks[1][2] + 1) .. ' ' .. marks[1][4].virt_text[1][1]) or 'none'))
  vim.cmd('write')
  note('saved npc.txt')

  -- A buffer renamed is opened again under its new name: its edits get findings.
  vim.cmd('file renamed.txt')
  vim.api.nvim_buf_set_lines(buf, 1, 1, false, { '#@Renamed', '9' })
  settle(buf)
  diagnostics(buf, 'renamed')
  vim.cmd('write')

  -- The server killed: started again for every buffer.
  local pid = client().rpc.pid
  vim.loop.kill(pid, 9)
  vim.wait(10000, function()
    local c = client()
    return c ~= nil and c.rpc.pid ~= pid and vim.lsp.buf_is_attached(buf, c.id)
  end, 20)
  note('restarted ' .. tostring(client() ~= nil and client().rpc.pid ~= pid))
  vim.api.nvim_buf_set_lines(buf, 1, 3, false, {})
  settle(buf)
  diagnostics(buf, 'restarted')
  vim.cmd('write')

  -- Written under a new name: opened again under it.
  vim.cmd('saveas written.txt')
  vim.api.nvim_buf_set_lines(buf, 1, 1, false, { '#@Written', '0', '9' })
  settle(buf)
  diagnostics(buf, 'written')

  -- A CR-only text: its own lines, kept as CR on save.
  vim.cmd('edit cr/npc.txt')
  local cr = vim.api.nvim_get_current_buf()
  note('cr ' .. vim.bo.fileformat .. ' ' .. vim.api.nvim_buf_line_count(cr))
  vim.wait(10000, function()
    return #vim.diagnostic.get(cr) > 0
  end, 10)
  diagnostics(cr, 'cr opened')
  vim.api.nvim_buf_set_lines(cr, 1, 1, false, { '#@Inserted', '0', '0' })
  settle(cr)
  diagnostics(cr, 'cr inserted')
  vim.cmd('write')

  -- A CR LF text with one LF line: Neovim takes it as LF lines that end with a CR, and an edit at
  -- a line's end is at a place the protocol's text has not: the server says so once and shows
  -- no findings rather than findings on wrong lines.
  vim.cmd('edit mixed/npc.txt')
  local mixed = vim.api.nvim_get_current_buf()
  note('mixed ' .. vim.bo.fileformat)
  settle(mixed)
  local line = vim.api.nvim_buf_get_lines(mixed, 3, 4, false)[1]
  vim.api.nvim_buf_set_text(mixed, 3, #line, 3, #line, { 'x' })
  settle(mixed)
  note('mixed messages ' .. #messages)
  diagnostics(mixed, 'mixed')

  -- The compile command on the saved village.
  vim.cmd('buffer ' .. buf)
  vim.cmd('GamedataCompile')
  for _, l in ipairs(vim.api.nvim_buf_get_lines(0, 0, -1, false)) do
    note('compile ' .. l)
  end
  -- The dump command beside a compiled text.
  vim.cmd('edit dump/npc.txt')
  vim.cmd('GamedataDump')
  for _, l in ipairs(vim.api.nvim_buf_get_lines(0, 0, -1, false)) do
    note('dump ' .. l)
  end
end)
if not ok then
  note('failed ' .. tostring(problem))
end
vim.fn.writefile(results, result_file)
vim.cmd('qall!')
