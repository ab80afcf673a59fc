"""What the board's tests share: the real vextorm-board started on a free port,
requests to it, the test clock, and the replays' bytes as docs/replay-format.md
lays them out (read here on their own, as the test's oracle).

Only the Python standard library.
"""
import http.client
import json
import os
import secrets
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

GAME = "1.0.0"


class Failure(Exception):
    pass


def check(ok, text):
    if not ok:
        raise Failure(text)


def log(text):
    print("[%s] %s" % (time.strftime("%H:%M:%S"), text), file=sys.stderr, flush=True)


def token():
    return secrets.token_hex(16)


# ---------------------------------------------------------------- replays

def frames_of(data):
    return struct.unpack_from("<I", data, 96)[0]


def seed_of(data):
    return struct.unpack_from("<I", data, 72)[0]


def claims_of(data):
    score = struct.unpack_from("<i", data, 100)[0]
    kills = list(struct.unpack_from("<4i", data, 104))
    return score, kills, frames_of(data)


def seal(data):
    data = bytearray(data)
    data[-4:] = struct.pack("<I", zlib.crc32(bytes(data[:-4])))
    return bytes(data)


def with_int(data, offset, value):
    data = bytearray(data)
    struct.pack_into("<i", data, offset, value)
    return seal(data)


def fnv1a64(data):
    h = 14695981039346656037
    for b in data:
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def mark_hash(data, frame):
    """The mark for a frame: FNV-1a 64 of that frame's checkpoint's 42 bytes."""
    stream = struct.unpack_from("<I", data, 132)[0]
    at = 136 + stream + 4 + 42 * (frame // 60 - 1)
    return "%016x" % fnv1a64(data[at:at + 42])


def load_rounds(directory):
    """{name: bytes} of the rounds the fixture made (rounds.sh)."""
    out = {}
    for name in sorted(os.listdir(directory)):
        if name.endswith(".vxr"):
            with open(os.path.join(directory, name), "rb") as f:
                out[name[:-4]] = f.read()
    return out


# ---------------------------------------------------------------- the board

class Clock:
    """The board's test clock: a file holding milliseconds since the epoch."""

    def __init__(self, directory, start_ms=1_800_000_000_000):
        self.path = os.path.join(directory, "clock")
        self.set(start_ms)

    def set(self, ms):
        self.ms = int(ms)
        tmp = self.path + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % self.ms)
        os.replace(tmp, self.path)

    def advance(self, seconds):
        self.set(self.ms + seconds * 1000)


class Answer:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body

    @property
    def json(self):
        return json.loads(self.body)

    def __repr__(self):
        return "%d %s" % (self.status, self.body[:300])


class Board:
    """One vextorm-board process on 127.0.0.1:0; its first line is its address."""

    def __init__(self, build, where, clock=None, seeds=None, extra=(), name="board", prefix=()):
        self.build = build
        self.binary = os.path.join(build, "game", "vextorm-board")
        self.where = list(where)
        args = list(prefix) + [self.binary, "--listen", "127.0.0.1:0"] + self.where + list(extra)
        if clock is not None:
            args += ["--test-clock", clock.path]
        if seeds:
            args += ["--test-seeds", ",".join(str(s) for s in seeds)]
        self.log_path = os.path.join(tempfile.gettempdir(), "vextorm-%s-%d.log" % (name, os.getpid()))
        self.log = open(self.log_path, "w+")
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline().strip()
        check(line.startswith("http://127.0.0.1:"), "the board did not start: %r, %s" % (line, self.stderr()))
        self.url = line.rstrip("/")
        self.port = int(self.url.rsplit(":", 1)[1])

    def stderr(self):
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def request(self, method, path, body=None, headers=None, token=None, timeout=30):
        h = dict(headers or {})
        if token:
            h["Authorization"] = "Bearer " + token
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
            h.setdefault("Content-Type", "application/json")
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            c.request(method, path, body=body, headers=h)
            r = c.getresponse()
            return Answer(r.status, {k.lower(): v for k, v in r.getheaders()}, r.read())
        finally:
            c.close()

    def raw(self, data, timeout=10):
        """Bytes sent as they are, the answer read even when the board stops
        reading early (a body too large, a header past the limit)."""
        s = socket.create_connection(("127.0.0.1", self.port), timeout=timeout)
        try:
            try:
                s.sendall(data)
            except (BrokenPipeError, ConnectionResetError):
                pass
            got = b""
            try:
                while True:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    got += chunk
                    head, sep, rest = got.partition(b"\r\n\r\n")
                    if sep:
                        length = [int(l.split(b":")[1]) for l in head.split(b"\r\n") if l.lower().startswith(b"content-length:")]
                        if length and len(rest) >= length[0]:
                            break
            except (ConnectionResetError, socket.timeout):
                pass
        finally:
            s.close()
        head, _, body = got.partition(b"\r\n\r\n")
        lines = head.split(b"\r\n")
        status = int(lines[0].split()[1]) if lines and len(lines[0].split()) > 1 else 0
        headers = {}
        for l in lines[1:]:
            k, _, v = l.partition(b":")
            headers[k.strip().lower().decode()] = v.strip().decode()
        return Answer(status, headers, body)

    def ticket(self, tok):
        a = self.request("POST", "/v1/tickets", {"version": GAME}, token=tok)
        check(a.status == 201, "no ticket: %r" % a)
        return a.json

    def mark(self, tok, ticket, frame, checkpoint):
        return self.request("POST", "/v1/tickets/%s/marks" % ticket, {"frame": frame, "checkpoint": checkpoint},
                            token=tok)

    def put(self, tok, ticket, data, name="ABC"):
        return self.request("PUT", "/v1/tickets/%s/replay" % ticket, data, token=tok,
                            headers={"Content-Type": "application/octet-stream", "X-Vextorm-Name": name})

    def settle(self, tok, submission, seconds=60):
        """The submission once its verification is over (the workers', not the clock's, time)."""
        end = time.monotonic() + seconds
        while True:
            a = self.request("GET", "/v1/submissions/" + submission, token=tok)
            check(a.status == 200, "submission %s: %r" % (submission, a))
            if a.json["state"] != "pending":
                return a.json
            check(time.monotonic() < end, "submission %s still pending after %d s" % (submission, seconds))
            time.sleep(0.05)

    def command(self, *args):
        return subprocess.run([self.binary] + self.where + list(args), capture_output=True, text=True, timeout=60)

    def stop(self, sig=signal.SIGTERM):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        return self.proc.returncode


def play(board, clock, tok, rounds_by_seed, data=None, marks=True, name="ABC", pace=60.0):
    """A board round as a client plays it: a ticket, a mark every 600 frames at the
    given pace on the test clock, and the replay after its last frame. `data`
    stands in for the ticket's own round when given (a function of the ticket's round)."""
    t = board.ticket(tok)
    issued = clock.ms
    own = rounds_by_seed[t["seed"]]
    sent = data(own, t) if callable(data) else (data if data is not None else own)
    frames = frames_of(own)
    if marks:
        for f in range(600, frames + 1, 600):
            clock.set(issued + f * 1000 / pace)
            a = board.mark(tok, t["ticket"], f, mark_hash(own, f))
            check(a.status == 204, "mark %d: %r" % (f, a))
    clock.set(issued + frames * 1000 / pace + 2000)
    return t, board.put(tok, t["ticket"], sent, name=name)
