#!/usr/bin/env python3
"""The language server on large documents: time and peak memory of `tessavor --lsp`.

    bench/server_document.py TESSAVOR [ROUNDS] [OTHER_TESSAVOR]

Each round opens the 100,000-line document of bench/server_bench.cc (and the same with a JUMP to
an undeclared label in place of each CALL, 9,999 findings) and times, from the moment
the message is written to the moment its publishDiagnostics is read, the didOpen and then ten
one-character edits (each with the server's 30 ms pause, which is printed apart); it also times
`tessavor --check` on the same text saved as a file. Then one session opens 20 such documents,
each with its diagnostics awaited, under /usr/bin/time for the peak resident size. With a second
program the rounds alternate between the two. Medians are printed, with the load from uptime.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

DEBOUNCE_MS = 30


def big_document(findings):
    lines = ["PROCEDURE P\n"]
    for i in range(1, 100000):
        if i % 10 == 0 and findings:
            lines.append("   JUMP NOWHERE%d\n" % i)  # no LABEL declares it: TSV102
        elif i % 10 == 0:
            lines.append("   CALL P $V%d\n" % (i % 300))
        elif i % 10 == 1:
            lines.append("LABEL L%d\n" % i)
        elif i % 10 == 2:
            lines.append("   IF $V1 = %%1 JUMP L%d\n" % (i - 1))
        else:
            lines.append("   $V%d = $V%d + %%2\n" % (i % 300, i % 7))
    return "".join(lines)


def frame(message):
    body = json.dumps(message, separators=(",", ":")).encode()
    return b"Content-Length: %d\r\n\r\n%s" % (len(body), body)


def read_message(stream):
    length = None
    while True:
        line = stream.readline()
        if not line:
            raise SystemExit("the server ended")
        if line in (b"\r\n", b"\n"):
            break
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    return json.loads(stream.read(length))


def wait_for(stream, predicate):
    while True:
        message = read_message(stream)
        if predicate(message):
            return message


def published(uri):
    return lambda m: m.get("method") == "textDocument/publishDiagnostics" and \
        m["params"]["uri"] == uri


class Server:
    def __init__(self, program, measure_memory=False):
        command = [program, "--lsp"]
        if measure_memory:
            command = ["/usr/bin/time", "-f", "%M"] + command
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.send({"jsonrpc": "2.0", "id": 0, "method": "initialize",
                   "params": {"capabilities": {},
                              "initializationOptions": {"maxDiagnostics": 10000}}})
        wait_for(self.process.stdout, lambda m: m.get("id") == 0)
        self.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})

    def send(self, message):
        self.process.stdin.write(frame(message))
        self.process.stdin.flush()

    def open(self, uri, text):
        start = time.perf_counter()
        self.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                   "params": {"textDocument": {"uri": uri, "languageId": "tessavor",
                                               "version": 1, "text": text}}})
        items = wait_for(self.process.stdout, published(uri))["params"]["diagnostics"]
        return time.perf_counter() - start, len(items)

    def edit(self, uri, version, line, character, remove, text):
        change = {"range": {"start": {"line": line, "character": character},
                            "end": {"line": line, "character": character + remove}},
                  "text": text}
        start = time.perf_counter()
        self.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                   "params": {"textDocument": {"uri": uri, "version": version},
                              "contentChanges": [change]}})
        wait_for(self.process.stdout, published(uri))
        return time.perf_counter() - start

    def close(self):
        self.send({"jsonrpc": "2.0", "id": 999999, "method": "shutdown"})
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.process.stdin.close()
        self.process.stdout.read()
        errors = self.process.stderr.read().decode()
        self.process.wait()
        return errors


def one_round(program, text, path):
    server = Server(program)
    opened, count = server.open("file:///bench/BIG.PRJ", text)
    edits = []
    for version in range(2, 12):
        # The line 5 label loses and regains its last digit, as in server_bench.cc.
        gone = version % 2 == 0
        edits.append(server.edit("file:///bench/BIG.PRJ", version, 5, 8, 1 if gone else 0,
                                 "" if gone else "5"))
    server.close()
    start = time.perf_counter()
    subprocess.run([program, "--check", path], stdout=subprocess.DEVNULL)
    check = time.perf_counter() - start
    return opened, statistics.median(edits), check, count


def peak_of_twenty(program, text):
    server = Server(program, measure_memory=True)
    for index in range(20):
        server.open("file:///bench/BIG%02d.PRJ" % index, text)
    return int(server.close().split()[-1])


def main():
    programs = [sys.argv[1]] + sys.argv[3:4]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    for findings in (False, True):
        measure(programs, rounds, big_document(findings))


def measure(programs, rounds, text):
    print("document: 100,000 lines, %d bytes; load: %s" %
          (len(text), os.getloadavg()))
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "BIG.PRJ")
        with open(path, "w") as saved:
            saved.write(text)
        results = {program: [] for program in programs}
        for _ in range(rounds):
            for program in programs:
                results[program].append(one_round(program, text, path))
        for program in programs:
            rows = results[program]
            opened = statistics.median(r[0] for r in rows) * 1000
            edit = statistics.median(r[1] for r in rows) * 1000
            check = statistics.median(r[2] for r in rows) * 1000
            print(program)
            print("  diagnostics: %d" % rows[0][3])
            print("  didOpen to diagnostics  %7.1f ms  / --check %.2f" % (opened, opened / check))
            print("  edit to diagnostics     %7.1f ms  less the pause %.1f ms  / --check %.2f" %
                  (edit, edit - DEBOUNCE_MS, (edit - DEBOUNCE_MS) / check))
            print("  --check                 %7.1f ms" % check)
            peak = peak_of_twenty(program, text)
            megabytes = 20 * len(text) / 1e6
            print("  20 documents open: peak %d KiB, %.1f MB per MB of document" %
                  (peak, peak * 1024 / 1e6 / megabytes))
    print("load: %s" % (os.getloadavg(),))


if __name__ == "__main__":
    main()
