-- Huaben's story check in Neovim (0.7 or later, its built-in client): every Main.xml opened is
-- served by `huaben --lsp`, one server for the files of each story directory.
-- Load it from your init.lua with `dofile("/path/to/huaben/editors/neovim/huaben.lua")`; set
-- vim.g.huaben_program first when huaben is not on your PATH.
local servers = {}
vim.api.nvim_create_autocmd({ "BufReadPost", "BufNewFile" }, {
  pattern = "Main.xml",
  callback = function(args)
    local story = vim.fn.fnamemodify(args.file, ":p:h")
    servers[story] = servers[story] or vim.lsp.start_client({
      name = "huaben",
      cmd = { vim.g.huaben_program or "huaben", "--lsp" },
      root_dir = story,
    })
    if servers[story] then vim.lsp.buf_attach_client(args.buf, servers[story]) end
    vim.bo[args.buf].omnifunc = "v:lua.vim.lsp.omnifunc"
  end,
})
