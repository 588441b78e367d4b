" Vim syntax file
" Language:    Tessavor project files
" Maintainer:  The Tessavor developers
"
" About as the program reads a line: a remark begins with an apostrophe; LABEL and PROCEDURE
" declare at the start of a line; JUMP, CALL, EXECUTE, TRANSFER and COMMAND count anywhere;
" behind one of the host's statements the rest of the line is that statement's text, where only
" a % parameter still counts. Keywords in any letter case. `tessavor --lsp` (its semantic
" tokens) gives the exact picture.

if exists('b:current_syntax')
  finish
endif

syntax case ignore

syntax match tessavorParameter /%./
syntax match tessavorVariable /\$[A-Za-z0-9_%$]\+/

syntax match tessavorStatement /\<JUMP\ze\s/ nextgroup=tessavorLabel skipwhite
syntax match tessavorStatement /\<CALL\ze\s/ nextgroup=tessavorProcedure skipwhite
syntax match tessavorStatement /\<\%(EXECUTE\|TRANSFER\)\ze\s/ nextgroup=tessavorFile skipwhite
syntax match tessavorLabel /\S\+/ contained
syntax match tessavorProcedure /\S\+/ contained
syntax match tessavorFile /\S\+/ contained

" The host's statements and COMMAND take the rest of their line.
syntax match tessavorHost /\<\%(MENU\|ASK\|MESSAGE\|INPUT\|WAIT\|BEEP\)\ze\s/
      \ nextgroup=tessavorHostText
syntax match tessavorHostText /.*/ contained contains=tessavorParameter
syntax match tessavorCommand /\<COMMAND\>/ nextgroup=tessavorCommandText
syntax match tessavorCommandText /.*/ contained contains=tessavorParameter

syntax match tessavorDeclaration /^\s*\zsLABEL\ze\s/ nextgroup=tessavorLabel skipwhite
syntax match tessavorDeclaration /^\s*\zsPROCEDURE\ze\s/ nextgroup=tessavorProcedure skipwhite

" A line of COMMENT alone records nothing: a remark as the last line of a file without a final
" line feed, an ordinary line without a keyword elsewhere.
syntax match tessavorRemark /^\s*'.*/
syntax match tessavorRemark /^\s*COMMENT\s*$/

highlight default link tessavorRemark Comment
highlight default link tessavorDeclaration Statement
highlight default link tessavorStatement Statement
highlight default link tessavorCommand Statement
highlight default link tessavorHost Keyword
highlight default link tessavorLabel Label
highlight default link tessavorProcedure Function
highlight default link tessavorFile String
highlight default link tessavorCommandText String
highlight default link tessavorVariable Identifier
highlight default link tessavorParameter Special

let b:current_syntax = 'tessavor'
