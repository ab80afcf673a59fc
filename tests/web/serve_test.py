#!/usr/bin/env python3
"""web/serve.py on its own, no browser: what it serves from a directory that holds
more than the build's files, a port that is busy, and connections that go quiet.

    serve_test.py
"""
import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from cdp import Failure, Server, check, log

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "web", "serve.py")

# Path asked, status wanted: only the directory's own regular files, whatever their names.
PATHS = [
    ("/", 200),
    ("/index.html", 200),
    ("/added-later.js", 200),     # no fixed list of names: a new page file is served
    ("/.hidden", 404),
    ("/link-out", 404),           # a symbolic link to a file outside
    ("/link-in", 404),            # one to a file inside is no regular file either
    ("/sub/inner.txt", 404),
    ("/../outside.txt", 404),
    ("/%2e%2e/outside.txt", 404),
    ("/sub", 404),
]


def site(tmp):
    root = os.path.join(tmp, "site")
    os.makedirs(os.path.join(root, "sub"))
    for name, text in [("index.html", "<!doctype html>"), ("added-later.js", "// new"), (".hidden", "secret"),
                       ("sub/inner.txt", "inner")]:
        with open(os.path.join(root, name), "w") as f:
            f.write(text)
    with open(os.path.join(tmp, "outside.txt"), "w") as f:
        f.write("outside")
    os.symlink(os.path.join(tmp, "outside.txt"), os.path.join(root, "link-out"))
    os.symlink("index.html", os.path.join(root, "link-in"))
    return root


def status_of(port, path):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    c.request("GET", path)
    r = c.getresponse()
    r.read()
    c.close()
    return r.status


def closed_within(sock, seconds):
    """Whether the server closes the connection within `seconds`, and when."""
    sock.settimeout(seconds)
    t0 = time.monotonic()
    try:
        data = sock.recv(1024)
    except socket.timeout:
        return False, seconds
    except ConnectionResetError:
        data = b""
    return data == b"" or data.startswith(b"HTTP/1.1 408"), time.monotonic() - t0


def main():
    tmp = tempfile.mkdtemp(prefix="vextorm-serve.")
    server = None
    try:
        server = Server(site(tmp))
        port = int(server.url.rsplit(":", 1)[1].strip("/"))
        for path, want in PATHS:
            got = status_of(port, path)
            log("GET %-22s %d" % (path, got))
            check(got == want, "GET %s answered %d, not %d" % (path, got, want))

        # Quiet connections are closed: one that sent nothing, one that sent half a
        # request; meanwhile a hundred more wait and a whole request is answered at once.
        quiet = socket.create_connection(("127.0.0.1", port))
        half = socket.create_connection(("127.0.0.1", port))
        half.sendall(b"GET /index.html HTTP/1.1\r\nHost: x\r\n")
        crowd = [socket.create_connection(("127.0.0.1", port)) for _ in range(100)]
        for s in crowd:
            s.sendall(b"GET / HTTP/1.1\r\n")
        t0 = time.monotonic()
        check(status_of(port, "/index.html") == 200, "no answer beside 100 quiet connections")
        log("answered beside 100 quiet connections in %.2f s" % (time.monotonic() - t0))
        for name, sock in (("a connection that sent nothing", quiet), ("half a request", half)):
            ok, after = closed_within(sock, 15)
            log("%s: closed %s" % (name, "after %.1f s" % after if ok else "not within 15 s"))
            check(ok, "%s was not closed within 15 s" % name)
        for s in [quiet, half] + crowd:
            s.close()
        server.close()
        server = None

        # A busy port is refused, naming it and the option; another port would be
        # another origin, and the record kept in the browser would seem lost.
        with socket.socket() as busy:
            busy.bind(("127.0.0.1", 0))
            busy.listen()
            taken = busy.getsockname()[1]
            r = subprocess.run([sys.executable, SERVE, os.path.join(tmp, "site"), "--port", str(taken)],
                               capture_output=True, text=True, timeout=30)
        log("on busy port %d: status %d, out %r, err %r" % (taken, r.returncode, r.stdout, r.stderr))
        check(r.returncode != 0, "serve.py started on a busy port (status 0)")
        check(r.stdout == "", "serve.py printed an address for a busy port: %r" % r.stdout)
        lines = r.stderr.strip().splitlines()
        check(len(lines) == 1 and str(taken) in lines[0] and "--port" in lines[0],
              "serve.py did not say in one line that port %d is busy and which option chooses: %r" % (taken, r.stderr))
    except Failure as e:
        print("FAIL: %s" % e, file=sys.stderr)
        sys.exit(1)
    finally:
        if server:
            server.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print("web serve: the directory's own files only, quiet connections closed, a busy port refused")


if __name__ == "__main__":
    main()
