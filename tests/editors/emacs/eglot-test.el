;;; eglot-test.el --- Emacs with Eglot on tessavor --lsp  -*- lexical-binding: t; -*-

;; Run as: emacs --batch -l ert -l eglot-test.el -f ert-run-tests-batch-and-exit
;; with TESSAVOR naming the program, TESSAVOR_EDITORS editors/ and TESSAVOR_FIXTURES
;; tests/editors/fixtures.  Ends with status 77 (skipped) when Eglot is not installed.
;; EDITOR.PRJ is visited in tessavor-mode, Eglot started as its hook would start it; Flymake's
;; diagnostics and xref's definitions and references are checked at their lines and columns.
;; Line 4 holds an "ë" before FINISH, so Eglot's UTF-16 columns are part of the answers there.

;;; Code:

(require 'ert)
(unless (require 'eglot nil t)
  (message "skipped: eglot is not installed (Debian: elpa-eglot)")
  (kill-emacs 77))
(require 'flymake)
(require 'xref)

(add-to-list 'load-path (expand-file-name "emacs" (getenv "TESSAVOR_EDITORS")))
(require 'tessavor-mode)
(setq tessavor-program (getenv "TESSAVOR"))

(defvar tessavor-test-folder (make-temp-file "tessavor-eglot-test" t))
(add-hook 'kill-emacs-hook (lambda () (delete-directory tessavor-test-folder t)))
(dolist (name '("EDITOR.PRJ" "OTHER.PRJ"))
  (copy-file (expand-file-name name (getenv "TESSAVOR_FIXTURES"))
             (expand-file-name name tessavor-test-folder)))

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

(defun tessavor-test-buffer ()
  "EDITOR.PRJ visited and shown, with Eglot managing it; Flymake checks a buffer once shown."
  (let ((buffer (find-file-noselect (expand-file-name "EDITOR.PRJ" tessavor-test-folder))))
    (switch-to-buffer buffer)
    (with-current-buffer buffer
      (unless (bound-and-true-p eglot--managed-mode)
        (should (eq major-mode 'tessavor-mode))
        (let ((eglot-sync-connect t))
          (eglot-ensure)
          (run-hooks 'post-command-hook))  ; where eglot-ensure connects
        (tessavor-test-wait (lambda () (bound-and-true-p eglot--managed-mode)) "Eglot")))
    buffer))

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
  "What `tessavor --check' finds in the buffer's text once saved, sorted."
  (let ((saved (expand-file-name "SAVED.PRJ" tessavor-test-folder)))
    (write-region nil nil saved nil 'quiet)
    (unwind-protect
        (sort (mapcar (lambda (line) (string-remove-prefix (concat saved ":") line))
                      (process-lines-ignore-status tessavor-program "--check" saved))
              #'string<)
      (delete-file saved))))

(defun tessavor-test-agrees-with-check ()
  "Wait until Flymake shows what --check finds in the saved text, then compare them."
  (let ((expected (tessavor-test-saved-findings)))
    (ignore-errors
      (tessavor-test-wait (lambda () (equal (tessavor-test-shown) expected)) "the diagnostics"))
    (should (equal (tessavor-test-shown) expected))))

(defun tessavor-test-goto (line text &optional offset)
  "Move to TEXT on LINE, OFFSET characters into it."
  (goto-char (point-min))
  (forward-line (1- line))
  (should (search-forward text (line-end-position) t))
  (goto-char (+ (match-beginning 0) (or offset 0))))

(ert-deftest tessavor-eglot-shows-the-diagnostics-through-flymake ()
  (with-current-buffer (tessavor-test-buffer)
    (tessavor-test-wait (lambda () (flymake-diagnostics)) "the first diagnostics")
    (tessavor-test-agrees-with-check)
    ;; Each on the name it is about: line, first and last column, type and code.
    (should (equal (sort (mapcar (lambda (d)
                                   (let ((beg (flymake-diagnostic-beg d))
                                         (end (flymake-diagnostic-end d)))
                                     (list (line-number-at-pos beg)
                                           (save-excursion (goto-char beg) (current-column))
                                           (save-excursion (goto-char end) (current-column))
                                           (flymake-diagnostic-type d)
                                           (and (string-match "\\[\\(TSV[0-9]+\\)\\]"
                                                              (flymake-diagnostic-text d))
                                                (match-string 1 (flymake-diagnostic-text d))))))
                                 (flymake-diagnostics))
                         (lambda (a b) (< (car a) (car b))))
                   '((2 6 11 eglot-note "TSV301")
                     (6 5 12 eglot-warning "TSV102")
                     (13 6 11 eglot-warning "TSV104")
                     (14 0 4 eglot-warning "TSV101"))))
    ;; Typed in the buffer, sent as Eglot's changes: a jump to START, then undone.
    (goto-char (point-min))
    (forward-line 2)
    (insert "JUMP START\n")
    (tessavor-test-agrees-with-check)
    (tessavor-test-goto 5 "FINISH")
    (delete-char 6)
    (insert "FIN")
    (tessavor-test-agrees-with-check)
    (revert-buffer t t)
    (tessavor-test-agrees-with-check)))

(ert-deftest tessavor-eglot-finds-definitions-through-xref ()
  (dolist (case '((4 "FINISH" 0 "EDITOR.PRJ" 12 6)
                  (5 "GREET" 2 "EDITOR.PRJ" 8 10)
                  (10 "OTHER.PRJ" 3 "OTHER.PRJ" 1 0)))
    (pcase-let ((`(,line ,name ,offset ,file ,to-line ,to-column) case))
      (set-buffer (tessavor-test-buffer))
      (tessavor-test-goto line name offset)
      (call-interactively #'xref-find-definitions)
      (should (equal (list name (file-name-nondirectory (buffer-file-name))
                           (line-number-at-pos) (current-column))
                     (list name file to-line to-column))))))

(ert-deftest tessavor-eglot-finds-references-through-xref ()
  (dolist (case '((4 "FINISH" ((4 22) (12 6)))
                  (12 "FINISH" ((4 22) (12 6)))
                  (2 "START" ((2 6) (13 6)))
                  (9 "$COUNT" ((9 0) (9 9)))
                  (3 "$NAME" ((3 0)))))   ; on line 4 it stands before the JUMP
    (pcase-let ((`(,line ,name ,expected) case))
      (with-current-buffer (tessavor-test-buffer)
        (tessavor-test-goto line name 1)
        (let* ((identifier (xref-backend-identifier-at-point 'eglot))
               (found (mapcar (lambda (item)
                                (let ((location (xref-item-location item)))
                                  (with-current-buffer
                                      (marker-buffer (xref-location-marker location))
                                    (save-excursion
                                      (goto-char (xref-location-marker location))
                                      (list (line-number-at-pos) (current-column))))))
                              (xref-backend-references 'eglot identifier))))
          (should (equal (list name (sort found (lambda (a b) (or (< (car a) (car b))
                                                                  (and (= (car a) (car b))
                                                                       (< (cadr a) (cadr b)))))))
                         (list name expected))))))))

;; eglot-rename applies the server's edit: the name changes where the analysis recorded it, and
;; not in the message on line 7.
(ert-deftest tessavor-eglot-renames-through-the-server ()
  (with-current-buffer (tessavor-test-buffer)
    (let ((before (split-string (buffer-string) "\n")))
      (tessavor-test-goto 5 "GREET" 1)
      (eglot-rename "WELCOME")
      (let ((expected (copy-sequence before)))
        (setf (nth 4 expected) "CALL WELCOME" (nth 7 expected) "PROCEDURE WELCOME")
        (should (equal (split-string (buffer-string) "\n") expected)))
      (tessavor-test-goto 4 "FINISH")   ; behind the "ë": UTF-16 columns both ways
      (eglot-rename "DONE")
      (should (equal (nth 3 (split-string (buffer-string) "\n")) "IF $NAME = \"Zoë\" JUMP DONE"))
      (should (equal (nth 11 (split-string (buffer-string) "\n")) "LABEL DONE"))
      (tessavor-test-agrees-with-check)
      (revert-buffer t t)
      (should (equal (split-string (buffer-string) "\n") before)))))

;;; eglot-test.el ends here
