;;; eglot-harness.el --- What the Eglot tests share  -*- lexical-binding: t; -*-

;; Loaded by eglot-test.el and readme-test.el, with TESSAVOR naming the program and
;; TESSAVOR_FIXTURES tests/editors/fixtures.  Ends Emacs with status 77 (skipped) when Eglot is not
;; installed.  Batch Emacs is never idle and shows nothing by itself; the helpers make up for
;; both, and compare Flymake's diagnostics with what `tessavor --check' prints for the saved text.

;;; Code:

(require 'ert)
(unless (require 'eglot nil t)
  (message "skipped: eglot is not installed (Debian: elpa-eglot)")
  (kill-emacs 77))
(require 'flymake)
(require 'xref)
(require 'subr-x)  ; string-remove-prefix

(defvar tessavor-test-program (getenv "TESSAVOR") "The program under test.")

(defun tessavor-test-work-folder (&rest files)
  "A new folder, removed when Emacs ends, holding copies of FILES (paths)."
  (let ((folder (make-temp-file "tessavor-eglot-test" t)))
    (add-hook 'kill-emacs-hook (lambda () (delete-directory folder t)))
    (dolist (file files)
      (copy-file file (expand-file-name (file-name-nondirectory file) folder)))
    folder))

(defun tessavor-test-fixture (name)
  "The path of fixture NAME."
  (expand-file-name name (getenv "TESSAVOR_FIXTURES")))

(defun tessavor-test-idle ()
  "Run the idle timers, as Emacs does when the user stops typing: Eglot sends its changes and
Flymake starts then.  Batch Emacs reads no keys, so it is never idle by itself."
  (dolist (timer (copy-sequence timer-idle-list))
    (when (memq timer timer-idle-list)
      (timer-event-handler timer))))  ; takes the timer off the list and runs it

(defun tessavor-test-wait (condition what)
  "Wait up to 20 seconds, with timers and the server's output served, for CONDITION."
  (let ((deadline (+ (float-time) 20)))
    (while (and (not (funcall condition)) (< (float-time) deadline))
      (tessavor-test-idle)
      (accept-process-output nil 0.02))
    (or (funcall condition) (error "Timed out: %s" what))))

(defun tessavor-test-byte-column (position)
  "The column of POSITION in bytes from 1, as --check counts it; 0 for a position an edit took
away (none, or past the end), which Flymake shows until the server's next answer."
  (if (not (and position (<= position (point-max))))
      0
    (save-excursion
      (goto-char position)
      (1+ (string-bytes (buffer-substring-no-properties (line-beginning-position) position))))))

(defun tessavor-test-shown ()
  "Flymake's diagnostics as --check prints them: \"LINE:COLUMN: SEVERITY: TEXT [CODE]\", sorted."
  (sort (mapcar (lambda (d)
                  ;; Eglot writes "SOURCE [CODE]: " before the text.
                  (let* ((text (flymake-diagnostic-text d))
                         (code (and (string-match "\\`tessavor \\[\\(TSV[0-9]+\\)\\]: " text)
                                    (match-string 1 text)))
                         (message (if code (substring text (match-end 0)) text)))
                    (format "%d:%d: %s: %s [%s]"
                            (line-number-at-pos (flymake-diagnostic-beg d))
                            ;; The server puts a keyword with no name (TSV101) on the keyword
                            ;; itself; --check points just past it, where the name would stand.
                            (tessavor-test-byte-column (if (equal code "TSV101")
                                                           (flymake-diagnostic-end d)
                                                         (flymake-diagnostic-beg d)))
                            (if (eq (flymake-diagnostic-type d) 'eglot-warning) "warning" "note")
                            message code)))
                (flymake-diagnostics))
        #'string<))

(defun tessavor-test-saved-findings ()
  "What `tessavor --check' finds in the buffer's text once saved beside it, sorted."
  (let ((saved (expand-file-name "SAVED.PRJ" (file-name-directory (buffer-file-name)))))
    (write-region nil nil saved nil 'quiet)
    (unwind-protect
        (sort (mapcar (lambda (line) (string-remove-prefix (concat saved ":") line))
                      (process-lines-ignore-status tessavor-test-program "--check" saved))
              #'string<)
      (delete-file saved))))

(defun tessavor-test-agrees-with-check ()
  "Wait until Flymake shows what --check finds in the saved text, then compare them."
  (let ((expected (tessavor-test-saved-findings)))
    (ignore-errors
      (tessavor-test-wait (lambda () (equal (tessavor-test-shown) expected)) "the diagnostics"))
    (should (equal (list (buffer-name) (tessavor-test-shown))
                   (list (buffer-name) expected)))))

(defun tessavor-test-goto (line text &optional offset)
  "Move to TEXT on LINE, OFFSET characters into it."
  (goto-char (point-min))
  (forward-line (1- line))
  (should (search-forward text (line-end-position) t))
  (goto-char (+ (match-beginning 0) (or offset 0))))

(provide 'eglot-harness)

;;; eglot-harness.el ends here
