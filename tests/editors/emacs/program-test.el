;;; program-test.el --- Emacs with Eglot across the files of a program  -*- lexical-binding: t; -*-

;; Run as: emacs --batch -l ert -l program-test.el -f ert-run-tests-batch-and-exit
;; with TESSAVOR naming the program, TESSAVOR_EDITORS editors/ and TESSAVOR_EXAMPLES examples/.
;; Ends with status 77 (skipped) when Eglot is not installed.  The example program of
;; examples/program (its tessavor.decl says its files are one program) is copied to a folder of
;; its own; for every procedure, xref's references, asked at its PROCEDURE line, are the lines
;; that `tessavor --refs NAME --project' prints for the program's files.

;;; Code:

(load (expand-file-name "eglot-harness.el" (file-name-directory load-file-name)) nil t)
(add-to-list 'load-path (expand-file-name "emacs" (getenv "TESSAVOR_EDITORS")))
(require 'tessavor-mode)
(setq tessavor-program tessavor-test-program)

;; The test's folder is no version-controlled project: Eglot takes the file's folder for one.
(setq project-find-functions (list (lambda (dir) (cons 'transient dir))))

(defvar tessavor-test-program-folder
  (let ((source (expand-file-name "program" (getenv "TESSAVOR_EXAMPLES"))))
    (apply #'tessavor-test-work-folder
           (directory-files source t "\\(\\.PRJ\\|\\.decl\\)\\'"))))

(defvar tessavor-test-program-files
  (directory-files tessavor-test-program-folder nil "\\.PRJ\\'"))

(defun tessavor-test-refs (name)
  "What `tessavor --refs NAME --project' prints for the program's files, as (FILE LINE COLUMN
KIND) lists."
  (let ((default-directory (file-name-as-directory tessavor-test-program-folder)))
    (mapcar (lambda (line)
              (should (string-match "\\`\\(.*\\):\\([0-9]+\\):\\([0-9]+\\): \\([a-z]+\\)\\'" line))
              (list (match-string 1 line) (string-to-number (match-string 2 line))
                    (string-to-number (match-string 3 line)) (match-string 4 line)))
            (apply #'process-lines-ignore-status tessavor-test-program "--refs" name "--project"
                   tessavor-test-program-files))))

(defun tessavor-test-procedures ()
  "The program's procedures: the names of its PROCEDURE lines, as --tags would list them."
  (let (names)
    (dolist (file tessavor-test-program-files)
      (with-temp-buffer
        (insert-file-contents (expand-file-name file tessavor-test-program-folder))
        (while (re-search-forward "^[ \t]*PROCEDURE[ \t]+\\([^ \t\n]+\\)" nil t)
          (push (upcase (match-string 1)) names))))
    (delete-dups (sort names #'string<))))

(defun tessavor-test-visit (file)
  "FILE of the program visited, with Eglot managing it."
  (let ((buffer (find-file-noselect (expand-file-name file tessavor-test-program-folder))))
    (switch-to-buffer buffer)
    (unless (bound-and-true-p eglot--managed-mode)
      (should (eq major-mode 'tessavor-mode))
      (let ((eglot-sync-connect t))
        (eglot-ensure)
        (run-hooks 'post-command-hook))  ; where eglot-ensure connects
      (tessavor-test-wait (lambda () (bound-and-true-p eglot--managed-mode)) file))
    buffer))

(defun tessavor-test-found (items)
  "The places of xref ITEMS as (FILE LINE COLUMN) lists, the column in bytes from 1, sorted."
  (sort (mapcar (lambda (item)
                  (let ((marker (xref-location-marker (xref-item-location item))))
                    (with-current-buffer (marker-buffer marker)
                      (list (file-name-nondirectory (buffer-file-name))
                            (line-number-at-pos marker)
                            (tessavor-test-byte-column marker)))))
                items)
        (lambda (a b) (string< (format "%S" a) (format "%S" b)))))

(ert-deftest tessavor-eglot-finds-a-procedures-calls-in-every-file ()
  (let ((procedures (tessavor-test-procedures))
        (across 0))  ; the procedures called from a file other than their own
    (should (>= (length procedures) 3))
    (dolist (name procedures)
      (let* ((expected (tessavor-test-refs name))
             (declaration (car expected)))
        (should (equal (list name (nth 3 declaration)) (list name "procedure")))
        (with-current-buffer (tessavor-test-visit (nth 0 declaration))
          (goto-char (point-min))
          (forward-line (1- (nth 1 declaration)))
          (forward-char (1- (nth 2 declaration)))
          (let ((found (tessavor-test-found
                        (xref-backend-references 'eglot
                                                 (xref-backend-identifier-at-point 'eglot)))))
            ;; Every place --refs lists, in whatever file of the program, and no other.
            (should (equal (list name found)
                           (list name (sort (mapcar (lambda (ref) (butlast ref)) expected)
                                            (lambda (a b)
                                              (string< (format "%S" a) (format "%S" b)))))))
            (when (> (length (delete-dups (mapcar #'car found))) 1)
              (setq across (1+ across)))))))
    (should (> across 0))))

;;; program-test.el ends here
