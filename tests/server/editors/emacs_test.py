#!/usr/bin/env python3
"""tessavor --lsp in batch Emacs with eglot, set up as the README's "In the editor" section
says: Flymake's diagnostics of a fixture and of every bundled example are the findings --check
prints, on the same lines, and xref's definitions and references land on the right lines.
Exits 77 (skipped) when Emacs or eglot is not installed.

    emacs_test.py TESSAVOR SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FIXTURE = ("LABEL START\n"         # 1
           "CALL GREET\n"          # 2
           "JUMP START\n"          # 3
           "PROCEDURE GREET\n"     # 4
           "JUMP MISSING\n"        # 5
           "JUMP START\n")         # 6
EXAMPLES = ("CLINIC.PRJ", "DEMO.PRJ", "NIGHTLY.PRJ", "OFFICE.PRJ", "SETUP.PRJ")
# Line:column of a name, and the lines (from 1) of its definitions and of its references.
POSITIONS = {"3:6": ([1], [1, 3, 6]), "2:6": ([4], [2, 4]), "5:6": ([], [5])}


def readme_block(source, heading):
    lines = open(os.path.join(source, "README.md"), encoding="utf-8").read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith(heading))
    block = []
    for line in lines[start + 1:]:
        if line.startswith("    "):
            block.append(line[4:])
        elif block:
            break
    return "\n".join(block) + "\n"


def check_findings(program, folder, name):
    """(line, text) of each finding --check prints for `name` in `folder`."""
    result = subprocess.run([program, "--check", name], cwd=folder, capture_output=True, text=True)
    found = []
    for line in result.stdout.splitlines():
        finding = re.match(r"(\d+):(?:\d+:)? (?:warning|note): (.*)$", line[len(name) + 1:])
        found.append((int(finding.group(1)), finding.group(2)))
    return found


def main():
    program, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    emacs = shutil.which("emacs")
    if emacs is None:
        print("skipped: emacs is not installed")
        return 77
    folder = tempfile.mkdtemp(prefix="tessavor-emacs-")
    try:
        probe_eglot = subprocess.run([emacs, "-q", "--batch", "--eval", "(require 'eglot)"],
                                     env=dict(os.environ, HOME=folder), capture_output=True)
        if probe_eglot.returncode != 0:
            print("skipped: eglot is not installed (Debian: elpa-eglot)")
            return 77
        init = readme_block(source, "**Emacs**").replace('"tessavor" "--lsp"',
                                                         '"%s" "--lsp"' % program)
        open(os.path.join(folder, "init.el"), "w").write(init)
        open(os.path.join(folder, "EMACS.PRJ"), "w").write(FIXTURE)
        for name in EXAMPLES:
            shutil.copy(os.path.join(source, "examples", name), folder)
        out = os.path.join(folder, "answers.txt")
        probe = os.path.join(os.path.dirname(os.path.abspath(__file__)), "emacs_probe.el")
        files = ["EMACS.PRJ"] + list(EXAMPLES)
        run = subprocess.run([emacs, "-q", "--batch", "-l", os.path.join(folder, "init.el"),
                              "-l", probe, out] + files + ["--"] + list(POSITIONS),
                             cwd=folder, env=dict(os.environ, HOME=folder), timeout=240,
                             stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if not os.path.exists(out):
            print(run.stderr)
        answers = open(out).read().splitlines() if os.path.exists(out) else []
        failures = compare(program, folder, files, answers)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    print("%d files' diagnostics and %d names' xrefs compared; %d failures" %
          (len(files), len(POSITIONS), len(failures)))
    return 1 if failures else 0


def compare(program, folder, files, answers):
    failures = []
    for name in files:
        got = []
        for line in answers:
            parts = line.split(" ", 3)
            if parts[0] == "diagnostic" and parts[1] == name:
                # eglot shows the source and the code before the text.
                got.append((int(parts[2]), re.sub(r"^tessavor \[[a-z-]+\]: ", "", parts[3])))
        expected = check_findings(program, folder, name)
        if got != expected:
            failures.append("%s: Flymake shows %s, --check prints %s" % (name, got, expected))
    for position, (definitions, references) in POSITIONS.items():
        got_definitions = [int(l.split()[2]) for l in answers if l.startswith("definition " + position + " ")]
        got_references = [int(l.split()[2]) for l in answers if l.startswith("reference " + position + " ")]
        if got_definitions != definitions or sorted(got_references) != references:
            failures.append("%s: definitions %s, references %s" % (position, got_definitions, got_references))
    return failures


if __name__ == "__main__":
    sys.exit(main())
