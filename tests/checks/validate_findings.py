#!/usr/bin/env python3
"""Validates the output of PROGRAM --check --format=json against the JSON Schema SCHEMA: for
each bundled example of EXAMPLES alone and for all of them together, the same again in a copy of
the folder without its declarations file (which gives the warnings it silences), and for a
folder of files made here that give related places, a keyword with no name and bytes that are
not UTF-8.
Exits 77 (skipped) when the jsonschema module is missing.

    validate_findings.py PROGRAM SCHEMA EXAMPLES
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77

try:
    import jsonschema
except ImportError:
    print("the Python module jsonschema is missing (Debian: python3-jsonschema): not validated")
    sys.exit(SKIPPED)


def check(program, folder, arguments, validator, some):
    """Runs a JSON check in FOLDER and returns the texts of its schema errors; with SOME, an
    error too when it has no finding."""
    run = subprocess.run([program, "--check", "--format=json", *arguments], cwd=folder,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if run.returncode not in (0, 1):
        return [f"status {run.returncode}: {run.stderr.decode(errors='replace')}"]
    try:
        document = json.loads(run.stdout.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        return [f"not JSON: {error}"]
    if some and not document["findings"]:
        return ["no finding, so nothing of a finding was validated"]
    return [f"{'/'.join(map(str, error.absolute_path))}: {error.message}"
            for error in validator.iter_errors(document)]


def made_folder(folder):
    """Files whose findings have related places, no name and bytes that are not UTF-8."""
    files = {
        b"A.PRJ": b"PROCEDURE PRINT\nCALL PRINT\n",
        b"B.PRJ": b"PROCEDURE PRINT\nJUMP\nCALL X\nJUMP X\n",
        b"N\xff.PRJ": b"\xef\xbb\xbfJUMP N\xe9\n' tessavor disable=TSV000\n",
    }
    for name, text in files.items():
        with open(os.path.join(os.fsencode(folder), name), "wb") as file:
            file.write(text)
    return ["--project", "A.PRJ", "B.PRJ", os.fsdecode(b"N\xff.PRJ")]


def main():
    program, schema_path, examples = (os.path.abspath(path) for path in sys.argv[1:4])
    with open(schema_path, encoding="utf-8") as file:
        schema = json.load(file)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    names = sorted(name for name in os.listdir(examples) if name.endswith(".PRJ"))
    failed = 0
    with tempfile.TemporaryDirectory() as bare, tempfile.TemporaryDirectory() as made:
        for name in names:
            shutil.copy(os.path.join(examples, name), bare)
        runs = [(folder, [name], False) for folder in (examples, bare) for name in names]
        runs += [(examples, names, False), (bare, names, True), (made, made_folder(made), True)]
        for where, arguments, some in runs:
            errors = check(program, where, arguments, validator, some)
            for error in errors:
                print(f"{' '.join(arguments)}: {error}")
            failed += bool(errors)
    print(f"{len(runs) - failed} of {len(runs)} documents valid against {schema_path}")
    sys.exit(1 if failed else 0)


main()
