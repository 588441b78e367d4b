" Vim's syntax groups at chosen places of tests/editors/fixtures/HIGHLIGHT.PRJ, and the file type
" chosen for project files and refused for other files of the extension. Run as
"   vim -es -N -u NONE -i NONE --cmd 'set rtp^=EDITORS/vim' -c 'filetype on' -c 'syntax on'
"       -S syntax_test.vim FIXTURES
" Ends with status 0 when every check holds, 1 with each failure on standard output.
let s:failures = []

function! s:Check(actual, expected, what) abort
  if a:actual !=# a:expected
    call add(s:failures, printf('FAIL: %s: expected %s, got %s', a:what, string(a:expected),
          \ string(a:actual)))
  endif
endfunction

" The syntax group at the first byte of the nth `text` on `line`.
function! s:GroupAt(line, text, nth) abort
  let column = -1
  for _ in range(a:nth)
    let column = stridx(getline(a:line), a:text, column + 1)
    if column < 0
      return 'no ' . a:text . ' on the line'
    endif
  endfor
  return synIDattr(synID(a:line, column + 1, 1), 'name')
endfunction

let s:fixtures = argv(0)
execute 'edit ' . fnameescape(s:fixtures . '/HIGHLIGHT.PRJ')
call s:Check(&filetype, 'tessavor', 'the file type of HIGHLIGHT.PRJ')
call s:Check(&commentstring, "' %s", 'the comment string')
for [s:line, s:text, s:nth, s:group] in [
      \ [1, "'", 1, 'tessavorRemark'],
      \ [1, 'HIGHLIGHT', 1, 'tessavorRemark'],
      \ [2, 'label', 1, 'tessavorDeclaration'],
      \ [2, 'Start', 1, 'tessavorLabel'],
      \ [3, '$NAME', 1, 'tessavorVariable'],
      \ [3, '%1', 1, 'tessavorParameter'],
      \ [4, 'JUMP', 1, 'tessavorStatement'],
      \ [4, 'FINISH', 1, 'tessavorLabel'],
      \ [5, 'CALL', 2, 'tessavorStatement'],
      \ [5, 'AGAIN', 1, 'tessavorProcedure'],
      \ [6, 'MESSAGE', 1, 'tessavorHost'],
      \ [6, 'CALL', 1, 'tessavorHostText'],
      \ [7, 'EXECUTE', 1, 'tessavorStatement'],
      \ [7, 'OTHER.PRJ', 1, 'tessavorFile'],
      \ [8, 'NEXT.PRJ', 1, 'tessavorFile'],
      \ [9, 'COMMAND', 1, 'tessavorCommand'],
      \ [9, 'COPY', 1, 'tessavorCommandText'],
      \ [9, '%1', 1, 'tessavorParameter'],
      \ [10, 'PROCEDURE', 1, 'tessavorDeclaration'],
      \ [10, 'GREET', 1, 'tessavorProcedure'],
      \ [11, 'RETURN', 1, ''],
      \ [11, "'", 1, ''],
      \ [11, '$COUNT', 1, 'tessavorVariable'],
      \ [12, 'a remark', 1, 'tessavorRemark'],
      \ [13, '%2', 1, 'tessavorParameter'],
      \ [13, '$NAME', 1, 'tessavorHostText'],
      \ [14, 'COMMENT', 1, ''],
      \ [14, '$LATER', 1, 'tessavorVariable'],
      \ [15, 'COMMENT', 1, 'tessavorRemark'],
      \ ]
  call s:Check(s:GroupAt(s:line, s:text, s:nth), s:group,
        \ printf('the group of %s (%d) on line %d', s:text, s:nth, s:line))
endfor

" The extension in any letter case; not a map projection or an XML project that shares it.
for [s:name, s:first_line, s:is_project] in [
      \ ['lower.prj', 'LABEL TOP', 1],
      \ ['Mixed.Prj', "' a remark", 1],
      \ ['WORLD.PRJ', 'GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984"]]', 0],
      \ ['map.prj', 'PROJCS["NAD_1983_UTM_Zone_10N",GEOGCS["GCS_North_American_1983"]]', 0],
      \ ['tool.prj', '<?xml version="1.0" encoding="UTF-8"?>', 0],
      \ ]
  let s:path = tempname() . '-' . s:name
  call writefile([s:first_line], s:path)
  execute 'edit ' . fnameescape(s:path)
  call s:Check(&filetype ==# 'tessavor', s:is_project,
        \ 'a project file: ' . s:name . ' beginning ' . s:first_line)
  bwipeout
  call delete(s:path)
endfor

if empty(s:failures)
  call writefile(['passed'], '/dev/stdout')
  qall!
endif
call writefile(s:failures + [len(s:failures) . ' checks failed'], '/dev/stdout')
cquit
