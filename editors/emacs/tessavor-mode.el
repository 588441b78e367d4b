;;; tessavor-mode.el --- Major mode for Tessavor project files  -*- lexical-binding: t; -*-

;; Copyright (c) 2026 The Tessavor developers.
;; SPDX-License-Identifier: MIT
;; Version: 1.10
;; Keywords: languages
;; Package-Requires: ((emacs "26.1"))

;;; Commentary:

;; Project files are the scripts that Tessavor cross-references: labels and jumps, procedures and
;; calls, EXECUTE and TRANSFER of other project files, COMMAND lines, $ variables and %
;; parameters.  This mode highlights them about as the program reads them: a line that begins
;; with an apostrophe is a remark, LABEL and PROCEDURE count at the start of a line, and behind
;; one of the host's statements (MENU, ASK, MESSAGE, INPUT, WAIT, BEEP, COMMAND) the rest of the
;; line is that statement's text.  `tessavor --lsp' gives the exact picture through Eglot:
;;
;;   (add-hook 'tessavor-mode-hook #'eglot-ensure)

;;; Code:

(defgroup tessavor nil
  "Tessavor project files."
  :group 'languages
  :prefix "tessavor-")

(defcustom tessavor-program "tessavor"
  "The Tessavor program that Eglot starts as the language server."
  :type 'string)

(defconst tessavor--host-statements
  '("MENU" "ASK" "MESSAGE" "INPUT" "WAIT" "BEEP" "COMMAND")
  "The host's statements: a keyword behind one of them is text of that statement.")

;; A keyword, a variable or a parameter is found by a matcher that passes over remarks; all but
;; a parameter, also over what stands behind a host statement on its line.
(defconst tessavor--host-regexp
  (concat (regexp-opt tessavor--host-statements 'symbols) "[ \t]")
  "A host statement with the blank that makes it one.")

(defun tessavor--guarded-p (position)
  "Non-nil when a host statement stands before POSITION on its line."
  (save-excursion
    (save-match-data
      (goto-char position)
      (let ((end (point)))
        (beginning-of-line)
        (re-search-forward tessavor--host-regexp end t)))))

(defun tessavor--matcher (regexp &optional behind-host)
  "A font-lock matcher of REGEXP outside remarks.
Unless BEHIND-HOST, also outside the text of a host statement."
  (lambda (limit)
    (let (found)
      (while (and (not found) (re-search-forward regexp limit t))
        (setq found (not (or (save-excursion
                               (save-match-data (nth 4 (syntax-ppss (match-beginning 0)))))
                             (and (not behind-host)
                                  (tessavor--guarded-p (match-beginning 0)))))))
      found)))

(defconst tessavor-font-lock-keywords
  (let ((name "\\([^ \t\n]+\\)"))
    `(;; A line of COMMENT alone records nothing: a remark as the last line of a file without a
      ;; final line feed, an ordinary line without a keyword elsewhere.
      ("^[ \t]*\\(COMMENT\\)[ \t]*$" 1 font-lock-comment-face)
      ;; Declarations at the start of a line.
      (,(concat "^[ \t]*\\(LABEL\\)[ \t]+" name)
       (1 font-lock-keyword-face) (2 font-lock-constant-face))
      (,(concat "^[ \t]*\\(PROCEDURE\\)[ \t]+" name)
       (1 font-lock-keyword-face) (2 font-lock-function-name-face))
      ;; A COMMAND line is the command, passed on as written.
      (,(tessavor--matcher "\\_<\\(COMMAND\\)\\_>\\(.*\\)")
       (1 font-lock-keyword-face) (2 font-lock-string-face))
      (,(tessavor--matcher (regexp-opt tessavor--host-statements 'symbols))
       . font-lock-builtin-face)
      ;; The keywords that count anywhere on a line, with the name behind them.
      (,(tessavor--matcher (concat "\\_<\\(JUMP\\)[ \t]+" name))
       (1 font-lock-keyword-face) (2 font-lock-constant-face))
      (,(tessavor--matcher (concat "\\_<\\(CALL\\)[ \t]+" name))
       (1 font-lock-keyword-face) (2 font-lock-function-name-face))
      (,(tessavor--matcher (concat "\\_<\\(EXECUTE\\|TRANSFER\\)[ \t]+" name))
       (1 font-lock-keyword-face) (2 font-lock-string-face))
      (,(tessavor--matcher "\\$[A-Za-z0-9_%$]+") . font-lock-variable-name-face)
      ;; A parameter counts behind a host statement too, and within a command.
      (,(tessavor--matcher "%." t) 0 font-lock-preprocessor-face prepend)))
  "What `tessavor-mode' highlights; keywords in any letter case.")

(defvar tessavor-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; An apostrophe starts a remark only at the start of a line: see
    ;; `tessavor--syntax-propertize'.  Quotes mean nothing to the program.
    (modify-syntax-entry ?' "." table)
    (modify-syntax-entry ?\" "." table)
    (modify-syntax-entry ?\n ">" table)
    (dolist (char '(?$ ?% ?_ ?. ?- ?:))
      (modify-syntax-entry char "_" table))
    table)
  "Syntax table of `tessavor-mode'.")

(defconst tessavor--syntax-propertize
  (syntax-propertize-rules ("^[ \t]*\\('\\)" (1 "<")))
  "Makes an apostrophe at the start of a line the start of a remark.")

(defun tessavor--comment-whole-line ()
  "Comment out the current line, since a remark is a whole line."
  (save-excursion
    (back-to-indentation)
    (insert comment-start)))

;;;###autoload
(define-derived-mode tessavor-mode prog-mode "Tessavor"
  "Major mode for Tessavor project files."
  (setq-local font-lock-defaults '(tessavor-font-lock-keywords nil t))
  (setq-local syntax-propertize-function tessavor--syntax-propertize)
  (setq-local comment-start "' ")
  (setq-local comment-end "")
  (setq-local comment-start-skip "^[ \t]*'+[ \t]*")
  (setq-local comment-insert-comment-function #'tessavor--comment-whole-line))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.[pP][rR][jJ]\\'" . tessavor-mode))

;;;###autoload
(with-eval-after-load 'eglot
  (defvar eglot-server-programs)
  (add-to-list 'eglot-server-programs
               `(tessavor-mode . ,(lambda (&optional _interactive)
                                    (list tessavor-program "--lsp")))))

(provide 'tessavor-mode)

;;; tessavor-mode.el ends here
