;;; eglot-test.el --- Emacs with Eglot on tessavor --lsp  -*- lexical-binding: t; -*-

;; Run as: emacs --batch -l ert -l eglot-test.el -f ert-run-tests-batch-and-exit
;; with TESSAVOR naming the program, TESSAVOR_EDITORS editors/ and TESSAVOR_FIXTURES
;; tests/editors/fixtures.  Ends with status 77 (skipped) when Eglot is not installed.  What
;; it shares with readme-test.el is in eglot-harness.el.
;; EDITOR.PRJ is visited in tessavor-mode, Eglot started as its hook would start it; Flymake's
;; diagnostics and xref's definitions and references are checked at their lines and columns.
;; Line 4 holds an "ë" before FINISH, so Eglot's UTF-16 columns are part of the answers there.

;;; Code:

(load (expand-file-name "eglot-harness.el" (file-name-directory load-file-name)) nil t)
(add-to-list 'load-path (expand-file-name "emacs" (getenv "TESSAVOR_EDITORS")))
(require 'tessavor-mode)
(setq tessavor-program tessavor-test-program)

(defvar tessavor-test-folder
  (tessavor-test-work-folder (tessavor-test-fixture "EDITOR.PRJ")
                             (tessavor-test-fixture "OTHER.PRJ")))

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
                     (list name file to-line to-column)))))
  ;; A label only jumped to has no declaration to go to.
  (with-current-buffer (tessavor-test-buffer)
    (tessavor-test-goto 6 "NOWHERE" 1)
    (should (equal (xref-backend-definitions 'eglot (xref-backend-identifier-at-point 'eglot))
                   nil))))

(ert-deftest tessavor-eglot-finds-references-through-xref ()
  (dolist (case '((4 "FINISH" ((4 22) (12 6)))
                  (12 "FINISH" ((4 22) (12 6)))
                  (2 "START" ((2 6) (13 6)))
                  (5 "GREET" ((5 5) (8 10)))
                  (6 "NOWHERE" ((6 5)))   ; jumped to, never declared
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
