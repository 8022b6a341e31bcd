-- unitpack for Neovim: loaded by Neovim from the plugin's runtime folder, as a
-- plugin manager installs it. Everything is in lua/unitpack/; configure it with
-- require('unitpack').setup({ cmd = …, settings = … }) or the globals it names.
if vim.g.loaded_unitpack then return end
vim.g.loaded_unitpack = true
require('unitpack').setup()
