#!/usr/bin/env python3
"""Hostile input to the real vextorm-board: malformed JSON and HTTP, huge headers,
slow clients (the board serves others meanwhile), SQL and HTML in names and
parameters, path tricks in /v1/replays/ and /play/, and, when the test is root (mount
namespaces of its own), a full disk and a read-only database: clear errors, nothing
lost, and rounds stored again once there is room.

    hostile_test.py BUILD_DIR ROUNDS_DIR [--postgres]

With --postgres on a real PostgreSQL: its data directory on a small tmpfs filled up
under the running board, then the same server restarted as a standby, the read-only
PostgreSQL: every write of every session refused, as on a replica (where
default_transaction_read_only would be a default that any session may lift). On
SQLite the file's own small tmpfs, then a copy of it mounted read-only; idle
connections, bodies and HTTPS too.
"""
import http.client
import os
import select
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_lib import Board, Clock, Failure, check, frames_of, load_rounds, log, play, token  # noqa: E402

SEEDS = [1001, 1002, 1003]


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    build, rounds_dir = sys.argv[1], sys.argv[2]
    postgres = "--postgres" in sys.argv[3:]
    rounds = load_rounds(rounds_dir)
    by_seed = {s: rounds["seed-%d" % s] for s in SEEDS}
    tmp = tempfile.mkdtemp(prefix="vxh-")
    os.chmod(tmp, 0o755)
    try:
        web = os.path.join(tmp, "web")
        os.makedirs(os.path.join(web, "sub"))
        for name, text in [("index.html", "<!doctype html><title>game</title>"), ("a.js", "//js"),
                           (".hidden", "secret"), ("sub/x.js", "//sub")]:
            with open(os.path.join(web, name), "w") as f:
                f.write(text)
        with open(os.path.join(tmp, "outside.txt"), "w") as f:
            f.write("outside")
        os.symlink(os.path.join(tmp, "outside.txt"), os.path.join(web, "link.js"))
        clock = Clock(tmp)
        if postgres:
            from pg import Postgres
            pg = Postgres()
            where = ["--db", pg.url]
        else:
            where = ["--data", os.path.join(tmp, "data")]
        board = Board(build, where, clock=clock, seeds=SEEDS, name="hostile",
                      extra=["--web", web, "--requests-per-second", "0", "--connections-per-ip", "64"])
        try:
            requests(board, clock, by_seed, tmp)
        except BaseException as e:
            said(e, board)
            raise
        finally:
            board.stop()
            if postgres:
                pg.close()
        if postgres:
            if os.geteuid() == 0:
                full_disk_postgres(build, clock, by_seed)
            else:
                log("not root: PostgreSQL's full disk needs a mount namespace, left out")
        else:
            idle(build, tmp)
            bodies(build, tmp)
            tls(build, tmp)
            if os.geteuid() == 0:
                full_disk(build, tmp, clock, by_seed)
            else:
                log("not root: the full disk and the read-only database need a mount namespace, left out")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    log("hostile input holds")


def said(e, board):
    """A failure's own line first, then the board's log: a run's report shows a
    failing test's first lines."""
    if isinstance(e, Failure):
        print("FAIL: %s" % e, file=sys.stderr)
        e.said = True
    print("--- the board's log, last lines\n" + board.stderr()[-4000:], file=sys.stderr)


def serves_again(board, seconds=10):
    """The board answers again soon after a storm of connections from this address
    (libmicrohttpd counts a closed one against the address until it has cleaned it up)."""
    end = time.monotonic() + seconds
    while True:
        try:
            if board.request("GET", "/v1/health", timeout=5).status == 200:
                return
        except OSError:
            pass
        check(time.monotonic() < end, "the board does not answer again")
        time.sleep(0.05)


def requests(board, clock, by_seed, tmp):
    tok = token()
    t, put = play(board, clock, tok, by_seed, name="OK ")
    check(board.settle(tok, put.json["submission"])["state"] == "verified", "a round to keep")
    # ---- malformed HTTP: answered or closed, and the board serves on
    answers = []
    for raw in [b"GARBAGE\r\n\r\n", b"GET / HTTP/9.9\r\nHost: x\r\n\r\n", b"\x16\x03\x01\x00\xa5\x01\x00\x00",
                b"GET /v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
                b"POST /v1/tickets HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
                b"GET /v1/health HTTP/1.1\r\n" + b"X: " + b"a" * 200000 + b"\r\n\r\n",
                b"GET /v1/health HTTP/1.1\r\n" + b"".join(b"H%d: v\r\n" % i for i in range(20000)) + b"\r\n"]:
        started = time.monotonic()
        a = board.raw(raw, timeout=1)
        answers.append("%r: %r in %.1f s" % (raw[:12], a.status, time.monotonic() - started))
        check(a.status in (0, 400, 405, 413, 414, 431, 505), "malformed %r: %r" % (raw[:30], a))
        check(board.request("GET", "/v1/health").status == 200, "serves on after %r" % raw[:30])
    log("malformed HTTP: " + "; ".join(answers))
    # Huge headers from many clients at once leave the board's memory where it was.
    before = rss_kib(board.proc.pid)
    huge = b"GET / HTTP/1.1\r\nHost: x\r\nX: " + b"a" * (1 << 20) + b"\r\n\r\n"
    threads = [threading.Thread(target=board.raw, args=(huge,)) for _ in range(32)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    after = rss_kib(board.proc.pid)
    check(after - before < 32 * 1024, "memory after huge headers: %d KiB, then %d KiB" % (before, after))
    serves_again(board)

    # ---- malformed JSON
    tok = token()
    for body in [b"", b"{", b"[]", b"null", b'{"version": 1}', b'{"version": "1.0.0"', b"[" * 16000,
                 b'{"version": "1.0.0\x00"}', b"\xff\xfe", b'{"version": "\\ud800"}']:
        a = board.request("POST", "/v1/tickets", body, token=tok, headers={"Content-Type": "application/json"})
        check(a.status in (400, 409) and a.json["error"] in ("request", "version"), "JSON %r: %r" % (body[:20], a))
    a = board.mark(tok, "0" * 32, 600, "0" * 16)
    check(a.status == 404, "a mark on no ticket: %r" % a)

    # ---- SQL and HTML in names and parameters; path tricks
    before = board.request("GET", "/v1/board").json
    quote = "%27%20OR%20%271%27%3D%271"
    for path, status, word in [
            ("/v1/board?period=all%27%20OR%201%3D1--", 400, "request"),
            ("/v1/board?limit=1;DROP%20TABLE%20submissions", 400, "request"),
            ("/v1/board?offset=" + quote, 400, "request"),
            ("/v1/submissions/" + quote, 401, "token"),
            ("/v1/replays/" + quote, 404, "not_found"),
            ("/v1/replays/../../etc/passwd", 404, "not_found"),
            ("/v1/replays/%2e%2e%2f%2e%2e%2fboard.db", 404, "not_found"),
            ("/v1/replays/" + "A" * 64, 404, "not_found"),
            ("/v1/replays/" + "a" * 63, 404, "not_found"),
            ("/v1/replays/" + "a" * 65, 404, "not_found"),
            ("/v1/replays/" + before["entries"][0]["replay"] + "%00", 404, "not_found"),
            ("/v1/replays/" + before["entries"][0]["replay"] + "/x", 404, "not_found"),
            ("/play/../data/board.db", 404, "not_found"),
            ("/play/%2e%2e/data/board.db", 404, "not_found"),
            ("/play/..%2fdata%2fboard.db", 404, "not_found"),
            ("/play/.hidden", 404, "not_found"),
            ("/play/sub/x.js", 404, "not_found"),
            ("/play/sub", 404, "not_found"),
            ("/play/link.js", 404, "not_found"),
            ("/play/index.html%00.js", 404, "not_found"),
            ("/play//etc/passwd", 404, "not_found"),
            ("/%2e%2e/etc/passwd", 404, "not_found")]:
        a = board.request("GET", path)
        check(a.status == status and a.json["error"] == word, "%s: %r" % (path, a))
    for ticket in ["x' OR '1'='1", "<script>", "0" * 32 + "'--"]:
        a = board.request("PUT", "/v1/tickets/%s/replay" % ticket.replace(" ", "%20").replace("'", "%27"), b"x",
                          token=token())
        check(a.status == 404 and a.json["error"] == "ticket", "ticket %r: %r" % (ticket, a))
    for name in ["<b>", "'--", "a;b", "ABCD", "ab", "ÀB", "A%20"]:
        tok = token()
        tk = board.ticket(tok)
        a = board.request("PUT", "/v1/tickets/%s/replay" % tk["ticket"], by_seed[tk["seed"]], token=tok,
                          headers={"X-Vextorm-Name": name.encode("utf-8").decode("latin-1")})
        check(a.status == 400 and a.json["error"] == "request", "name %r: %r" % (name, a))
    after = board.request("GET", "/v1/board").json
    check(after == before, "the board is as it was")
    check(board.request("GET", "/v1/replays/" + before["entries"][0]["replay"]).status == 200, "the replay is there")
    a = board.request("GET", "/play/")
    check(a.status == 200 and a.headers["content-type"].startswith("text/html") and b"game" in a.body, "/play/: %r" % a)
    a = board.request("GET", "/play/a.js")
    check(a.status == 200 and a.headers["content-type"].startswith("text/javascript"), "/play/a.js: %r" % a)
    a = board.request("GET", "/")
    check(a.status == 200 and "script-src 'self'" in a.headers.get("content-security-policy", ""), "the page's CSP")

    # Last on this board: libmicrohttpd counts a closed connection against its address
    # until it has cleaned it up, so nothing after this storm would be served at once.
    # The storm comes from an address of its own for the same reason: the requests above
    # may still count against theirs.
    # ---- slow clients: a line of header a second each; another address is served at once
    slow = []
    made = 0
    for _ in range(72):
        try:
            s = socket.create_connection(("127.0.0.1", board.port), timeout=5, source_address=("127.0.0.3", 0))
            s.sendall(b"GET /v1/health HTTP/1.1\r\nHost: x\r\n")
            slow.append(s)
            made += 1
        except OSError:
            pass
    for _ in range(3):
        for s in slow:
            try:
                s.sendall(b"X-Slow: 1\r\n")
            except OSError:
                pass
        other = socket.socket()
        other.bind(("127.0.0.2", 0))
        other.settimeout(5)
        started = time.monotonic()
        other.connect(("127.0.0.1", board.port))
        other.sendall(b"GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        reply = other.recv(4096)
        other.close()
        check(reply.startswith(b"HTTP/1.1 200") and time.monotonic() - started < 2,
              "served beside slow clients: %r" % reply[:40])
        time.sleep(0.3)  # the slow clients' pace
    # Past 64 connections (this board's limit) from one address, the rest are closed at
    # once: exactly those past the limit, but not by their order of arrival, since the
    # board's threads accept side by side and one may count a later connection first.
    # All at once: one by one, the last would have been silent past the idle limit.
    started = time.monotonic()
    closed = {}
    while len(closed) < made - 64 and time.monotonic() - started < 5:
        readable, _, _ = select.select([s for s in slow if s not in closed], [], [], 0.2)
        for s in readable:
            try:
                gone = s.recv(1) == b""
            except OSError:
                gone = True
            if gone:
                closed[s] = time.monotonic() - started
    # Then none of the kept ones goes.
    readable, _, _ = select.select([s for s in slow if s not in closed], [], [], 0.3)
    which = sorted((slow.index(s), round(t, 2)) for s, t in closed.items())
    check(made == 72 and len(closed) == 8 and not readable,
          "72 connections from one address past its limit of 64: %d made, %d closed (index, seconds): %r, "
          "%d more answered" % (made, len(closed), which, len(readable)))
    for s in slow:
        s.close()



def idle(build, tmp):
    """A connection that sends nothing, or half a request, is closed after --idle-seconds."""
    board = Board(build, ["--data", os.path.join(tmp, "idle")], name="idle", extra=["--idle-seconds", "1"])
    try:
        for sent in (b"", b"GET /v1/health HTTP/1.1\r\nHost: x\r\n"):
            s = socket.create_connection(("127.0.0.1", board.port), timeout=10)
            s.sendall(sent)
            started = time.monotonic()
            try:
                got = s.recv(4096)
            except OSError:
                got = b""
            took = time.monotonic() - started
            s.close()
            check(got == b"" and 0.5 < took < 5, "a silent connection: %r after %.1f s" % (got, took))
    finally:
        board.stop()


def bodies(build, tmp):
    """Slow uploads together hold at most --bodies-mib: one past it is told to come back."""
    board = Board(build, ["--data", os.path.join(tmp, "bodies")], name="bodies", extra=["--bodies-mib", "1"])
    try:
        head = b"PUT /v1/tickets/%s/replay HTTP/1.1\r\nHost: x\r\nContent-Length: 900000\r\n\r\n" % (b"0" * 32)
        first = socket.create_connection(("127.0.0.1", board.port), timeout=10)
        first.sendall(head + b"\0" * 1000)
        time.sleep(0.3)  # the first upload is under way
        a = board.raw(head + b"\0" * 1000, timeout=5)
        check(a.status == 503 and a.json["error"] == "limit" and a.headers.get("retry-after"),
              "an upload past what the bodies may hold: %r" % a)
        first.close()
        time.sleep(0.3)
        a = board.raw(head + b"\0" * 900000, timeout=10)
        check(a.status == 401, "the room given back once the first went: %r" % a)
    finally:
        board.stop()


def tls(build, tmp):
    """HTTPS from the board itself, with a certificate and key the test makes."""
    cert, key = os.path.join(tmp, "cert.pem"), os.path.join(tmp, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                    "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
    proc = subprocess.Popen([os.path.join(build, "game", "vextorm-board"), "--listen", "127.0.0.1:0", "--data",
                             os.path.join(tmp, "tls"), "--tls-cert", cert, "--tls-key", key],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        url = proc.stdout.readline().strip()
        check(url.startswith("https://127.0.0.1:"), "no HTTPS address: %r" % url)
        port = int(url.rstrip("/").rsplit(":", 1)[1])
        context = ssl.create_default_context(cafile=cert)
        c = http.client.HTTPSConnection("127.0.0.1", port, context=context, timeout=10)
        c.request("GET", "/v1/health")
        r = c.getresponse()
        check(r.status == 200 and b'"ok":true' in r.read(), "health over HTTPS")
        c.close()
        # Plain HTTP to the HTTPS port is no request.
        plain = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
        try:
            plain.request("GET", "/v1/health")
            check(plain.getresponse().status != 200, "plain HTTP answered on the HTTPS port")
        except (OSError, http.client.HTTPException):
            pass
        plain.close()
    finally:
        proc.terminate()
        proc.wait(20)
    bad = subprocess.run([os.path.join(build, "game", "vextorm-board"), "--listen", "127.0.0.1:0", "--data",
                          os.path.join(tmp, "tls"), "--tls-cert", cert, "--tls-key", cert],
                         capture_output=True, text=True, timeout=30)
    check(bad.returncode == 1 and bad.stderr.count("\n") == 1, "a key that is no key: %r" % bad.stderr)
    log("HTTPS holds")


def disk_fills(board, clock, by_seed, fill, room):
    """A round stored, then the database's disk filled up under the running board: a
    round cannot be stored, and says so; the board still reads; once there is room
    again a round is stored and verified. Returns the rounds on the board."""
    tok = token()
    t, put = play(board, clock, tok, by_seed, name="ONE")
    check(board.settle(tok, put.json["submission"])["state"] == "verified", "a round before the disk fills")
    fill()
    # What still fits in pages the database had is stored and kept; the first that
    # does not fit is refused with the generic word.
    kept, failed = [], None
    for _ in range(20):
        tok = token()
        a = board.request("POST", "/v1/tickets", {"version": "1.0.0"}, token=tok)
        if a.status != 201:
            failed = a
            break
        t = a.json
        clock.advance(frames_of(by_seed[t["seed"]]) / 60 + 10)
        failed = board.put(tok, t["ticket"], by_seed[t["seed"]], name="TWO")
        if failed.status != 202:
            break
        kept.append((tok, failed.json["submission"]))
    check(failed is not None and failed.status == 503 and failed.json["error"] == "unavailable",
          "full disk: %r after %d rounds stored" % (failed, len(kept)))
    log("the disk full: %d rounds stored, then %r" % (len(kept), failed))
    a = board.request("GET", "/v1/board")
    check(a.status == 200 and a.json["total"] >= 1, "reads on a full disk: %r" % a)
    room()
    for tok, sub in kept:
        check(board.settle(tok, sub)["state"] == "verified", "a round stored on the full disk, once there is room")
    tok = token()
    t, put = play(board, clock, tok, by_seed, name="TWO")
    check(put.status == 202 and board.settle(tok, put.json["submission"])["state"] == "verified",
          "a round once there is room: %r" % put)
    total = 2 + len(kept)
    a = board.request("GET", "/v1/board")
    check(a.status == 200 and a.json["total"] == total, "all the rounds kept: %r, %d stored" % (a, total))
    return total


def read_only(board, total):
    """A board on a read-only database: it reads what was stored, refuses a write clearly."""
    a = board.request("GET", "/v1/board")
    check(a.status == 200 and a.json["total"] == total, "reads on a read-only database: %r" % a)
    check(board.request("GET", "/v1/replays/" + a.json["entries"][0]["replay"]).status == 200,
          "a replay from a read-only database")
    a = board.request("POST", "/v1/tickets", {"version": "1.0.0"}, token=token())
    check(a.status == 503 and a.json["error"] == "unavailable", "read-only: %r" % a)


def full_disk(build, tmp, clock, by_seed):
    """SQLite: the board's data on a small file system of its own, filled up under
    the running board; then a board on a read-only copy of it."""
    data = os.path.join(tmp, "small")
    os.mkdir(data)
    script = 'mount -t tmpfs -o size=2m,mode=0700 none "$0" && exec "$@"'
    board = Board(build, [], clock=clock, seeds=SEEDS, name="disk",
                  extra=["--data", data, "--requests-per-second", "0"], prefix=["unshare", "-m", "sh", "-c", script, data])
    inside = ["nsenter", "-t", str(board.proc.pid), "-m"]
    try:
        total = disk_fills(board, clock, by_seed,
                           lambda: subprocess.run(inside + ["sh", "-c", "dd if=/dev/zero of=%s/filler bs=64k 2>/dev/null; sync" % data]),
                           lambda: subprocess.run(inside + ["rm", "-f", data + "/filler"], check=True))
        # A copy of the database as it stands, its write-ahead log and all, for the read-only board.
        copy = os.path.join(tmp, "readonly")
        os.mkdir(copy)
        subprocess.run(inside + ["cp", "-a", data + "/.", copy], check=True)
    except BaseException as e:
        said(e, board)
        raise
    finally:
        board.stop()
    # The same database, read-only under a board started on it.
    script = 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"'
    board = Board(build, [], clock=clock, seeds=SEEDS, name="readonly", extra=["--data", copy],
                  prefix=["unshare", "-m", "sh", "-c", script, copy])
    try:
        read_only(board, total)
    except BaseException as e:
        said(e, board)
        raise
    finally:
        board.stop()


def full_disk_postgres(build, clock, by_seed):
    """PostgreSQL: its data directory on a small file system of its own, filled up
    under the running board; then the same server as a standby, which refuses every
    write as a read-only database does, under a board started on it."""
    from pg import Postgres
    pg = Postgres(small_mib=64)
    try:
        board = Board(build, ["--db", pg.url], clock=clock, seeds=SEEDS, name="pgdisk",
                      extra=["--requests-per-second", "0"])
        try:
            total = disk_fills(board, clock, by_seed, pg.fill, pg.room)
        except BaseException as e:
            said(e, board)
            raise
        finally:
            board.stop()
        pg.read_only()
        board = Board(build, ["--db", pg.url], clock=clock, seeds=SEEDS, name="pgreadonly")
        try:
            read_only(board, total)
        except BaseException as e:
            said(e, board)
            raise
        finally:
            board.stop()
    except BaseException:
        print("--- PostgreSQL's log, last lines\n" + open(os.path.join(pg.dir, "log")).read()[-3000:], file=sys.stderr)
        raise
    finally:
        pg.close()


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        if not getattr(e, "said", False):
            print("FAIL: %s" % e, file=sys.stderr)
        sys.exit(1)
