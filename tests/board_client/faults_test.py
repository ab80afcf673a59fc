#!/usr/bin/env python3
"""The board client's fault table. The game runs through the raylib double
(board_round) against a board of this file's own that misbehaves on purpose, one
way a row; each row checks what the player gets (the summary's line, stderr),
what the board got (tickets, marks, replays), the files left (the outbox, the
token's), and that no frame waited: the longest frame is as long as without a
board. Where no ticket came, the replays, the record and the score lines are
byte for byte those of the same run without a board.

With tls, the row's boards speak HTTPS with a certificate of the test's own, which
the game trusts among as many authorities as the system holds (a bundle of the
system's and the test's): the work a new connection costs is as it is on a board
the system trusts, and no frame may pay it. With wine, the game is the Windows
build's board_round.exe under wine (tests/windows/board_faults.sh), on WinHTTP
and Windows' files; the board and the checks are the same.

    faults_test.py BUILD_DIR ROW [tls | wine WINDOWS_BUILD_DIR]
"""
import http.server
import json
import os
import secrets
import shutil
import socket
import socketserver
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time

BUILD = ROW = ROUND = VERIFY = None  # from the command line (main)
WINE = False            # ROUND is a Windows program, run under wine
TLS = None              # (certificate, key, trusted bundle) when the rows run on HTTPS
SEED = 11
FRAMES = 40000          # two whole rounds of the brisk player and part of a third
LONG_FRAMES = 140000    # past the client's 5 s deadline, at the double's pace
failures = []


def check(ok, text):
    if not ok:
        failures.append(text)
        print("FAIL: " + text, file=sys.stderr)


def fnv(data):
    h = 14695981039346656037
    for b in data:
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


class Replay:
    """The fields of a .vxr the table looks at (docs/replay-format.md)."""

    def __init__(self, data):
        self.data = data
        self.seed = struct.unpack_from("<I", data, 72)[0]
        self.frames = struct.unpack_from("<I", data, 96)[0]
        self.score = struct.unpack_from("<i", data, 100)[0]
        s = struct.unpack_from("<I", data, 132)[0]
        count = struct.unpack_from("<I", data, 136 + s)[0]
        self.checkpoints = [data[140 + s + 42 * i:140 + s + 42 * (i + 1)] for i in range(count)]

    def mark(self, frame):
        return "%016x" % fnv(self.checkpoints[frame // 60 - 1])


# ---------------------------------------------------------------- the board

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("/play/") and self.server.board.site:
            return self.page_file(True)
        self.answer("GET")

    def do_HEAD(self):
        self.page_file(False)

    def do_OPTIONS(self):
        # A page of another origin asks first; this board lets any.
        self.send_response(204)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Methods", "GET, POST, PUT")
        self.send_header("Access-Control-Allow-Headers", "Authorization, Content-Type, X-Vextorm-Name")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def page_file(self, body):
        """The browser build at /play/, as a board serves it."""
        name = self.path.split("?")[0][len("/play/"):] or "index.html"
        path = os.path.join(self.server.board.site or "", os.path.basename(name))
        if not self.server.board.site or not os.path.isfile(path):
            return self.send(404, {"error": "not_found", "detail": name})
        kinds = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css"}
        data = open(path, "rb").read()
        self.send_response(200)
        self.send_header("Content-Type", kinds.get(os.path.splitext(path)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)

    def do_POST(self):
        self.answer("POST")

    def do_PUT(self):
        self.answer("PUT")

    def send(self, status, body=b"", kind="application/json"):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Access-Control-Allow-Origin", "*")
        if body:
            self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        if self.server.board.closes:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def hang_up(self):
        self.close_connection = True

    def answer(self, method):
        b = self.server.board
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if b.down:
            return self.hang_up()
        # The idle limit running out just as the client sends on the connection it kept.
        self.served = getattr(self, "served", 0) + 1
        if b.silent_close and self.served > 1:
            return self.hang_up()
        with b.lock:
            b.log.append((method, self.path, dict(self.headers), body))
        p = self.path
        if method == "POST" and p == "/v1/tickets":
            return self.ticket(b)
        parts = p.split("/")
        if method == "POST" and len(parts) == 5 and parts[4] == "marks":
            b.marks += 1
            self.send(204)
            if b.down_after_marks is not None and b.marks >= b.down_after_marks:
                b.go_down()
            return
        if method == "PUT" and len(parts) == 5 and parts[4] == "replay":
            if b.replay == "hang_up":
                return self.hang_up()
            sid = "s%d" % len(b.submissions)
            b.submissions[sid] = body
            # A board refuses some rounds at once (its cheap checks), others once verified.
            if b.submission == "refused" and sid == "s0":
                return self.send(202, {"submission": sid, "state": "refused", "reason": "seed"})
            return self.send(202, {"submission": sid, "state": "pending"})
        if method == "GET" and p.startswith("/v1/submissions/"):
            data = b.submissions.get(p.rsplit("/", 1)[1])
            if data is None:
                return self.send(404, {"error": "unknown", "detail": "no such submission"})
            if b.submission == "refused":
                return self.send(200, {"state": "refused", "reason": "mismatch"})
            return self.send(200, {"state": "verified", "reason": "", "score": Replay(data).score, "rank": 3, "of": 7})
        self.send(404, {"error": "unknown", "detail": p})

    def ticket(self, b):
        b.ticket_asks += 1
        how = b.ticket
        if how == "late_first" and b.ticket_asks == 1:
            time.sleep(1.2)
        elif how == "ten_seconds_late":
            time.sleep(10)
        elif how == "never":
            time.sleep(3600)
        elif how == "garbage":
            return self.send(201, b'{"ticket": "0123", "seed": }}garbage')
        elif how == "oversized":
            return self.send(201, {"ticket": secrets.token_hex(16), "seed": 5, "padding": "x" * 100000})
        tid, seed = secrets.token_hex(16), int.from_bytes(os.urandom(4), "little")
        b.tickets[tid] = seed
        self.send(201, {"ticket": tid, "seed": seed,
                        "carry": {"score_derps": 0, "b_ticks": 0, "t_ticks": 0, "cam_velocity": [0, 0],
                                  "t_angle": [0, 90, 180, 270]},
                        "expires": "2099-01-01T00:00:00Z"})


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, address):
        pass  # a client that hangs up on a long answer is one of the rows


class Board:
    def __init__(self, ticket="ok", replay="ok", submission="verified", down_after_marks=None, tls=None, site=None,
                 closes=False, silent_close=False):
        if tls is None and TLS:
            tls = TLS[:2]
        self.site = site
        self.closes = closes
        self.silent_close = silent_close
        self.ticket, self.replay, self.submission = ticket, replay, submission
        self.down_after_marks = down_after_marks
        self.down = False
        self.lock = threading.Lock()
        self.log, self.tickets, self.submissions = [], {}, {}
        self.marks = self.ticket_asks = 0
        self.server = Server(("127.0.0.1", 0), Handler)
        self.server.board = self
        scheme = "http"
        if tls:
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(*tls)
            self.server.socket = ctx.wrap_socket(self.server.socket, server_side=True)
            scheme = "https"
        self.url = "%s://127.0.0.1:%d" % (scheme, self.server.server_address[1])
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def go_down(self):
        """From now on every connection is refused, and those open are hung up on."""
        self.down = True
        self.server.socket.close()
        threading.Thread(target=self.server.shutdown, daemon=True).start()

    def of(self, method, suffix):
        return [e for e in self.log if e[0] == method and e[1].endswith(suffix)]


def closed_port_url():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return "%s://127.0.0.1:%d" % ("https" if TLS else "http", port)


# ---------------------------------------------------------------- the game

class Run:
    def __init__(self, work, frames=FRAMES, url=None, name=None, fresh=True, env=None):
        self.dir = work
        if fresh:
            os.makedirs(work)
        # Wine's drive Z: is the host's root.
        where = ["wine", ROUND, "Z:" + work.replace("/", "\\")] if WINE else [ROUND, work]
        args = where + [str(frames), str(SEED)] + ([url] if url else []) + ([name] if name else [])
        if TLS and env is None:
            env = {"VEXTORM_BOARD_CA": TLS[2]}
        r = subprocess.run(args, capture_output=True, text=True, timeout=100, env=dict(os.environ, **(env or {})))
        check(r.returncode == 0, "%s: status %d: %s" % (work, r.returncode, r.stderr[-2000:]))
        self.stderr = r.stderr
        self.lines = [l[5:] for l in r.stderr.splitlines() if l.startswith("line ")]
        stats = [l for l in r.stderr.splitlines() if l.startswith("frames ")]
        f = stats[-1].split() if stats else ["frames", "0", "rounds", "0", "longest_us", "0", "mean_ns", "0",
                                             "longest_cpu_us", "0"]
        self.rounds, self.longest, self.mean, self.longest_cpu = int(f[3]), int(f[5]), int(f[7]), int(f[9])

    def replays(self):
        d = os.path.join(self.dir, "replays")
        names = sorted(n for n in os.listdir(d) if n.endswith(".vxr")) if os.path.isdir(d) else []
        return sorted(open(os.path.join(d, n), "rb").read() for n in names)

    def outbox(self):
        d = os.path.join(self.dir, "replays", "outbox")
        if not os.path.isdir(d):
            return {}
        return {n[:-4]: open(os.path.join(d, n), "rb").read() for n in os.listdir(d)}

    def file(self, name):
        p = os.path.join(self.dir, name)
        return open(p, "rb").read() if os.path.isfile(p) else None


def verifies(data, tmp):
    p = os.path.join(tmp, "check.vxr")
    with open(p, "wb") as f:
        f.write(data)
    return subprocess.run([VERIFY, p], capture_output=True, timeout=60).returncode == 0


def frames_as_without(run, base):
    # A frame that waited on the network would take a deadline's seconds (or a
    # connection's, or the 10 s of a late board); the double's frames take tens of
    # microseconds, so what is allowed is the noise of a loaded two-core machine.
    check(run.longest <= max(4 * base.longest, base.longest + 250000),
          "the longest frame took %d us on the board, %d without" % (run.longest, base.longest))
    # And a short wait in many frames shows in the mean.
    check(run.mean <= 3 * base.mean + 50000, "the mean frame took %d ns on the board, %d without" % (run.mean, base.mean))
    # Work done in a frame shows in its processor time, which the load hardly moves:
    # a new TLS connection that parses the system's authorities takes some 20 ms
    # of it, one that reuses them parsed about 1 ms. Wine counts a thread's
    # processor time in the kernel's 10 ms ticks, by sampling: a frame of 0.1 ms
    # without a board reads 0, 10 or 20 ms there, so under wine only the wall
    # times above are held.
    check(WINE or run.longest_cpu <= base.longest_cpu + 5000,
          "the most processor time a frame took was %d us on the board, %d without" % (run.longest_cpu, base.longest_cpu))


def as_without(run, base):
    """The rounds were local: everything the game wrote as without a board."""
    check(run.replays() == base.replays(), "the replays differ from those without a board")
    check(run.file("user.dat") == base.file("user.dat"), "the record differs from the one without a board")
    check(run.file("lines.txt") == base.file("lines.txt"), "the score lines differ from those without a board")
    check(run.outbox() == {}, "the outbox holds %s" % list(run.outbox()))
    frames_as_without(run, base)


def sent_as_played(board, run, tmp):
    """Each replay the board got holds its ticket's seed, verifies, and was kept;
    each mark is of a multiple of 600 frames and hashes that frame's checkpoint."""
    puts = board.of("PUT", "/replay")
    check(puts, "the board got no replay")
    kept = run.replays()
    for method, path, headers, body in puts:
        tid = path.split("/")[3]
        r = Replay(body)
        if tid in board.tickets:
            check(r.seed == board.tickets[tid], "a replay's seed is not its ticket's")
        check(body in kept, "a replay sent is not among those kept")
        check(verifies(body, tmp), "a replay sent does not verify")
        name = headers.get("X-Vextorm-Name", "")
        check(len(name) == 3 and all(c == "_" or c.isalnum() for c in name), "name header %r" % name)
        marks = [json.loads(m[3]) for m in board.of("POST", "/marks") if m[1].split("/")[3] == tid]
        frames = [m["frame"] for m in marks]
        check(frames == sorted(set(frames)) and all(f % 600 == 0 and 0 < f <= r.frames for f in frames),
              "marks at frames %s" % frames)
        check(len(frames) * 4 >= 3 * (r.frames // 600), "%d marks for %d frames" % (len(frames), r.frames))
        for m in marks:
            check(m["checkpoint"] == r.mark(m["frame"]), "the mark at frame %d is not its checkpoint's" % m["frame"])


def token_file(run):
    p = os.path.join(run.dir, "board-token")
    st = os.lstat(p)
    check(oct(st.st_mode & 0o777) == oct(0o600), "the token's file has mode %o" % (st.st_mode & 0o777))
    text = open(p).read()
    check(len(text) == 37 and text[32] == "\n" and text[36] == "\n"
          and all(c in "0123456789abcdef" for c in text[:32]), "the token's file holds %r" % text)
    return text[:32]


def bearers(board):
    return {e[2].get("Authorization") for e in board.log}


# ---------------------------------------------------------------- the rows

def row_good(tmp, base):
    b = Board()
    run = Run(os.path.join(tmp, "g"), url=b.url)
    check(run.rounds >= 2, "%d rounds" % run.rounds)
    sent_as_played(b, run, tmp)
    check(bearers(b) == {"Bearer " + token_file(run)}, "the requests' tokens %s" % bearers(b))
    check(any(l.startswith("BOARD: SENT WHEN YOU GO ON") for l in run.lines), "lines %s" % run.lines)
    check(any("LAST: #3 OF 7" in l for l in run.lines), "no rank shown: %s" % run.lines)
    check("is verified, score" in run.stderr, "no verdict on stderr")
    check(set(run.outbox()) <= set(board_tickets_sent_last(b)), "the outbox holds %s" % list(run.outbox()))
    frames_as_without(run, base)


def test_certificate(tmp):
    """A certificate of our own for 127.0.0.1, made for the run, and its key."""
    cert, key = os.path.join(tmp, "cert.pem"), os.path.join(tmp, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                   check=True, capture_output=True, timeout=60)
    return cert, key


def row_https(tmp, base):
    cert, key = test_certificate(tmp)
    b = Board(tls=(cert, key))
    run = Run(os.path.join(tmp, "s"), url=b.url, env={"VEXTORM_BOARD_CA": cert})
    check(run.rounds >= 2, "%d rounds" % run.rounds)
    sent_as_played(b, run, tmp)
    check(any("LAST: #3 OF 7" in l for l in run.lines), "no rank shown: %s" % run.lines)
    frames_as_without(run, base)
    untrusted_https(tmp, base, cert, key)


def untrusted_https(tmp, base, cert, key):
    """A board whose certificate nothing vouches for gets nothing."""
    b2 = Board(tls=(cert, key))
    untrusted = Run(os.path.join(tmp, "s2"), url=b2.url)
    check("no ticket (TLS failed)" in untrusted.stderr, "stderr: %s" % untrusted.stderr[-600:])
    check(not b2.log, "the untrusted board got requests")
    as_without(untrusted, base)


def row_untrusted_https(tmp, base):
    # The https row's second half alone, for Windows: WinHTTP trusts Windows' own
    # store, which no test certificate joins (VEXTORM_BOARD_CA is the desktop's).
    untrusted_https(tmp, base, *test_certificate(tmp))


def row_closes(tmp, base):
    # A board that ends every connection after its answer, as one does those idle
    # too long: every request opens a new one, in the frame that polls it.
    b = Board(closes=True)
    run = Run(os.path.join(tmp, "c"), url=b.url)
    check(run.rounds >= 2, "%d rounds" % run.rounds)
    sent_as_played(b, run, tmp)
    check(any("LAST: #3 OF 7" in l for l in run.lines), "no rank shown: %s" % run.lines)
    frames_as_without(run, base)


def row_silent_close(tmp, base):
    # A board that keeps a connection open and ends it when the next request comes
    # on it, unanswered, as one does whose idle limit (the real board's is 10 s)
    # runs out just as a mark is sent (one every 10 s of play): no request may be
    # lost on a connection kept.
    b = Board(silent_close=True)
    run = Run(os.path.join(tmp, "s"), url=b.url)
    check(run.rounds >= 2, "%d rounds" % run.rounds)
    sent_as_played(b, run, tmp)
    for method, path, headers, body in b.of("PUT", "/replay"):
        tid, frames = path.split("/")[3], Replay(body).frames
        got = [m for m in b.of("POST", "/marks") if m[1].split("/")[3] == tid]
        check(len(got) == frames // 600, "%d marks of %d for a round of %d frames" % (len(got), frames // 600, frames))
    check(any("LAST: #3 OF 7" in l for l in run.lines), "no rank shown: %s" % run.lines)
    frames_as_without(run, base)


def row_real_board(tmp, base):
    # The real vextorm-board (SQLite), over its own TLS in the tls rows. The double
    # plays a thousand times faster than real time, so the board takes the tickets,
    # the marks and the replays, and refuses each round as too soon.
    data = os.path.join(tmp, "board")
    os.makedirs(data)
    args = [os.path.join(BUILD, "game", "vextorm-board"), "--listen", "127.0.0.1:0", "--data", data,
            "--requests-per-second", "0"]
    if TLS:
        args += ["--tls-cert", TLS[0], "--tls-key", TLS[1]]
    with open(os.path.join(tmp, "board.log"), "w+") as log:
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=log, text=True)
        try:
            url = proc.stdout.readline().strip().rstrip("/")
            check(url.startswith(("https" if TLS else "http") + "://127.0.0.1:"), "the board did not start: %r" % url)
            run = Run(os.path.join(tmp, "rb"), url=url)
            check(run.rounds >= 2, "%d rounds" % run.rounds)
            check(run.stderr.count("this round's replay was refused (time)") >= 2, "stderr: %s" % run.stderr[-600:])
            check(run.lines and run.lines[0].startswith("BOARD: SENT WHEN YOU GO ON") and
                  any("LAST: REFUSED" in l for l in run.lines), "lines %s" % run.lines)
            check(all(verifies(r, tmp) for r in run.replays()), "a replay kept does not verify")
            frames_as_without(run, base)
        finally:
            proc.terminate()
            proc.wait(20)
            log.seek(0)
            if failures:
                print(log.read()[-2000:], file=sys.stderr)


def board_tickets_sent_last(b):
    puts = b.of("PUT", "/replay")
    return [puts[-1][1].split("/")[3]] if puts else []


def row_name(tmp, base):
    # A record no round beats: no initials are entered, so the name given stays,
    # and its space goes over HTTP as '_'.
    work = os.path.join(tmp, "n")
    os.makedirs(work)
    with open(os.path.join(work, "user.dat"), "wb") as f:
        f.write(b"ZZZ" + struct.pack(">I", 99999999))
    b = Board()
    run = Run(work, url=b.url, name="A B", fresh=False)
    puts = b.of("PUT", "/replay")
    check(len(puts) >= 2 and all(p[2].get("X-Vextorm-Name") == "A_B" for p in puts),
          "the names sent: %s; %s" % ([p[2].get("X-Vextorm-Name") for p in puts], run.stderr[-1500:]))
    check(open(os.path.join(work, "board-token")).read()[33:] == "A B\n", "the token's file keeps another name")
    frames_as_without(run, base)


def row_down_at_start(tmp, base):
    run = Run(os.path.join(tmp, "d"), url=closed_port_url())
    check("no ticket (no connection)" in run.stderr, "stderr: %s" % run.stderr[-600:])
    check(run.lines and all(l == "BOARD: NO TICKET, LOCAL ROUND" for l in run.lines), "lines %s" % run.lines)
    as_without(run, base)


def outbox_goes_at_next_start(tmp, run):
    waiting = run.outbox()
    check(waiting, "nothing waits in the outbox")
    kept = run.replays()
    check(all(v in kept for v in waiting.values()), "an outbox replay is not among those kept")
    b = Board()
    again = Run(run.dir, url=b.url, fresh=False)
    sent = {e[1].split("/")[3]: e[3] for e in b.of("PUT", "/replay")}
    for tid, data in waiting.items():
        check(sent.get(tid) == data, "the outbox's replay for %s was not sent at the next start" % tid[:8])
        check(tid not in again.outbox(), "the outbox still holds %s once the board took it" % tid[:8])
    check("a replay from the outbox was sent" in again.stderr, "stderr: %s" % again.stderr[-600:])


def row_down_mid_round(tmp, base):
    b = Board(down_after_marks=3)
    run = Run(os.path.join(tmp, "m"), url=b.url)
    check(b.marks == 3, "%d marks before the board went down" % b.marks)
    check("it waits in the outbox" in run.stderr, "stderr: %s" % run.stderr[-600:])
    check(any("LAST: KEPT, WILL SEND" in l for l in run.lines), "lines %s" % run.lines)
    check(all(verifies(r, tmp) for r in run.replays()), "a replay kept does not verify")
    frames_as_without(run, base)
    outbox_goes_at_next_start(tmp, run)


def row_down_at_upload(tmp, base):
    b = Board(replay="hang_up")
    run = Run(os.path.join(tmp, "u"), url=b.url)
    check(b.marks > 0 and b.of("PUT", "/replay"), "no marks or upload reached the board")
    check("it waits in the outbox" in run.stderr, "stderr: %s" % run.stderr[-600:])
    frames_as_without(run, base)
    outbox_goes_at_next_start(tmp, run)


def row_late_ticket(tmp, base):
    b = Board(ticket="late_first")
    run = Run(os.path.join(tmp, "l"), url=b.url)
    check("no ticket had come by the round's reset" in run.stderr, "stderr: %s" % run.stderr[-600:])
    check(run.lines and run.lines[0] == "BOARD: NO TICKET, LOCAL ROUND", "lines %s" % run.lines)
    # The first round local, as without a board; the late ticket plays the next.
    first = [r for r in run.replays() if Replay(r).seed not in b.tickets.values()]
    check(first and first[0] in base.replays(), "the local round is not the one without a board")
    check(any(l.startswith("BOARD: SENT WHEN YOU GO ON") for l in run.lines[1:]), "lines %s" % run.lines)
    frames_as_without(run, base)


def no_ticket_row(how, word):
    def row(tmp, base):
        b = Board(ticket=how)
        frames = LONG_FRAMES if how in ("ten_seconds_late", "never") else FRAMES
        if frames != FRAMES:
            base = Run(os.path.join(tmp, "base_long"), frames=frames)
        run = Run(os.path.join(tmp, how), frames=frames, url=b.url)
        check("no ticket (%s)" % word in run.stderr, "stderr: %s" % run.stderr[-600:])
        check(run.lines and all(l == "BOARD: NO TICKET, LOCAL ROUND" for l in run.lines), "lines %s" % run.lines)
        as_without(run, base)
    return row


def row_refused(tmp, base):
    b = Board(submission="refused")
    run = Run(os.path.join(tmp, "r"), url=b.url)
    check("this round's replay was refused (seed)" in run.stderr, "stderr: %s" % run.stderr[-600:])
    check("the round was refused (mismatch)" in run.stderr, "stderr: %s" % run.stderr[-600:])
    check(any("LAST: REFUSED" in l for l in run.lines), "lines %s" % run.lines)
    frames_as_without(run, base)


def row_full_outbox(tmp, base):
    # An outbox that takes no file: its place is taken by a file.
    work = os.path.join(tmp, "f")
    os.makedirs(os.path.join(work, "replays"))
    open(os.path.join(work, "replays", "outbox"), "w").close()
    b = Board(replay="hang_up")
    run = Run(work, url=b.url, fresh=False)
    check("could not be kept in the outbox" in run.stderr, "stderr: %s" % run.stderr[-600:])
    check("nor kept to send later" in run.stderr, "stderr: %s" % run.stderr[-600:])
    check(any("LAST: NOT SENT" in l for l in run.lines), "lines %s" % run.lines)
    check(run.replays() and all(verifies(r, tmp) for r in run.replays()), "the replays kept do not verify")
    frames_as_without(run, base)


def token_row(kind):
    def row(tmp, base):
        work = os.path.join(tmp, kind)
        os.makedirs(work)
        p = os.path.join(work, "board-token")
        elsewhere = os.path.join(tmp, "elsewhere")
        with open(elsewhere, "w") as f:
            f.write("ab" * 16 + "\nXYZ\n")
        if kind == "link":
            os.symlink(elsewhere, p)
        elif kind == "unreadable":
            os.mkdir(p)
        else:
            with open(p, "w") as f:
                f.write("not a token at all\n")
        b = Board()
        run = Run(work, url=b.url, fresh=False)
        check(len(b.tickets) >= 2 and b.of("PUT", "/replay"), "the rounds did not play on the board")
        tokens = bearers(b)
        check(len(tokens) == 1 and "ab" * 16 not in str(tokens), "the requests' tokens %s" % tokens)
        check(open(elsewhere).read() == "ab" * 16 + "\nXYZ\n", "the link's target changed")
        if kind == "link":
            check(os.path.islink(p), "the link was replaced")
        if kind == "unreadable":
            check(os.path.isdir(p), "the directory was replaced")
        if kind in ("link", "unreadable"):
            check("it is left alone" in run.stderr, "stderr: %s" % run.stderr[-600:])
        else:
            check("damaged; a new token takes its place" in run.stderr, "stderr: %s" % run.stderr[-600:])
            check(tokens == {"Bearer " + token_file(run)}, "the new token is not the one kept")
        frames_as_without(run, base)
    return row


ROWS = {
    "good": row_good,
    "https": row_https,
    "untrusted_https": row_untrusted_https,
    "closes": row_closes,
    "silent_close": row_silent_close,
    "real_board": row_real_board,
    "name": row_name,
    "down_at_start": row_down_at_start,
    "down_mid_round": row_down_mid_round,
    "down_at_upload": row_down_at_upload,
    "late_ticket": row_late_ticket,
    "ten_seconds_late": no_ticket_row("ten_seconds_late", "deadline"),
    "never_answers": no_ticket_row("never", "deadline"),
    "garbage": no_ticket_row("garbage", "an answer that is no ticket"),
    "oversized": no_ticket_row("oversized", "too long an answer"),
    "refused": row_refused,
    "full_outbox": row_full_outbox,
    "token_link": token_row("link"),
    "token_unreadable": token_row("unreadable"),
    "token_damaged": token_row("damaged"),
}


def trusted_bundle(tmp, cert):
    """The system's authorities and the test's certificate, in one file."""
    system = "/etc/ssl/certs/ca-certificates.crt"  # Debian's ca-certificates
    with open(system, "rb") as f:
        authorities = f.read()
    count = authorities.count(b"-----BEGIN CERTIFICATE-----")
    if count < 50:
        raise SystemExit("FAIL: %s holds %d authorities: not the system's store" % (system, count))
    bundle = os.path.join(tmp, "trusted.pem")
    with open(bundle, "wb") as f, open(cert, "rb") as c:
        f.write(authorities + c.read())
    return bundle


def main():
    global BUILD, ROW, ROUND, VERIFY, TLS, WINE
    BUILD, ROW = sys.argv[1], sys.argv[2]
    ROUND = os.path.join(BUILD, "tests", "board_client", "board_round")
    if sys.argv[3:4] == ["wine"]:
        ROUND, WINE = os.path.join(sys.argv[4], "board_round.exe"), True
    VERIFY = os.path.join(BUILD, "game", "vextorm-verify")
    tmp = tempfile.mkdtemp(prefix="vextorm_board_")
    try:
        if sys.argv[3:] == ["tls"]:
            cert, key = test_certificate(tmp)
            TLS = (cert, key, trusted_bundle(tmp, cert))
        base = Run(os.path.join(tmp, "base"))
        check(base.rounds >= 2 and not base.lines, "without a board: %d rounds, lines %s" % (base.rounds, base.lines))
        ROWS[ROW](tmp, base)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("board_client.%s%s: ok%s" % ("tls." if TLS else "", ROW, " under wine" if WINE else ""))


if __name__ == "__main__":
    main()
