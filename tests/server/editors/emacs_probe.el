;;; emacs_probe.el --- run in batch Emacs by emacs_test.py  -*- lexical-binding: t -*-
;; Opens each file named after the output file through eglot, as the README's init.el lines set
;; it up, waits for Flymake's diagnostics and writes them, then, in the first file, the lines of
;; xref's definitions and references of the name at each position the test names.
;;   emacs -q --batch -l init.el -l emacs_probe.el OUT FILE... -- LINE:COLUMN...
(require 'eglot)
(require 'flymake)
(require 'xref)

;; The test's folder is no version-controlled project: take the file's folder as its project.
(setq project-find-functions (list (lambda (dir) (cons 'transient dir))))

(defvar probe-args (cdr (member "-l" (cdr (member "-l" command-line-args)))))
(setq probe-args (cdr probe-args))  ; past emacs_probe.el itself
(defvar probe-out (pop probe-args))
(defvar probe-files (seq-take-while (lambda (a) (not (equal a "--"))) probe-args))
(defvar probe-positions (cdr (member "--" probe-args)))
(setq command-line-args-left nil)
(defvar probe-lines nil)

;; The files whose diagnostics the server has published, so that a file without findings is
;; known to have none rather than waited for.
(defvar probe-published nil)
(advice-add 'eglot-handle-notification :after
            (lambda (_server method &rest params)
              (when (eq method 'textDocument/publishDiagnostics)
                (push (file-name-nondirectory (eglot--uri-to-path (plist-get params :uri)))
                      probe-published))))

(defun probe-say (&rest parts)
  (push (mapconcat (lambda (p) (format "%s" p)) parts " ") probe-lines))

(defun probe-wait (predicate seconds)
  (let ((deadline (+ (float-time) seconds)))
    (while (and (< (float-time) deadline) (not (funcall predicate)))
      (accept-process-output nil 0.05))))

(dolist (file probe-files)
  (find-file file)
  (unless (eglot-current-server) (call-interactively #'eglot))
  (probe-wait (lambda () (member (file-name-nondirectory file) probe-published)) 10)
  ;; Flymake starts on its own only once a command has run, which batch Emacs never does.
  (flymake-start)
  (probe-wait (lambda () nil) 0.3)
  (dolist (d (sort (flymake-diagnostics)
                   (lambda (a b) (< (flymake-diagnostic-beg a) (flymake-diagnostic-beg b)))))
    (probe-say "diagnostic" (file-name-nondirectory file)
               (line-number-at-pos (flymake-diagnostic-beg d))
               (flymake-diagnostic-text d))))

(find-file (car probe-files))
(dolist (position probe-positions)
  (let* ((parts (split-string position ":"))
         (line (string-to-number (car parts)))
         (column (string-to-number (cadr parts))))
    (goto-char (point-min))
    (forward-line (1- line))
    (forward-char column)
    (let ((id (xref-backend-identifier-at-point 'eglot)))
      (dolist (item (xref-backend-definitions 'eglot id))
        (probe-say "definition" position (xref-location-line (xref-item-location item))))
      (dolist (item (xref-backend-references 'eglot id))
        (probe-say "reference" position (xref-location-line (xref-item-location item)))))))

(with-temp-file probe-out
  (insert (mapconcat #'identity (nreverse probe-lines) "\n") "\n"))
(kill-emacs 0)
