#!/usr/bin/env python3
"""tessavor --lsp in headless Neovim's built-in client, started as the README's "In the editor"
section says: answers at exact positions of a fixture, diagnostics of a document edited in the
client equal to those --check gives for the saved result, the diagnostics of an open document
told again once its EXECUTE target is there and another document is saved, and on every bundled
example the references, definitions and renames of every label and procedure on the lines the
report lists for it. Exits 77 (skipped) when Neovim is not installed.

    neovim_test.py TESSAVOR SOURCE_DIR
"""
import json
import re
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from report_listing import listing_of_all_elements  # noqa: E402

FIXTURE = ("LABEL START\n"                  # 0
           "$NAME = %1\n"                   # 1
           "CALL GREET $NAME\n"             # 2
           "JUMP START\n"                   # 3
           "PROCEDURE GREET\n"              # 4
           "CALL \n"                        # 5
           "MESSAGE Hello $NAME, JUMP START\n"  # 6: behind MESSAGE, nothing is read
           "JUMP MISSING\n")                # 7
EXAMPLES = ("CLINIC.PRJ", "DEMO.PRJ", "NIGHTLY.PRJ", "OFFICE.PRJ", "SETUP.PRJ")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def readme_block(source, heading):
    """The indented block that follows the line beginning with `heading` in the README."""
    lines = open(os.path.join(source, "README.md"), encoding="utf-8").read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith(heading))
    block = []
    for line in lines[start + 1:]:
        if line.startswith("    "):
            block.append(line[4:])
        elif block:
            break
    return "\n".join(block) + "\n"


def check_lines(program, path):
    """(line from 0, text) of each finding --check prints for `path`."""
    result = subprocess.run([program, "--check", path], capture_output=True, text=True)
    found = []
    for line in result.stdout.splitlines():
        finding = re.match(r"(\d+):(?:\d+:)? (?:warning|note): (.*?)(?: \[[A-Z0-9]+\])?$",
                           line[len(path) + 1:])
        found.append((int(finding.group(1)) - 1, finding.group(2)))
    return found


def r(l1, c1, l2, c2):
    return {"start": {"line": l1, "character": c1}, "end": {"line": l2, "character": c2}}


def check_fixture(program, answers, fixture_path):
    f = answers["fixture"]
    check(f["filetype"] == "tessavor", "the README's lines give the file type")
    got = [(d["line"], d["message"]) for d in f["diagnostics"]]
    check(got == sorted(check_lines(program, fixture_path)), "diagnostics are --check's: %s" % got)
    check(f["definition"] == [{"uri": "file://" + fixture_path, "range": r(0, 6, 0, 11)}] or
          f["definition"] == {"uri": "file://" + fixture_path, "range": r(0, 6, 0, 11)},
          "definition of START: %s" % f["definition"])
    check([x["range"] for x in f["references"]] == [r(0, 6, 0, 11), r(3, 5, 3, 10)],
          "references of START: %s" % f["references"])
    check(f["hover"]["contents"]["value"] ==
          "**START**: label, 2 occurrences\n\ndeclared on line 1\n\non lines 1, 4",
          "hover on START: %s" % f["hover"])
    edits = list(f["rename"]["changes"].values())[0]
    check([(e["range"], e["newText"]) for e in edits] ==
          [(r(0, 6, 0, 11), "BEGIN"), (r(3, 5, 3, 10), "BEGIN")], "rename: %s" % edits)
    check(f["refused"].get("error", "").startswith("the new name would not be read as one word"),
          "refused rename: %s" % f["refused"])
    items = f["completion"]["items"] if isinstance(f["completion"], dict) else f["completion"]
    check([i["label"] for i in items] == ["GREET"], "completion after CALL: %s" % items)
    check([(s["name"], s["kind"]) for s in f["symbols"]] ==
          [("START", 20), ("GREET", 12), ("$NAME", 13), ("%1", 13)], "symbols: %s" % f["symbols"])


def check_edits(program, answers, fixture_path):
    f = answers["fixture"]
    edited = fixture_path + ".edited"
    check(open(edited).read() == f["edited_text"], "the saved text is the client's")
    expected = FIXTURE.split("\n")
    expected.insert(3, "JUMP NOWHERE")
    expected = "\n".join(expected[:-2]) + "\n"
    check(f["edited_text"] == expected, "the edits: %r" % f["edited_text"])
    got = [(d["line"], d["message"]) for d in f["edited_diagnostics"]]
    check(got == sorted(check_lines(program, edited)),
          "diagnostics of the edited document are those of the saved file: %s" % got)


def check_stale(answers):
    stale = answers["stale"]
    check(stale["before"] == ["EXECUTE GONE.PRJ: no project file of that name beside this one"],
          "the missing target: %s" % stale["before"])
    check(stale["after"] == [], "after another file's save, with the target there: %s" %
          stale["after"])


def check_examples(answers, folder):
    compared = 0
    for entry in answers["files"]:
        name = os.path.basename(entry["path"])
        report = open(os.path.join(folder, name[:-3] + "XRJ"), encoding="latin-1").read()
        listing = listing_of_all_elements(report)
        declared = {n: v for n, v in listing.items() if v[0] in ("LABEL & JUMPS", "PROCEDURE & CALLS")}
        seen = {n["name"]: n for n in entry["names"]}
        check(sorted(seen) == sorted(declared), "%s: the labels and procedures" % name)
        for symbol, (kind, declaration, occurrences) in declared.items():
            answer = seen.get(symbol)
            if answer is None:
                continue
            lines = sorted(set(line - 1 for line in occurrences))
            check(sorted(set(answer["references"])) == lines,
                  "%s %s: references on lines %s, the report lists %s" %
                  (name, symbol, answer["references"], lines))
            check(set(answer["definitions"]) == {declaration - 1},
                  "%s %s: definitions %s, declared on %d" % (name, symbol, answer["definitions"], declaration))
            check(sorted(set(answer["renamed"])) == lines,
                  "%s %s: rename touches %s (%s)" % (name, symbol, answer["renamed"],
                                                     answer.get("rename_refused")))
            compared += 1
    print("%d labels and procedures of the examples compared with their reports" % compared)


def main():
    program, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    nvim = shutil.which("nvim")
    if nvim is None:
        print("skipped: nvim is not installed")
        return 77
    folder = tempfile.mkdtemp(prefix="tessavor-nvim-")
    try:
        init = readme_block(source, "**Neovim** (").replace("'tessavor', '--lsp'",
                                                          "'%s', '--lsp'" % program)
        open(os.path.join(folder, "init.lua"), "w").write(init)
        fixture = os.path.join(folder, "NEOVIM.PRJ")
        open(fixture, "w").write(FIXTURE)
        open(os.path.join(folder, "STALE.PRJ"), "w").write("EXECUTE GONE.PRJ\n")
        open(os.path.join(folder, "OTHER.PRJ"), "w").write("LABEL O\nJUMP O\n")
        paths = []
        for name in EXAMPLES:
            shutil.copy(os.path.join(source, "examples", name), folder)
            subprocess.run([program, name], cwd=folder, capture_output=True, check=True)
            paths.append(os.path.join(folder, name))
        out = os.path.join(folder, "answers.json")
        probe = os.path.join(os.path.dirname(os.path.abspath(__file__)), "neovim_probe.lua")
        environment = dict(os.environ, XDG_STATE_HOME=folder, XDG_CACHE_HOME=folder,
                           XDG_DATA_HOME=folder, XDG_CONFIG_HOME=folder)
        subprocess.run([nvim, "--headless", "-i", "NONE", "-u", os.path.join(folder, "init.lua"),
                        "-c", "luafile " + probe, "--", out, fixture] + paths,
                       cwd=folder, env=environment, timeout=240, stdin=subprocess.DEVNULL)
        answers = json.load(open(out))
        if os.environ.get("TESSAVOR_SHOW_ANSWERS"):
            print(json.dumps(answers["fixture"], indent=1))
        check_fixture(program, answers, fixture)
        check_edits(program, answers, fixture)
        check_stale(answers)
        check_examples(answers, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
