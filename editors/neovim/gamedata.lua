-- gamedata-ls in Neovim 0.7 and later: put this file into ~/.config/nvim/plugin/ (or require it
-- from init.lua). npc.txt, wep.txt and arm.txt, in any letter case, are opened in code page 437
-- with the line ends they have (CR LF, LF or CR, kept on save, no line end added), and get the
-- server's findings; \k shows the role of the line under the cursor, \a its fixes, and the role
-- stands at the end of the cursor's line (inlay hints on every line where Neovim has them).
-- :GamedataCompile runs npcmake, wepmake or armmake on the saved text, :GamedataDump [FILE]
-- shows a data file's text. Set the table below (or vim.g.gamedata, before this file runs) to
-- change the names, the UTF-8 reading, the shop data file or the server's command.
local settings = {
  files = {}, -- other names: for example { ['*.npc'] = 'npc', ['mods/**/shop.txt'] = 'wep' }
  utf8 = false, -- the texts are UTF-8, as --utf8 of the tools reads them
  shop_data = nil, -- the data file the shop tools update (--data), for example 'WEPSHOP.DAT'
  server = 'gamedata-ls',
}
settings = vim.tbl_extend('force', settings, vim.g.gamedata or {})

local group = vim.api.nvim_create_augroup('gamedata_ls', { clear = true })
local roles = vim.api.nvim_create_namespace('gamedata_roles')
local names = {
  npc = '[nN][pP][cC].[tT][xX][tT]',
  wep = '[wW][eE][pP].[tT][xX][tT]',
  arm = '[aA][rR][mM].[tT][xX][tT]',
}
local tools = {
  npc = { make = 'npcmake', dump = 'npcdump', data = 'npc.dat' },
  wep = { make = 'wepmake', dump = 'wepdump' },
  arm = { make = 'armmake', dump = 'armdump' },
}
local client_id
local ready = false -- the server answered initialize
local waiting = {} -- buffers to attach once it has
local restarts = {}

-- The kind of the text at path: its name, then the files setting (a pattern with a slash is
-- matched against the end of the path).
local function kind_of(path)
  local name = vim.fn.fnamemodify(path, ':t')
  for kind, pattern in pairs(names) do
    if vim.fn.match(name, vim.fn.glob2regpat(pattern)) == 0 then
      return kind
    end
  end
  for pattern, kind in pairs(settings.files) do
    if pattern:find('/') then
      local regex = vim.fn.glob2regpat(pattern):gsub('^%^', '\\(^\\|/\\)')
      if vim.fn.match(vim.fn.fnamemodify(path, ':p'), regex) >= 0 then
        return kind
      end
    elseif vim.fn.match(name, vim.fn.glob2regpat(pattern)) == 0 then
      return kind
    end
  end
  return nil
end

local function our_buffers()
  local found = {}
  for _, buf in ipairs(vim.api.nvim_list_bufs()) do
    if vim.api.nvim_buf_is_loaded(buf) and vim.b[buf].gamedata_kind then
      table.insert(found, buf)
    end
  end
  return found
end

local attach

-- A server that ends is started again for every buffer it served (at most 3 times a minute).
-- Buffers are attached once it is initialized, so that each is opened with the text it has then
-- and no change is sent twice.
local function start()
  ready = false
  client_id = vim.lsp.start_client({
    name = 'gamedata-ls',
    cmd = { settings.server },
    root_dir = vim.fn.getcwd(),
    init_options = { gamedata = { files = vim.empty_dict(), utf8 = settings.utf8 } },
    on_init = function(client)
      vim.schedule(function()
        if client.id ~= client_id then
          return
        end
        ready = true
        for buf in pairs(waiting) do
          if vim.api.nvim_buf_is_loaded(buf) then
            vim.lsp.buf_attach_client(buf, client.id)
          end
        end
        waiting = {}
      end)
    end,
    on_exit = function(code, signal)
      if code == 0 and signal == 0 then
        return
      end
      vim.schedule(function()
        local now = os.time()
        restarts = vim.tbl_filter(function(t)
          return now - t < 60
        end, restarts)
        if #restarts >= 3 then
          vim.notify('gamedata-ls ended ' .. #restarts .. ' times within a minute; not started again',
            vim.log.levels.WARN)
          return
        end
        table.insert(restarts, now)
        client_id = nil
        ready = false
        for _, buf in ipairs(our_buffers()) do
          attach(buf)
        end
      end)
    end,
  })
  return client_id
end

local function show_role(buf)
  local client = client_id and vim.lsp.get_client_by_id(client_id)
  if not client or vim.api.nvim_get_current_buf() ~= buf then
    return
  end
  local line = vim.api.nvim_win_get_cursor(0)[1] - 1
  client.request('textDocument/inlayHint', {
    textDocument = vim.lsp.util.make_text_document_params(buf),
    range = { start = { line = line, character = 0 }, ['end'] = { line = line, character = 0 } },
  }, function(_, hints)
    if not vim.api.nvim_buf_is_valid(buf) then
      return
    end
    vim.api.nvim_buf_clear_namespace(buf, roles, 0, -1)
    local hint = hints and hints[1]
    if hint and hint.position.line == line then
      vim.api.nvim_buf_set_extmark(buf, roles, line, 0,
        { virt_text = { { hint.label, 'Comment' } }, virt_text_pos = 'eol' })
    end
  end, buf)
end

attach = function(buf)
  if not client_id or not vim.lsp.get_client_by_id(client_id) then
    start()
  end
  if not client_id then
    return
  end
  if ready then
    vim.lsp.buf_attach_client(buf, client_id)
  else
    waiting[buf] = true
  end
  if vim.lsp.inlay_hint and vim.lsp.inlay_hint.enable then
    pcall(vim.lsp.inlay_hint.enable, true, { bufnr = buf })
  end
end

-- The kind of text as the language id, so that the server knows it under any name.
local function take(buf, kind)
  vim.b[buf].gamedata_kind = kind
  vim.bo[buf].filetype = 'gamedata-' .. kind
  vim.bo[buf].fixendofline = false
  if not vim.b[buf].gamedata_taken then
    vim.b[buf].gamedata_taken = true
    vim.keymap.set('n', '<LocalLeader>k', vim.lsp.buf.hover,
      { buffer = buf, desc = 'gamedata: role' })
    vim.keymap.set('n', '<LocalLeader>a', vim.lsp.buf.code_action,
      { buffer = buf, desc = 'gamedata: fixes' })
    vim.api.nvim_create_autocmd({ 'CursorMoved', 'CursorHold', 'InsertLeave' }, {
      group = group,
      buffer = buf,
      callback = function()
        show_role(buf)
      end,
    })
  end
  attach(buf)
end

-- Code page 437 (or UTF-8) and the text's own line ends while the text is read.
local saved = {}
vim.api.nvim_create_autocmd('BufReadPre', {
  group = group,
  callback = function(args)
    if not kind_of(args.file) then
      return
    end
    saved = { fencs = vim.o.fileencodings, ffs = vim.o.fileformats }
    vim.o.fileencodings = settings.utf8 and 'utf-8' or 'cp437'
    vim.o.fileformats = 'dos,unix,mac'
  end,
})
vim.api.nvim_create_autocmd({ 'BufReadPost', 'BufNewFile' }, {
  group = group,
  callback = function(args)
    local kind = kind_of(args.file)
    if saved.fencs then
      vim.o.fileencodings = saved.fencs
      vim.o.fileformats = saved.ffs
      saved = {}
    end
    if not kind then
      return
    end
    if args.event == 'BufNewFile' then
      vim.bo[args.buf].fileencoding = settings.utf8 and 'utf-8' or 'cp437'
      vim.bo[args.buf].fileformat = 'dos'
    end
    take(args.buf, kind)
  end,
})

-- The text of a buffer as the client sends it whole.
local function full_text(buf)
  local ending = ({ dos = '\r\n', unix = '\n', mac = '\r' })[vim.bo[buf].fileformat]
  local text = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, true), ending)
  return vim.bo[buf].eol and text .. ending or text
end

-- A buffer renamed (:file, :saveas) is closed under its old name and opened under its new one
-- (the client itself goes on with changes under the new name; attached again, it would send
-- each change twice).
vim.api.nvim_create_autocmd('BufFilePre', {
  group = group,
  callback = function(args)
    vim.b[args.buf].gamedata_old_uri = vim.uri_from_bufnr(args.buf)
  end,
})
vim.api.nvim_create_autocmd('BufFilePost', {
  group = group,
  callback = function(args)
    local buf = args.buf
    local kind = vim.b[buf].gamedata_kind or kind_of(vim.api.nvim_buf_get_name(buf))
    local client = client_id and vim.lsp.get_client_by_id(client_id)
    if not kind then
      return
    end
    if client and ready and vim.lsp.buf_is_attached(buf, client_id) then
      client.notify('textDocument/didClose', { textDocument = { uri = vim.b[buf].gamedata_old_uri } })
      vim.b[buf].gamedata_kind = kind
      vim.bo[buf].filetype = 'gamedata-' .. kind
      client.notify('textDocument/didOpen', {
        textDocument = {
          uri = vim.uri_from_bufnr(buf),
          languageId = 'gamedata-' .. kind,
          version = vim.lsp.util.buf_versions[buf] or 0,
          text = full_text(buf),
        },
      })
    else
      take(buf, kind)
    end
  end,
})

local function scratch(title, lines)
  vim.cmd('new')
  local buf = vim.api.nvim_get_current_buf()
  vim.bo[buf].buftype = 'nofile'
  vim.bo[buf].bufhidden = 'wipe'
  vim.api.nvim_buf_set_name(buf, title)
  vim.api.nvim_buf_set_lines(buf, 0, -1, false, lines)
  return buf
end

local function run(directory, command)
  -- A dump's lines end with CR LF; the tools' texts are in code page 437 unless utf8 is set.
  local output = vim.tbl_map(function(line)
    line = line:gsub('\r$', '')
    return settings.utf8 and line or vim.fn.iconv(line, 'cp437', 'utf-8')
  end, vim.fn.systemlist('cd ' .. vim.fn.shellescape(directory) .. ' && ' ..
    table.concat(vim.tbl_map(vim.fn.shellescape, command), ' ') .. ' 2>&1'))
  table.insert(output, '[exit status ' .. vim.v.shell_error .. ']')
  return output
end

-- The tool on the saved text: the real run for npc.txt, wep.txt or arm.txt, a check for a text
-- of another name; its table and messages in a new window.
vim.api.nvim_create_user_command('GamedataCompile', function()
  local buf = vim.api.nvim_get_current_buf()
  local kind = vim.b[buf].gamedata_kind
  if not kind then
    vim.notify('not a text of the game data tools', vim.log.levels.ERROR)
    return
  end
  if vim.bo[buf].modified then
    vim.cmd('write')
  end
  local path = vim.api.nvim_buf_get_name(buf)
  local command = { tools[kind].make }
  if kind ~= 'npc' and settings.shop_data then
    vim.list_extend(command, { '--data', settings.shop_data })
  end
  if settings.utf8 then
    table.insert(command, '--utf8')
  end
  if not vim.fn.fnamemodify(path, ':t'):lower():match('^' .. kind .. '%.txt$') then
    vim.list_extend(command, { '--check', vim.fn.fnamemodify(path, ':t') })
  end
  scratch(table.concat(command, ' '), run(vim.fn.fnamemodify(path, ':h'), command))
end, {})

-- The text of a data file, rebuilt by the dump: FILE, or the one beside the current text.
vim.api.nvim_create_user_command('GamedataDump', function(options)
  local buf = vim.api.nvim_get_current_buf()
  local kind = vim.b[buf].gamedata_kind or 'npc'
  local command = { tools[kind].dump }
  local file = options.args ~= '' and options.args or tools[kind].data or settings.shop_data
  if file then
    if kind == 'npc' then
      table.insert(command, file)
    else
      vim.list_extend(command, { '--data', file })
    end
  end
  if settings.utf8 then
    table.insert(command, '--utf8')
  end
  local directory = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buf), ':h')
  local dump = scratch(table.concat(command, ' '), run(directory ~= '' and directory or '.', command))
  vim.bo[dump].filetype = 'gamedata-' .. kind
  vim.bo[dump].fileformat = 'dos'
  vim.bo[dump].fileencoding = settings.utf8 and 'utf-8' or 'cp437'
end, { nargs = '?', complete = 'file' })
