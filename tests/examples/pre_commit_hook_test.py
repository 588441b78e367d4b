#!/usr/bin/env python3
"""The pre-commit hook of .pre-commit-hooks.yaml: it parses, holds what pre-commit needs, and its
entry, run as pre-commit runs it (the matching files behind it, the program found on the PATH),
passes on the bundled examples and fails on a file with a warning. The README's lines of a
.pre-commit-config.yaml parse and name it.

    pre_commit_hook_test.py SOURCE_DIR PROGRAM
Exits 77 (skipped) when Python has no yaml module.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

try:
    import yaml
except ImportError:
    print("skipped: python3 has no yaml module (Debian: python3-yaml)")
    sys.exit(77)


def fail(text):
    print("FAILED: " + text)
    sys.exit(1)


def run_hook(hook, program, folder, names):
    """Runs the hook's entry on the names that its files pattern matches, in folder, with
    program as tessavor on the PATH; returns the finished process."""
    pattern = re.compile(hook["files"])
    chosen = [name for name in names if pattern.search(name)]
    with tempfile.TemporaryDirectory() as bin_folder:
        os.symlink(os.path.abspath(program), os.path.join(bin_folder, "tessavor"))
        environment = dict(os.environ, PATH=bin_folder + os.pathsep + os.environ.get("PATH", ""))
        return subprocess.run(shlex.split(hook["entry"]) + chosen, cwd=folder, env=environment,
                              capture_output=True, text=True), chosen


def check_readme_lines(source, hook):
    """The indented block of the README's section on pre-commit, under repos:, names the hook."""
    with open(os.path.join(source, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    section = readme.split("## In CI and pre-commit\n", 1)
    if len(section) != 2:
        fail("the README has no section 'In CI and pre-commit'")
    block = re.search(r"\n\n((?:    .*\n)+)", section[1])
    if block is None:
        fail("the README's section shows no lines")
    lines = [line[4:] for line in block.group(1).splitlines()]
    config = yaml.safe_load("repos:\n" + "\n".join("  " + line for line in lines))
    repos = config["repos"]
    if len(lines) != 3 or len(repos) != 1 or repos[0]["hooks"] != [{"id": hook["id"]}]:
        fail("the README's lines do not name the hook in three lines: %r" % (config,))
    if "rev" not in repos[0] or not repos[0]["repo"].startswith("https://"):
        fail("the README's lines lack the repository or its revision: %r" % (config,))


def main():
    source, program = sys.argv[1], sys.argv[2]
    with open(os.path.join(source, ".pre-commit-hooks.yaml"), encoding="utf-8") as file:
        hooks = yaml.safe_load(file)
    if not isinstance(hooks, list) or len(hooks) != 1:
        fail("the file holds one hook as a list: %r" % (hooks,))
    hook = hooks[0]
    for key, value in (("id", "tessavor-check"), ("entry", "tessavor --check"),
                       ("language", "system")):
        if hook.get(key) != value:
            fail("%s is %r, not %r" % (key, hook.get(key), value))
    pattern = re.compile(hook["files"])
    for name, matches in (("MENU.PRJ", True), ("sub/menu.prj", True), ("A.Prj", True),
                          ("MENU.XRJ", False), ("MENU.PRJ.bak", False), ("tessavor.decl", False),
                          ("PRJ", False)):
        if bool(pattern.search(name)) != matches:
            fail("files %r %s %s" % (hook["files"], "misses" if matches else "takes", name))

    check_readme_lines(source, hook)

    examples = os.path.join(source, "examples")
    result, chosen = run_hook(hook, program, examples, sorted(os.listdir(examples)))
    if len(chosen) != 5:
        fail("the examples' project files are not the five chosen: %r" % chosen)
    if result.returncode != 0 or result.stderr or " warning: " in result.stdout:
        fail("the examples do not pass: status %d\n%s%s" % (result.returncode, result.stdout,
                                                            result.stderr))
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "BAD.PRJ"), "w") as file:
            file.write("JUMP NOWHERE\n")
        result, chosen = run_hook(hook, program, folder, ["BAD.PRJ", "notes.txt"])
        expected = "BAD.PRJ:1:6: warning: JUMP NOWHERE: no LABEL declares NOWHERE [TSV102]\n"
        if chosen != ["BAD.PRJ"] or result.returncode != 1 or result.stdout != expected:
            fail("a warning does not fail the hook: status %d\n%s%s" % (
                result.returncode, result.stdout, result.stderr))
    print("the hook parses, matches the project files and runs tessavor --check")


main()
