" Tessavor project files: *.prj in any letter case, unless the first line shows one of the
" other formats that use the extension (a map projection in well-known text, an XML project).
function! s:TessavorDetect() abort
  if getline(1) =~# '^\s*\%(PROJCS\|GEOGCS\|GEOCCS\|PROJCRS\|GEOGCRS\|COMPD_CS\)\[\|^\s*<?xml'
    return
  endif
  setfiletype tessavor
endfunction

autocmd BufNewFile,BufRead *.[pP][rR][jJ] call s:TessavorDetect()
