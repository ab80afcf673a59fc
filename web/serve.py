#!/usr/bin/env python3
"""Serves the web build's directory on the loopback address only.

    serve.py DIR [--port N]

Every regular file at the top of DIR (no dotfiles, no symbolic links, nothing in a
subdirectory) is read once at start and sent gzip-compressed to a browser that
accepts it, with its ETag, so a reload with a warm cache only revalidates. The first
line on standard output is the address to open. --port 0 (the default) takes any
free port; a port given that is busy is refused with one line on standard error and
status 1, since another port is another origin, with a record of its own. A
connection that sends nothing for a few seconds is closed.
"""
import argparse
import errno
import gzip
import hashlib
import http.server
import mimetypes
import os
import stat
import sys

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".css": "text/css; charset=utf-8", ".wasm": "application/wasm",
         ".data": "application/octet-stream"}


# Seconds a connection may stay silent, whether it sent part of a request or none.
IDLE_SECONDS = 5


def load(root):
    files = {}
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        # Only what the build wrote there: a link may lead anywhere, a dotfile is private.
        if name.startswith(".") or not stat.S_ISREG(os.lstat(path).st_mode):
            continue
        with open(path, "rb") as f:
            raw = f.read()
        ext = os.path.splitext(name)[1]
        files["/" + name] = {
            "raw": raw,
            "gzip": gzip.compress(raw, compresslevel=9, mtime=0),
            "type": TYPES.get(ext) or mimetypes.guess_type(name)[0] or "application/octet-stream",
            "etag": '"%s"' % hashlib.sha256(raw).hexdigest()[:32],
        }
    return files


class Handler(http.server.BaseHTTPRequestHandler):
    files = {}
    protocol_version = "HTTP/1.1"
    timeout = IDLE_SECONDS

    def do_GET(self):
        self.send(True)

    def do_HEAD(self):
        self.send(False)

    def send(self, with_body):
        path = self.path.split("?", 1)[0]
        if path == "/":
            path = "/index.html"
        entry = self.files.get(path)
        if entry is None:
            self.send_error(404)
            return
        if self.headers.get("If-None-Match") == entry["etag"]:
            self.send_response(304)
            self.send_header("ETag", entry["etag"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        zipped = "gzip" in self.headers.get("Accept-Encoding", "")
        payload = entry["gzip"] if zipped else entry["raw"]
        self.send_response(200)
        self.send_header("Content-Type", entry["type"])
        self.send_header("Content-Length", str(len(payload)))
        self.send_header("ETag", entry["etag"])
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        if zipped:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        if with_body:
            self.wfile.write(payload)

    def log_message(self, fmt, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128

    def handle_error(self, request, client_address):
        # A browser that goes away mid-answer is no fault of the server's.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="Serve the web build on 127.0.0.1.")
    parser.add_argument("dir")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit("serve.py: no index.html in %s (build it with: bash scripts/web.sh)" % args.dir)
    Handler.files = load(args.dir)
    try:
        server = Server(("127.0.0.1", args.port), Handler)
    except OSError as e:
        if e.errno != errno.EADDRINUSE:
            raise
        sys.exit("serve.py: port %d is in use; choose another with --port N (VEXTORM_WEB_PORT=N for "
                 "scripts/web.sh; 0 takes any free port)" % args.port)
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
