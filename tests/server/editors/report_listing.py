"""The names of a report's listing of all elements, with their types and occurrence lines, as
the tests of the editors compare them with what the language server answers."""
import re

TYPES = ("PROCEDURE & CALLS", "EXECUTE OR TRANSFER", "LABEL & JUMPS", "SMART APPLICATION JUMP",
         "COMMAND CALLS", "PARAMETER", "VARIABLE")
ENTRY = re.compile(r"^ *\d+: (.*): (" + "|".join(re.escape(t) for t in TYPES) + r")$")


def listing_of_all_elements(report):
    """{name: (type, declaration line or None, [occurrence lines])} of the first listing."""
    lines = report.replace("\r\n", "\n").split("\n")
    start = lines.index("ALPHA LISTING OF ALL ELEMENTS")
    names = {}
    current = None
    for line in lines[start + 1:]:
        if line.startswith("PROJECT FILE:") or line.startswith("****"):
            break
        entry = ENTRY.match(line)
        if entry:
            current = [entry.group(1).rstrip(), entry.group(2), None, []]
            names[current[0]] = current
            continue
        if current is None or not line.strip():
            continue
        row = line
        if row.startswith("    >"):
            current[2] = int(row[5:10])
            row = "     " + row[10:]
        for field in re.findall(r".{1,5}", row[5:]):
            if field.strip() == "*":
                current[3].append(current[3][-1])
            elif field.strip():
                current[3].append(int(field))
    return {name: (kind, declared, occurrences) for name, kind, declared, occurrences in names.values()}
