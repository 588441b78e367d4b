" Vim with ALE (Debian: vim-ale) on tessavor --lsp, set up by the ALE lines of
" editors/vim/README.md, read from there: ALE's diagnostics of EDITOR.PRJ are those --check
" prints, each at its line and column, and ALEGoToDefinition and ALEFindReferences land on the
" right places. Run as
"   vim -es -N -u NONE -i NONE --cmd 'set rtp^=ALE,EDITORS/vim' -c 'filetype plugin on'
"       -c 'runtime plugin/ale.vim' -S ale_test.vim
" with TESSAVOR naming the program and TESSAVOR_EDITORS and TESSAVOR_FIXTURES their folders.
" Ends with status 0 when every check holds, 1 with each failure on standard output.
let s:failures = []

function! s:Check(actual, expected, what) abort
  if a:actual !=# a:expected
    call add(s:failures, printf('FAIL: %s: expected %s, got %s', a:what, string(a:expected),
          \ string(a:actual)))
  endif
endfunction

" Waits up to 10 seconds, with ALE's jobs and timers served, until `condition` holds.
function! s:Wait(condition) abort
  for _ in range(200)
    if eval(a:condition)
      return 1
    endif
    sleep 50m
  endfor
  return eval(a:condition)
endfunction

" The Vim script of the fenced block that follows the line beginning with **ALE**.
function! s:ReadmeBlock() abort
  let lines = readfile($TESSAVOR_EDITORS . '/vim/README.md')
  let start = match(lines, '^\*\*ALE\*\*')
  let open = match(lines, '^```vim', start)
  let close = match(lines, '^```$', open + 1)
  return lines[open + 1 : close - 1]
endfunction

function! s:Run() abort
  " The README names the program `tessavor`: the one under test comes first on the PATH.
  let $PATH = fnamemodify($TESSAVOR, ':h') . ':' . $PATH
  let setup = tempname() . '.vim'
  call writefile(s:ReadmeBlock(), setup)
  execute 'source ' . fnameescape(setup)

  let folder = tempname()
  call mkdir(folder)
  for name in ['EDITOR.PRJ', 'OTHER.PRJ']
    call writefile(readfile($TESSAVOR_FIXTURES . '/' . name, 'b'), folder . '/' . name, 'b')
  endfor
  execute 'edit ' . fnameescape(folder . '/EDITOR.PRJ')
  call s:Check(&filetype, 'tessavor', 'the file type of EDITOR.PRJ')
  if !s:Wait('!empty(getloclist(0))')
    call add(s:failures, 'FAIL: no diagnostics from ALE within 10 seconds')
    return
  endif

  " ALE puts the code before the text and shows a note as a warning.
  let shown = map(getloclist(0), {_, d -> printf('%d:%d: %s', d.lnum, d.col, d.text)})
  call s:Check(shown, [
        \ '2:7: TSV301: LABEL START: no JUMP goes to START',
        \ '6:6: TSV102: JUMP NOWHERE: no LABEL declares NOWHERE',
        \ '13:7: TSV104: LABEL START: START is already declared on line 2',
        \ '14:1: TSV101: CALL with no name behind it records nothing',
        \ ], 'the diagnostics (line:column: code: text)')
  let checked = systemlist('cd ' . shellescape(folder) . ' && ' . shellescape($TESSAVOR)
        \ . ' --check EDITOR.PRJ')
  call map(checked, {_, line -> substitute(line,
        \ '^EDITOR.PRJ:\(\d\+:\d\+\): [a-z]\+: \(.*\) \[\(TSV\d\+\)\]$', '\1: \3: \2', '')})
  " The server puts a keyword with no name (TSV101) on the keyword itself; --check points just
  " past it, where the name would stand. Every other column is the same.
  let PastKeyword = {_, d -> substitute(d, '^\(\d\+\):\(\d\+\): TSV101: \(\S\+\)',
        \ {m -> m[1] . ':' . (m[2] + strlen(m[3])) . ': TSV101: ' . m[3]}, '')}
  call s:Check(map(copy(shown), PastKeyword), checked, 'the diagnostics against --check')

  " Line 4 holds an "ë" before FINISH: ALE's positions in UTF-16 both ways.
  for [line, name, to] in [[4, 'FINISH', [12, 7]], [5, 'GREET', [8, 11]]]
    call cursor(line, stridx(getline(line), name) + 2)
    ALEGoToDefinition
    call s:Wait('line(".") != ' . line)
    call s:Check([line('.'), col('.')], to, 'the definition of ' . name)
  endfor
  " ALE asks for the references less the declaration. It takes the columns of their answer for
  " bytes, so on line 4 it stands one byte short, before the "ë"'s second byte: only the line of
  " that one is checked.
  for [line, name, expected] in [[8, 'GREET', [[5, 6]]], [12, 'FINISH', [[4]]]]
    call setqflist([])
    call cursor(line, stridx(getline(line), name) + 2)
    ALEFindReferences -quickfix
    call s:Wait('!empty(getqflist())')
    call s:Check(map(getqflist(), {_, r -> len(expected[0]) == 1 ? [r.lnum] : [r.lnum, r.col]}),
          \ expected, 'the references of ' . name)
  endfor
endfunction

try
  call s:Run()
catch
  call add(s:failures, 'FAIL: ' . v:exception . ' at ' . v:throwpoint)
endtry
if empty(s:failures)
  call writefile(['passed'], '/dev/stdout')
  qall!
endif
call writefile(s:failures + [len(s:failures) . ' checks failed'], '/dev/stdout')
cquit
