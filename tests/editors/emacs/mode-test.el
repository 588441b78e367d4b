;;; mode-test.el --- Tests of editors/emacs/tessavor-mode.el  -*- lexical-binding: t; -*-

;; Run as: emacs --batch -l ert -l mode-test.el -f ert-run-tests-batch-and-exit
;; with TESSAVOR_EDITORS naming editors/ and TESSAVOR_FIXTURES tests/editors/fixtures.
;; The mode is byte-compiled first, with every warning an error, and the compiled file is the
;; one tested.

;;; Code:

(require 'ert)
(require 'bytecomp)

(defvar tessavor-test-source
  (expand-file-name "emacs/tessavor-mode.el" (getenv "TESSAVOR_EDITORS")))
(defvar tessavor-test-fixtures (getenv "TESSAVOR_FIXTURES"))
(defvar tessavor-test-folder (make-temp-file "tessavor-mode-test" t))
(add-hook 'kill-emacs-hook (lambda () (delete-directory tessavor-test-folder t)))

(defun tessavor-test-compile ()
  "Byte-compile a copy of the mode and load it; the compile log when it warns, else nil.
When it does not compile, the source is loaded, so that the other tests still tell."
  (let ((copy (expand-file-name "tessavor-mode.el" tessavor-test-folder))
        (byte-compile-error-on-warn t))
    (copy-file tessavor-test-source copy t)
    (if (byte-compile-file copy)
        (progn (load (concat copy "c") nil t) nil)
      (load copy nil t)
      (with-current-buffer (get-buffer-create byte-compile-log-buffer) (buffer-string)))))

(defvar tessavor-test-compile-log (tessavor-test-compile))

(ert-deftest tessavor-mode-compiles-without-warnings ()
  (should (equal tessavor-test-compile-log nil))
  (should (string-suffix-p ".elc" (symbol-file 'tessavor-mode))))

(defmacro tessavor-test-with-fixture (name &rest body)
  "Visit fixture NAME as a user would, fontified, and run BODY there."
  (declare (indent 1))
  `(let ((buffer (find-file-noselect (expand-file-name ,name tessavor-test-fixtures))))
     (unwind-protect
         (with-current-buffer buffer
           (font-lock-ensure)
           ,@body)
       (kill-buffer buffer))))

(defun tessavor-test-goto (line text &optional nth)
  "Move to the NTH (default 1) TEXT on LINE; nil when it is not there."
  (goto-char (point-min))
  (forward-line (1- line))
  (let ((case-fold-search nil) (end (line-end-position)) (found t))
    (dotimes (_ (or nth 1))
      (setq found (and found (search-forward text end t))))
    (when found (goto-char (match-beginning 0)))))

(defun tessavor-test-face-at (line text &optional nth)
  "The faces of the first character of the NTH TEXT on LINE, as a list."
  (if (not (tessavor-test-goto line text nth))
      (list 'missing text)
    (let ((face (get-text-property (point) 'face)))
      (if (and face (listp face)) face (list face)))))

(ert-deftest tessavor-mode-highlights-what-the-program-reads ()
  (tessavor-test-with-fixture "HIGHLIGHT.PRJ"
    (should (eq major-mode 'tessavor-mode))
    (dolist (case '((1 "' HIGHLIGHT" 1 (font-lock-comment-delimiter-face))
                    (1 "HIGHLIGHT" 1 (font-lock-comment-face))
                    (2 "label" 1 (font-lock-keyword-face))
                    (2 "Start" 1 (font-lock-constant-face))
                    (3 "$NAME" 1 (font-lock-variable-name-face))
                    (3 "%1" 1 (font-lock-preprocessor-face))
                    (4 "JUMP" 1 (font-lock-keyword-face))
                    (4 "FINISH" 1 (font-lock-constant-face))
                    (5 "CALL" 2 (font-lock-keyword-face))
                    (5 "AGAIN" 1 (font-lock-function-name-face))
                    (6 "MESSAGE" 1 (font-lock-builtin-face))
                    (6 "CALL" 1 (nil))          ; text of the message
                    (6 "desk" 1 (nil))
                    (7 "EXECUTE" 1 (font-lock-keyword-face))
                    (7 "OTHER.PRJ" 1 (font-lock-string-face))
                    (8 "NEXT.PRJ" 1 (font-lock-string-face))
                    (9 "COMMAND" 1 (font-lock-keyword-face))
                    (9 "COPY" 1 (font-lock-string-face))
                    (9 "%1" 1 (font-lock-preprocessor-face font-lock-string-face))
                    (10 "PROCEDURE" 1 (font-lock-keyword-face))
                    (10 "GREET" 1 (font-lock-function-name-face))
                    (11 "$COUNT" 1 (font-lock-variable-name-face))
                    (11 "' not" 1 (nil))        ; an apostrophe within a line
                    (12 "a remark" 1 (font-lock-comment-face))
                    (13 "%2" 1 (font-lock-preprocessor-face))
                    (13 "$NAME" 1 (nil))        ; behind MESSAGE: no variable
                    (14 "COMMENT" 1 (nil))
                    (14 "$LATER" 1 (font-lock-variable-name-face))
                    (15 "COMMENT" 1 (font-lock-comment-face))))
      (pcase-let ((`(,line ,text ,nth ,faces) case))
        (should (equal (list line text (tessavor-test-face-at line text nth))
                       (list line text faces)))))))

(ert-deftest tessavor-mode-knows-a-remark-by-its-first-character ()
  (tessavor-test-with-fixture "HIGHLIGHT.PRJ"
    (dolist (case '((1 "HIGHLIGHT" t) (12 "a remark" t) (11 "not a remark" nil)
                    (6 "desk" nil) (2 "Start" nil)))
      (pcase-let ((`(,line ,text ,in-remark) case))
        (tessavor-test-goto line text)
        (should (equal (list line text (and (nth 4 (syntax-ppss)) t))
                       (list line text in-remark)))))
    ;; Commenting out a line makes it a remark: the apostrophe goes to its start.
    (tessavor-test-goto 4 "JUMP")
    (let ((inhibit-read-only t))
      (comment-dwim nil)
      (should (equal (buffer-substring (line-beginning-position) (line-end-position))
                     "' IF $NAME = \"X\" JUMP FINISH"))
      (comment-region (line-beginning-position 2) (line-end-position 2))
      (should (equal (buffer-substring (line-beginning-position 2) (line-end-position 2))
                     "' CALL GREET CALL AGAIN"))
      (set-buffer-modified-p nil))))

(ert-deftest tessavor-mode-is-chosen-for-project-files ()
  (dolist (name '("MENU.PRJ" "menu.prj" "Menu.Prj"))
    (should (equal (list name (assoc-default name auto-mode-alist #'string-match))
                   (list name 'tessavor-mode)))))

(ert-deftest tessavor-mode-tells-eglot-how-to-start-the-server ()
  (if (not (require 'eglot nil t))
      (ert-skip "eglot is not installed")
    (let* ((entry (assoc 'tessavor-mode eglot-server-programs))
           (tessavor-program "/opt/tessavor/bin/tessavor"))
      (should entry)
      (should (equal (funcall (cdr entry) nil) '("/opt/tessavor/bin/tessavor" "--lsp"))))))

;;; mode-test.el ends here
