" Tessavor project files: a remark is a line that begins with an apostrophe.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring='\ %s comments=:'
let b:undo_ftplugin = 'setlocal commentstring< comments<'
