#!/usr/bin/env python3
"""The language server's peak memory over long sessions.

Two kinds of session: cancellations of requests that are not waiting, and documents opened and
closed, each under a URI of its own. Each session is one run of `tessavor --lsp` under
/usr/bin/time for its peak resident size, at a few lengths: a row that stays flat as the session
grows means that nothing is kept per message.

    bench/server_memory.py [TESSAVOR]      (build/default/tessavor when not given)

Every 1,000 messages the client sends a request and waits for its answer, as an editor waits on
its user, so that the server's queue of messages not yet answered stays short and the figure is
of what the server keeps, not of what it has still to do.
"""
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BATCH = 1000


def frame(message):
    body = json.dumps(message, separators=(",", ":")).encode()
    return b"Content-Length: %d\r\n\r\n%s" % (len(body), body)


def wait_for(stream, request_id):
    """Reads the server's messages up to the answer to `request_id`."""
    while True:
        length = None
        while True:
            line = stream.readline()
            if not line:
                raise SystemExit("the server ended before answering %d" % request_id)
            if line in (b"\r\n", b"\n"):
                break
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value)
        message = json.loads(stream.read(length))
        if message.get("id") == request_id and "method" not in message:
            return


def messages(kind, index):
    if kind == "cancel":
        return [{"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": 10**7 + index}}]
    uri = "file:///work/project/SCRIPT%07d.PRJ" % index
    return [
        {"jsonrpc": "2.0", "method": "textDocument/didOpen",
         "params": {"textDocument": {"uri": uri, "languageId": "tessavor", "version": 1,
                                     "text": "LABEL TOP\nJUMP TOP\n"}}},
        {"jsonrpc": "2.0", "method": "textDocument/didClose",
         "params": {"textDocument": {"uri": uri}}},
    ]


def peak_kib(program, kind, count):
    server = subprocess.Popen(["/usr/bin/time", "-f", "%M", program, "--lsp"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
    send = server.stdin
    send.write(frame({"jsonrpc": "2.0", "id": 0, "method": "initialize",
                      "params": {"capabilities": {}}}))
    send.write(frame({"jsonrpc": "2.0", "method": "initialized", "params": {}}))
    next_id = 1
    for index in range(count):
        for message in messages(kind, index):
            send.write(frame(message))
        if (index + 1) % BATCH == 0 or index + 1 == count:
            send.write(frame({"jsonrpc": "2.0", "id": next_id, "method": "workspace/symbol",
                              "params": {"query": "X"}}))
            send.flush()
            wait_for(server.stdout, next_id)
            next_id += 1
    send.write(frame({"jsonrpc": "2.0", "id": next_id, "method": "shutdown"}))
    send.write(frame({"jsonrpc": "2.0", "method": "exit"}))
    send.close()
    server.stdout.read()
    errors = server.stderr.read().decode()
    if server.wait() != 0:
        raise SystemExit("the server ended with status %d: %s" % (server.returncode, errors))
    return int(errors.split()[-1])


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/default/tessavor")
    print("tessavor --lsp, peak resident size in KiB (%s)" % program)
    for kind, counts, what in (("cancel", (0, 250000, 1000000), "cancellations"),
                               ("open", (0, 50000, 200000), "opened and closed")):
        for count in counts:
            print("%-30s %10d" % ("%d %s" % (count, what), peak_kib(program, kind, count)),
                  flush=True)


if __name__ == "__main__":
    main()
