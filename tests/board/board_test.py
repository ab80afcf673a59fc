#!/usr/bin/env python3
"""The board's table of cases on the real vextorm-board, on a real SQLite file
(or, with --postgres, a real PostgreSQL the test starts): honest rounds verify and
rank in order, and each of the refusals comes with its word. Every time rule is
driven through the board's test clock, never by sleeping.

    board_test.py BUILD_DIR ROUNDS_DIR [--postgres]
"""
import os
import pwd
import shutil
import signal
import socket
import sqlite3
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_lib import (Board, Clock, Failure, check, claims_of, frames_of, load_rounds, log, mark_hash, play,  # noqa: E402
                       seal, token, with_int)

SEEDS = [1001, 1002, 1003]


def main():
    build, rounds_dir = sys.argv[1], sys.argv[2]
    postgres = "--postgres" in sys.argv[3:]
    rounds = load_rounds(rounds_dir)
    by_seed = {s: rounds["seed-%d" % s] for s in SEEDS}
    tmp = tempfile.mkdtemp(prefix="vxb-")
    os.chmod(tmp, 0o755)  # the sandboxed verifier's scripts below are run from here
    pg = None
    try:
        if postgres:
            from pg import Postgres
            pg = Postgres()
            where = ["--db", pg.url]
        else:
            where = ["--data", os.path.join(tmp, "data")]
        clock = Clock(tmp)
        board = Board(build, where, clock=clock, seeds=SEEDS,
                      extra=["--workers", "2", "--tickets-per-hour", "6", "--requests-per-second", "0",
                             "--allow-origin", "https://game.example"])
        try:
            cases(board, clock, by_seed, rounds)
            busy = subprocess.run([board.binary, "--listen", "127.0.0.1:%d" % board.port] + where,
                                  capture_output=True, text=True, timeout=30)
            check(busy.returncode == 1 and busy.stderr.count("\n") == 1 and "in use" in busy.stderr,
                  "a busy port: %r" % busy.stderr)
            if not postgres:
                kept(os.path.join(tmp, "data", "board.db"), board, clock)
        except BaseException:
            print(board.stderr(), file=sys.stderr)
            raise
        finally:
            board.stop()
        limits(build, tmp, clock, by_seed, pg)
    finally:
        if pg:
            pg.close()
        shutil.rmtree(tmp, ignore_errors=True)
    log("board cases hold")


def refused(board, tok, answer, word):
    check(answer.status == 202, "not taken: %r" % answer)
    got = board.settle(tok, answer.json["submission"])
    check(got["state"] == "refused" and got["reason"] == word, "expected refused %s, got %r" % (word, got))


def cases(board, clock, by_seed, rounds):
    a = board.request("GET", "/v1/health")
    check(a.status == 200 and a.json == {"ok": True, "version": "1.0.0", "games": ["1.0.0"]}, "health: %r" % a)

    # ---- honest rounds verify and rank in order
    honest = []
    # Sent as written, with _ for a space, and trimmed as HTTP trims a header.
    for i, (name, sent) in enumerate([("AAA", "AAA"), ("B B", "B_B"), ("C1 ", "C1 ")]):
        tok = token()
        t, put = play(board, clock, tok, by_seed, name=sent)
        check(put.status == 202 and put.json["state"] == "pending", "honest round: %r" % put)
        honest.append((tok, t, put.json["submission"], name))
    scores = []
    for tok, t, sub, name in honest:
        got = board.settle(tok, sub)
        check(got["state"] == "verified" and got["reason"] == "", "honest round refused: %r" % got)
        check(got["score"] == claims_of(by_seed[t["seed"]])[0], "its score: %r" % got)
        scores.append((got["score"], got["rank"], got["of"], name, t["seed"]))
    order = sorted(scores, key=lambda s: -s[0])
    for rank, s in enumerate(order, 1):
        check(s[1] <= 3 and s[2] >= 1, "rank %r" % (s,))
    top = board.request("GET", "/v1/board?period=all&limit=10").json
    check(top["total"] == 3, "three on the board: %r" % top)
    check([e["score"] for e in top["entries"]] == [s[0] for s in order], "board order: %r" % top)
    check([e["rank"] for e in top["entries"]] == [1, 2, 3], "ranks: %r" % top)
    check([e["name"] for e in top["entries"]] == [s[3] for s in order], "names: %r" % top)
    first = top["entries"][0]
    want = by_seed[order[0][4]]
    check(first["frames"] == frames_of(want) and first["kills"] == claims_of(want)[1] and first["flags"] == [],
          "entry: %r" % first)
    got = board.request("GET", "/v1/replays/" + first["replay"])
    check(got.status == 200 and got.body == want, "the replay's bytes")
    # The latest submission's own answer ranks it among the others.
    final = board.settle(honest[-1][0], honest[-1][2])
    check(final["of"] == 3 and final["rank"] == 1 + [s[0] for s in order].index(final["score"]), "rank: %r" % final)
    page = board.request("GET", "/v1/board?period=all&limit=1&offset=1").json
    check(len(page["entries"]) == 1 and page["entries"][0]["rank"] == 2, "offset: %r" % page)

    # ---- the same bytes again: the same answer; other bytes: 409
    tok, t, sub, name = honest[0]
    again = board.put(tok, t["ticket"], by_seed[t["seed"]], name=name)
    check(again.status == 202 and again.json["submission"] == sub and again.json["state"] == "verified",
          "the same replay again: %r" % again)
    other = board.put(tok, t["ticket"], with_int(by_seed[t["seed"]], 100, 1))
    check(other.status == 409 and other.json["error"] == "ticket", "a reused ticket: %r" % other)

    # ---- refused with its word: tampered claims, resealed
    for what, offset, delta, word in [("score", 100, 1, "mismatch"), ("kills", 108, 1, "mismatch"),
                                      ("frames", 96, -1, "damaged")]:
        tok = token()
        t, put = play(board, clock, tok, by_seed,
                      data=lambda own, t, o=offset, d=delta: with_int(own, o, int.from_bytes(own[o:o + 4], "little", signed=True) + d),
                      marks=False)
        log("tampered %s" % what)
        refused(board, tok, put, word)

    # ---- another ticket's seed; a carried field that is not the board's
    tok = token()
    t, put = play(board, clock, tok, by_seed, data=lambda own, t: by_seed[SEEDS[(SEEDS.index(t["seed"]) + 1) % 3]],
                  marks=False)
    refused(board, tok, put, "seed")
    tok = token()
    t, put = play(board, clock, tok, by_seed, data=lambda own, t: rounds["carried-1001"], marks=False)
    if t["seed"] != 1001:  # the carried round is made on 1001; on another ticket the seed refuses it first
        pass
    refused(board, tok, put, "seed")
    # The carried round on a ticket of its own seed: refused for its carry alone.
    while True:
        tok = token()
        t = board.ticket(tok)
        if t["seed"] == 1001:
            break
    clock.advance(600)
    refused(board, tok, board.put(tok, t["ticket"], rounds["carried-1001"]), "seed")

    # ---- expired, foreign and given-up tickets
    tok = token()
    t = board.ticket(tok)
    clock.advance(2 * 3600 + 1)
    a = board.put(tok, t["ticket"], by_seed[t["seed"]])
    check(a.status == 409 and a.json["error"] == "ticket", "an expired ticket: %r" % a)
    tok, thief = token(), token()
    t = board.ticket(tok)
    clock.advance(600)
    a = board.put(thief, t["ticket"], by_seed[t["seed"]])
    check(a.status == 404 and a.json["error"] == "ticket", "a foreign ticket: %r" % a)
    a = board.mark(thief, t["ticket"], 600, mark_hash(by_seed[t["seed"]], 600))
    check(a.status == 404 and a.json["error"] == "ticket", "a foreign ticket's mark: %r" % a)
    tok = token()
    oldest = board.ticket(tok)
    board.ticket(tok)
    board.ticket(tok)  # a third abandons the oldest without a replay
    clock.advance(600)
    a = board.put(tok, oldest["ticket"], by_seed[oldest["seed"]])
    check(a.status == 409 and a.json["error"] == "ticket", "an abandoned ticket: %r" % a)

    # ---- faster than real time: the replay, or a mark
    tok = token()
    t = board.ticket(tok)
    own = by_seed[t["seed"]]
    clock.advance(frames_of(own) / 63 - 10)
    refused(board, tok, board.put(tok, t["ticket"], own), "time")
    tok = token()
    t = board.ticket(tok)
    own = by_seed[t["seed"]]
    clock.advance(6000 / 63 - 10)
    check(board.mark(tok, t["ticket"], 6000, mark_hash(own, 6000)).status == 204, "a fast mark is taken")
    clock.advance(600)
    refused(board, tok, board.put(tok, t["ticket"], own), "time")

    # ---- marks: one that disagrees with the replay; out of order; after the replay
    tok = token()
    t = board.ticket(tok)
    own = by_seed[t["seed"]]
    clock.advance(20)
    check(board.mark(tok, t["ticket"], 600, "0123456789abcdef").status == 204, "a wrong mark is taken")
    a = board.mark(tok, t["ticket"], 600, mark_hash(own, 600))
    check(a.status == 409 and a.json["error"] == "mark", "a mark again: %r" % a)
    a = board.mark(tok, t["ticket"], 601, mark_hash(own, 600))
    check(a.status == 400 and a.json["error"] == "request", "a mark off the 600s: %r" % a)
    clock.advance(600)
    refused(board, tok, board.put(tok, t["ticket"], own), "mismatch")
    a = board.mark(tok, t["ticket"], 1200, mark_hash(own, 1200))
    check(a.status == 409 and a.json["error"] == "mark", "a mark after the replay: %r" % a)

    # ---- damaged files and a game version this board cannot verify
    for what, change in [("a flipped byte", lambda d: d[:200] + bytes([d[200] ^ 1]) + d[201:]),
                         ("cut short", lambda d: d[:len(d) // 2]),
                         ("not a replay", lambda d: b"<html>" * 100),
                         ("game 9.9.9", lambda d: seal(d[:12] + b"9.9.9".ljust(16, b"\0") + d[28:]))]:
        tok = token()
        t = board.ticket(tok)
        clock.advance(600)
        log("damaged: %s" % what)
        refused(board, tok, board.put(tok, t["ticket"], change(by_seed[t["seed"]])), "damaged")

    # ---- 1 MiB + 1 byte
    tok = token()
    t = board.ticket(tok)
    big = b"\0" * ((1 << 20) + 1)
    head = ("PUT /v1/tickets/%s/replay HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer %s\r\n"
            "Content-Type: application/octet-stream\r\n" % (t["ticket"], tok)).encode()
    a = board.raw(head + b"Content-Length: %d\r\n\r\n" % len(big) + big)
    check(a.status == 413 and a.json["error"] == "limit", "1 MiB + 1, its length declared: %r" % a)
    a = board.raw(head + b"Transfer-Encoding: chunked\r\n\r\n" + b"%x\r\n" % len(big) + big + b"\r\n0\r\n\r\n")
    check(a.status == 413 and a.json["error"] == "limit", "1 MiB + 1, chunked: %r" % a)

    # ---- unmarked: verified, flagged, hidden until the operator shows it
    tok = token()
    t, put = play(board, clock, tok, by_seed, marks=False, name="UNM")
    got = board.settle(tok, put.json["submission"])
    check(got["state"] == "verified" and got["flags"] == ["unmarked"], "unmarked: %r" % got)
    check(board.request("GET", "/v1/board").json["total"] == 3, "an unmarked round is not listed")
    shown = board.command("--unhide", put.json["submission"])
    check(shown.returncode == 0, "--unhide: %s" % shown.stderr)
    listed = board.request("GET", "/v1/board").json
    check(listed["total"] == 4 and "UNM" in [e["name"] for e in listed["entries"]], "shown: %r" % listed)
    unm = [e["replay"] for e in listed["entries"] if e["name"] == "UNM"][0]
    hidden = board.command("--hide", put.json["submission"])
    check(hidden.returncode == 0 and board.request("GET", "/v1/board").json["total"] == 3, "--hide by id")
    # By the replay's hash too (every round of those bytes).
    other = [e["replay"] for e in listed["entries"] if e["replay"] != unm][0]
    check(board.command("--hide", other).returncode == 0, "--hide by hash")
    check(other not in [e["replay"] for e in board.request("GET", "/v1/board").json["entries"]], "hidden by hash")
    check(board.command("--unhide", other).returncode == 0 and board.request("GET", "/v1/board").json["total"] == 3,
          "--unhide by hash")
    check(board.command("--hide", "nothing").returncode == 1, "--hide of no round fails")

    # ---- slow: marks at 40 frames a second; flagged, verified and listed all the same
    tok = token()
    t, put = play(board, clock, tok, by_seed, name="SLO", pace=40.0)
    got = board.settle(tok, put.json["submission"])
    check(got["state"] == "verified" and got["flags"] == ["slow"], "slow: %r" % got)
    listed = board.request("GET", "/v1/board?limit=100").json
    check(listed["total"] == 4 and [e["flags"] for e in listed["entries"] if e["name"] == "SLO"] == [["slow"]],
          "a slow round is listed, flagged: %r" % listed)
    board.command("--hide", put.json["submission"])

    # ---- the request's own faults, each a JSON error with its word
    tok = token()
    for method, path, body, headers, status, word in [
            ("POST", "/v1/tickets", {"version": "1.0.0"}, {}, 401, "token"),
            ("POST", "/v1/tickets", b"{not json", {"Authorization": "Bearer " + tok}, 400, "request"),
            ("POST", "/v1/tickets", {"version": "0.0.1"}, {"Authorization": "Bearer " + tok}, 409, "version"),
            ("POST", "/v1/tickets", {"version": "1.0.0"}, {"Authorization": "Bearer " + tok.upper()}, 401, "token"),
            ("GET", "/v1/board?period=year", None, {}, 400, "request"),
            ("GET", "/v1/board?limit=101", None, {}, 400, "request"),
            ("GET", "/v1/board?offset=-1", None, {}, 400, "request"),
            ("DELETE", "/v1/board", None, {}, 405, "method"),
            ("GET", "/v1/replays/" + "0" * 64, None, {}, 404, "not_found"),
            ("GET", "/v1/nothing", None, {}, 404, "not_found"),
            ("OPTIONS", "/v1/tickets", None, {"Origin": "https://elsewhere.example"}, 403, "origin")]:
        a = board.request(method, path, body, headers=headers)
        check(a.status == status and a.json["error"] == word and a.json["detail"],
              "%s %s: %r, not %d %s" % (method, path, a, status, word))
    # CORS for the origin named, and for no other.
    a = board.request("OPTIONS", "/v1/tickets", headers={"Origin": "https://game.example",
                                                         "Access-Control-Request-Method": "POST"})
    check(a.status == 204 and a.headers.get("access-control-allow-origin") == "https://game.example" and
          "Authorization" in a.headers.get("access-control-allow-headers", ""), "a preflight allowed: %r" % a.headers)
    a = board.request("GET", "/v1/board", headers={"Origin": "https://game.example"})
    check(a.headers.get("access-control-allow-origin") == "https://game.example", "CORS on an answer")
    a = board.request("GET", "/v1/board", headers={"Origin": "https://elsewhere.example"})
    check("access-control-allow-origin" not in a.headers, "CORS for an origin not named")
    tok = token()
    bad = board.put(tok, board.ticket(tok)["ticket"], by_seed[1001], name="a<b")
    check(bad.status == 400 and bad.json["error"] == "request", "a name not of A-Z, 0-9 or space: %r" % bad)
    # Six tickets an hour for a token here; the seventh waits.
    for i in range(5):
        board.ticket(tok)
    a = board.request("POST", "/v1/tickets", {"version": "1.0.0"}, token=tok)
    check(a.status == 429 and a.json["error"] == "limit" and a.headers.get("retry-after"), "over the limit: %r" % a)

    # ---- the periods, on the clock
    check(board.request("GET", "/v1/board?period=day").json["total"] == 3, "today")
    clock.advance(2 * 86400)
    check(board.request("GET", "/v1/board?period=day").json["total"] == 0, "not today")
    check(board.request("GET", "/v1/board?period=week").json["total"] == 3, "this week")
    clock.advance(7 * 86400)
    check(board.request("GET", "/v1/board?period=week").json["total"] == 0, "not this week")

    # The same replay again, past a day after it came: its ticket is spent.
    tok, t, sub, name = honest[0]
    a = board.put(tok, t["ticket"], by_seed[t["seed"]], name=name)
    check(a.status == 409 and a.json["error"] == "ticket", "the same replay after 24 hours: %r" % a)

    stats = board.command("--stats")
    check(stats.returncode == 0 and "verified 5" in stats.stdout and "queue: 0 pending" in stats.stdout,
          "--stats: %s" % stats.stdout)


def kept(path, board, clock):
    """What the SQLite file keeps of the players: no token, only its hash, and a
    network's prefix no longer than the hour its limit needs."""
    tok = token()
    board.ticket(tok)
    with open(path, "rb") as f:
        raw = f.read()
    for side in ("-wal", ""):
        if os.path.exists(path + side):
            with open(path + side, "rb") as f:
                raw += f.read()
    check(tok.encode() not in raw, "a token is stored as it is")
    db = sqlite3.connect(path, timeout=10)
    prefixes = db.execute("SELECT prefix, at_ms FROM prefixes").fetchall()
    db.close()
    check(prefixes == [("127.0.0.0/24", clock.ms)], "the prefixes kept: %r" % prefixes)


def limits(build, tmp, clock, by_seed, pg):
    """Requests past the rate a network may send; a verifier that hangs and one that
    crashes: each submission is tried three times, then refused as limit, and the
    board serves on."""
    place = (lambda name: ["--db", pg.url]) if pg else (lambda name: ["--data", os.path.join(tmp, name)])
    board = Board(build, place("rate"), name="rate", extra=["--requests-per-second", "5"])
    try:
        answers = [board.request("GET", "/v1/health") for _ in range(20)]
        slowed = [a for a in answers if a.status == 429]
        check(answers[0].status == 200 and slowed and slowed[0].json["error"] == "limit" and
              slowed[0].headers.get("retry-after"), "the rate per second: %r" % answers)
    finally:
        board.stop()
    for kind, body in [("hang", "exec sleep 600\n"), ("crash", "kill -SEGV $$\n")]:
        script = os.path.join(tmp, kind + ".sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(script, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)
        board = Board(build, place(kind), clock=clock, seeds=SEEDS, name=kind,
                      extra=["--test-verifier", script, "--verify-seconds", "0.3"])
        try:
            tok = token()
            t, put = play(board, clock, tok, by_seed, marks=False)
            refused(board, tok, put, "limit")
            log = board.stderr()
            want = "hung" if kind == "hang" else "crashed"
            check(log.count(want) == 3, "three tries, each in the log: %s" % log)
            check(board.request("GET", "/v1/health").status == 200, "the board serves on")
        finally:
            board.stop()
    sandbox(build, tmp, clock, by_seed, place)
    killed(build, clock, by_seed, place)
    board = Board(build, place("stop"), clock=clock, seeds=SEEDS, name="stop",
                  extra=["--test-verifier", os.path.join(tmp, "hang.sh"), "--verify-seconds", "60"])
    try:
        stopping(board, clock, by_seed)
        check("hung" not in board.stderr() and "stopped with the board" in board.stderr(),
              "the stopped verification is no failure: %s" % board.stderr())
    finally:
        board.stop()


# What a verifier finds around itself, in one line: its uid, whether that uid has a
# passwd entry, its PID, the network devices it sees, its limits, its stdin, and
# the owner and mode of the replay it is given. Then a verdict that lies.
PROBE = r"""#!/bin/sh
u=$(id -u)
named=$(grep -c "^[^:]*:[^:]*:$u:" /etc/passwd)
nets=$(tail -n +3 /proc/net/dev | cut -d: -f1 | tr -d ' ' | tr '\n' ,)
echo "uid=$u named=$named pid=$$ nets=$nets as=$(ulimit -v) cpu=$(ulimit -t) files=$(ulimit -n) \
stdin=$(readlink /proc/self/fd/0) file=$(stat -c %u:%a "$1")"
exit 1
"""


def sandbox(build, tmp, clock, by_seed, place):
    """The verifier's sandbox as the verifier sees it, and a verifier whose verdict
    lies (status 0, a line that is not the claims') refused as mismatch."""
    kinds = [("probe", PROBE, "mismatch", ()),
             ("liar", "#!/bin/sh\necho 'verified: score 1, kills 0 0 0 0, 1 frames'\n", "mismatch", ()),
             # A stretch is no round; a verdict not written is none, tried again, then given up.
             ("stretch", "#!/bin/sh\necho 'verified: a stretch cut short'\nexit 3\n", "damaged", ()),
             ("unwritten", "#!/bin/sh\nexit 4\n", "limit", ())]
    if os.geteuid() == 0:
        # A board that is not root, as under systemd's DynamicUser: a user namespace for no network.
        kinds.append(("probe-nobody", PROBE, "mismatch", ("runuser", "-u", "nobody", "--")))
        os.mkdir(os.path.join(tmp, "probe-nobody"))
        nobody = pwd.getpwnam("nobody")
        os.chown(os.path.join(tmp, "probe-nobody"), nobody.pw_uid, nobody.pw_gid)
    for kind, body, word, prefix in kinds:
        script = os.path.join(tmp, kind + ".sh")
        with open(script, "w") as f:
            f.write(body)
        os.chmod(script, 0o755)
        board = Board(build, place(kind), clock=clock, seeds=SEEDS, name=kind, extra=["--test-verifier", script],
                      prefix=prefix)
        try:
            tok = token()
            t, put = play(board, clock, tok, by_seed, marks=False)
            refused(board, tok, put, word)
            log_text = board.stderr()
        finally:
            board.stop()
        if not kind.startswith("probe"):
            continue
        line = log_text[log_text.index("uid="):].split("\n")[0]
        log("the verifier's sandbox: " + line)
        found = dict(part.split("=", 1) for part in line.split())
        if kind == "probe-nobody":
            check(found["uid"] == str(pwd.getpwnam("nobody").pw_uid), "the board's own uid: %s" % line)
        elif os.geteuid() == 0:
            check(int(found["uid"]) >= 61000 and found["named"] == "0", "a uid of no one's: %s" % line)
        else:
            check(found["uid"] == str(os.geteuid()), "the board's own uid: %s" % line)
        check(found["pid"] != "1", "not PID 1: %s" % line)
        check(found["nets"] in ("lo,", ""), "no network but loopback: %s" % line)
        check(found["as"] == str(64 * 1024) and found["cpu"] == "10" and found["files"] == "16", "limits: %s" % line)
        check(found["stdin"] == "/dev/null", "stdin: %s" % line)
        check(found["file"] == "%s:400" % found["uid"], "its private copy: %s" % line)


def killed(build, clock, by_seed, place):
    """A board killed with SIGKILL in the middle of a verification loses nothing: its
    lease expires and the board started again verifies the round, once."""
    args = ["--verify-seconds", "2", "--lease-seconds", "3"]
    board = Board(build, place("killed"), clock=clock, seeds=SEEDS, name="killed", extra=args)
    try:
        tok = token()
        t, put = play(board, clock, tok, by_seed, marks=False)
        check(put.status == 202, "queued: %r" % put)
        end = time.monotonic() + 20
        while not children(board.proc.pid):
            check(time.monotonic() < end, "no verification started")
            time.sleep(0.005)
        board.proc.send_signal(signal.SIGKILL)
        board.proc.wait()
    finally:
        board.stop()
    again = Board(build, place("killed"), clock=clock, seeds=SEEDS, name="killed-again", extra=args)
    try:
        got = again.settle(tok, put.json["submission"])
        check(got["state"] == "verified", "after the kill: %r" % got)
        check(again.stderr().count("submission %s verified" % put.json["submission"]) == 1, "verified once")
    finally:
        again.stop()


def children(pid):
    try:
        return any(open("/proc/%d/task/%s/children" % (pid, t)).read().strip() for t in os.listdir("/proc/%d/task" % pid))
    except OSError:
        return False


def stopping(board, clock, by_seed):
    """SIGTERM: the request in flight is finished, the verification under way
    stopped and its lease given back, uncounted."""
    tok = token()
    t = board.ticket(tok)
    own = by_seed[t["seed"]]
    clock.advance(frames_of(own) / 60 + 10)
    a = board.put(tok, t["ticket"], own)
    check(a.status == 202 and a.json["state"] == "pending", "queued: %r" % a)
    end = time.monotonic() + 20
    while "1 being verified" not in board.command("--stats").stdout:
        check(time.monotonic() < end, "the verification never started")
        time.sleep(0.05)
    tok2 = token()
    t2 = board.ticket(tok2)
    clock.advance(frames_of(by_seed[t2["seed"]]) / 60 + 10)
    body = by_seed[t2["seed"]]
    s = socket.create_connection(("127.0.0.1", board.port), timeout=10)
    s.sendall(("PUT /v1/tickets/%s/replay HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer %s\r\nContent-Length: %d\r\n"
               "X-Vextorm-Name: END\r\n\r\n" % (t2["ticket"], tok2, len(body))).encode() + body[:1000])
    time.sleep(0.3)  # the request is in flight when the signal comes
    board.proc.send_signal(signal.SIGTERM)
    time.sleep(0.3)
    s.sendall(body[1000:])
    reply = s.recv(65536)
    s.close()
    check(reply.startswith(b"HTTP/1.1 202"), "the request in flight at SIGTERM: %r" % reply[:80])
    check(board.proc.wait(20) == 0, "the board did not end well on SIGTERM")
    stats = board.command("--stats").stdout
    check("queue: 2 pending, 0 being verified" in stats, "the lease given back: %s" % stats)


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print("FAIL: %s" % e, file=sys.stderr)
        sys.exit(1)
