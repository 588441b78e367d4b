;;; readme-test.el --- Emacs set up by the README's init.el lines  -*- lexical-binding: t; -*-

;; Run as: emacs --batch -l ert -l readme-test.el -f ert-run-tests-batch-and-exit
;; with TESSAVOR naming the program, TESSAVOR_README the README and TESSAVOR_FIXTURES
;; tests/editors/fixtures.  Ends with status 77 (skipped) when Eglot is not installed.
;; The init.el lines of the README's "Editors" section, loaded as they stand (no file of
;; editors/), then `M-x eglot' in a project file: Flymake shows what `tessavor --check' prints for
;; EDITOR.PRJ and for every bundled example.

;;; Code:

(load (expand-file-name "eglot-harness.el" (file-name-directory load-file-name)) nil t)

(defun tessavor-test-readme-block (heading)
  "The indented block that follows the line beginning with HEADING in the README."
  (with-temp-buffer
    (insert-file-contents (getenv "TESSAVOR_README"))
    (search-forward (concat "\n" heading))
    (forward-line)
    (let (lines)
      (while (and (not (eobp)) (or (looking-at "    ") (null lines)))
        (when (looking-at "    \\(.*\\)$") (push (match-string 1) lines))
        (forward-line))
      (mapconcat #'identity (nreverse lines) "\n"))))

;; The lines start the program by the name `tessavor': the one under test comes first on the
;; path.  They are loaded as a user's init.el is.
(push (file-name-directory tessavor-test-program) exec-path)
(let ((init (expand-file-name "init.el" (tessavor-test-work-folder))))
  (with-temp-file init (insert (tessavor-test-readme-block "**Emacs** with eglot")))
  (load init nil t))

;; The test's folder is no version-controlled project: M-x eglot takes the file's folder for one.
(setq project-find-functions (list (lambda (dir) (cons 'transient dir))))

;; The examples without their tessavor.decl, so that the names it declares for them are findings
;; to compare too.
(defvar tessavor-test-examples
  (directory-files (getenv "TESSAVOR_EXAMPLES") t "\\.PRJ\\'"))

(defvar tessavor-test-folder
  (apply #'tessavor-test-work-folder (tessavor-test-fixture "EDITOR.PRJ")
         (tessavor-test-fixture "OTHER.PRJ") tessavor-test-examples))

(ert-deftest tessavor-readme-lines-show-the-findings-of-check ()
  (should (>= (length tessavor-test-examples) 5))
  (dolist (name (cons "EDITOR.PRJ" (mapcar #'file-name-nondirectory tessavor-test-examples)))
    (find-file (expand-file-name name tessavor-test-folder))
    (should (equal (list name major-mode) (list name 'tessavor-mode)))
    ;; M-x eglot once: the files opened after it are managed by the same server.
    (unless (eglot-current-server) (call-interactively #'eglot))
    (tessavor-test-wait (lambda () (bound-and-true-p eglot--managed-mode)) name)
    ;; Flymake starts on a buffer when it is first displayed, which batch Emacs never does.
    (run-hooks 'window-configuration-change-hook)
    (tessavor-test-agrees-with-check)))

;;; readme-test.el ends here
