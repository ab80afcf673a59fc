#!/usr/bin/env python3
"""Many clients at once on two front ends and two workers sharing one real
PostgreSQL: 40 clients play honest rounds while 160 read the board, and one worker
is killed with SIGKILL in the middle of a verification. Every round ends verified
exactly once, none is lost, and the board's order is right. Then PostgreSQL is
restarted under the running board, which connects again and goes on.

    concurrency_test.py BUILD_DIR ROUNDS_DIR
"""
import os
import shutil
import signal
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_lib import Board, Clock, Failure, check, claims_of, frames_of, load_rounds, log, mark_hash, token  # noqa: E402
from pg import Postgres  # noqa: E402

SEEDS = [1001, 1002, 1003]
PLAYERS, READERS = 40, 160
OPEN = ["--requests-per-second", "0", "--connections-per-ip", "1000", "--network-tickets-per-hour", "100000"]


def verifying(pid):
    """True while the worker process has a verifier running."""
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                if f.read().strip():
                    return True
    except OSError:
        pass
    return False


def run_all(threads):
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def main():
    build, rounds_dir = sys.argv[1], sys.argv[2]
    rounds = load_rounds(rounds_dir)
    by_seed = {s: rounds["seed-%d" % s] for s in SEEDS}
    tmp = tempfile.mkdtemp(prefix="vxc-")
    pg = Postgres()
    clock = Clock(tmp)
    where = ["--db", pg.url]
    procs = []
    try:
        fronts = [Board(build, where, clock=clock, seeds=SEEDS, name="front%d" % i, extra=OPEN + ["--workers", "0"])
                  for i in range(2)]
        procs += fronts
        worker_args = ["--worker", "--workers", "1", "--verify-seconds", "10", "--lease-seconds", "11"]

        def start_worker(name):
            w = Worker(build, where + worker_args + ["--test-clock", clock.path], name)
            procs.append(w)
            return w

        workers = [start_worker("worker0"), start_worker("worker1")]

        # Everyone's ticket at once, then the clock past the longest round.
        players = [{"token": token(), "front": fronts[i % 2]} for i in range(PLAYERS)]
        errors = []

        def get_ticket(p):
            try:
                p["ticket"] = p["front"].ticket(p["token"])
            except Exception as e:  # noqa: BLE001
                errors.append("ticket: %r" % e)

        run_all([threading.Thread(target=get_ticket, args=(p,)) for p in players])
        check(not errors, "tickets: %s" % errors[:3])
        clock.advance(max(frames_of(r) for r in by_seed.values()) / 60 + 10)

        def submit(p):
            try:
                t = p["ticket"]
                own = by_seed[t["seed"]]
                for f in range(600, frames_of(own) + 1, 600):
                    a = p["front"].mark(p["token"], t["ticket"], f, mark_hash(own, f))
                    check(a.status == 204, "mark: %r" % a)
                a = p["front"].put(p["token"], t["ticket"], own, name="P%02d" % (players.index(p) % 100))
                check(a.status == 202 and a.json["state"] == "pending", "put: %r" % a)
                p["submission"] = a.json["submission"]
            except Exception as e:  # noqa: BLE001
                errors.append("submit: %r" % e)

        stop_reading = threading.Event()
        reads = [0]

        def read(i):
            front = fronts[i % 2]
            paths = ["/v1/board?period=all&limit=100", "/v1/board?period=day", "/v1/health", "/"]
            try:
                while not stop_reading.is_set():
                    a = front.request("GET", paths[reads[0] % len(paths)])
                    check(a.status == 200, "read: %r" % a)
                    reads[0] += 1
                    stop_reading.wait(0.5)  # a reader's pace, no time rule of the board
            except Exception as e:  # noqa: BLE001
                errors.append("read: %r" % e)

        readers = [threading.Thread(target=read, args=(i,)) for i in range(READERS)]
        for r in readers:
            r.start()
        run_all([threading.Thread(target=submit, args=(p,)) for p in players])
        check(not errors, "submissions: %s" % errors[:3])

        # One worker killed while its verifier runs; another takes its place.
        end = time.monotonic() + 60
        while not verifying(workers[0].proc.pid):
            check(time.monotonic() < end, "worker0 never verified")
            time.sleep(0.01)
        workers[0].proc.send_signal(signal.SIGKILL)
        workers[0].proc.wait()
        log("worker0 killed mid-verification")
        workers.append(start_worker("worker2"))

        answers = {}
        for p in players:
            answers[p["submission"]] = p["front"].settle(p["token"], p["submission"], seconds=180)
        stop_reading.set()
        for r in readers:
            r.join()
        check(not errors, "readers: %s" % errors[:3])
        log("%d reads while %d rounds were verified" % (reads[0], PLAYERS))

        check(all(a["state"] == "verified" for a in answers.values()), "all verified: %r" %
              [a for a in answers.values() if a["state"] != "verified"][:3])
        logs = "".join(w.stderr() for w in workers)
        for sub in answers:
            n = logs.count("submission %s verified" % sub)
            check(n == 1, "submission %s verified %d times" % (sub, n))
        board = fronts[1].request("GET", "/v1/board?period=all&limit=100").json
        check(board["total"] == PLAYERS, "all on the board: %r" % board["total"])
        scores = [e["score"] for e in board["entries"]]
        want = sorted((claims_of(by_seed[p["ticket"]["seed"]])[0] for p in players), reverse=True)
        check(scores == want, "the board's order: %r" % scores)
        check([e["rank"] for e in board["entries"]] == list(range(1, PLAYERS + 1)), "ranks")

        # PostgreSQL restarted under the running board: it connects again.
        pg.restart()
        log("PostgreSQL restarted")
        for front in fronts:
            a = front.request("GET", "/v1/board?period=all&limit=1")
            check(a.status == 200 and a.json["total"] == PLAYERS, "after the restart: %r" % a)
        tok = token()
        t = fronts[0].ticket(tok)
        clock.advance(frames_of(by_seed[t["seed"]]) / 60 + 10)
        a = fronts[0].put(tok, t["ticket"], by_seed[t["seed"]])
        got = fronts[0].settle(tok, a.json["submission"], seconds=60)
        check(got["state"] == "verified" and got["of"] == PLAYERS + 1, "a round after the restart: %r" % got)
    except BaseException:
        for p in procs:
            print("---- %s\n%s" % (p.name if hasattr(p, "name") else "", p.stderr()[-3000:]), file=sys.stderr)
        raise
    finally:
        for p in procs:
            p.stop()
        pg.close()
        shutil.rmtree(tmp, ignore_errors=True)
    log("concurrency holds")


class Worker:
    """vextorm-board --worker: no address, only its log."""

    def __init__(self, build, args, name):
        import subprocess
        self.name = name
        self.log_path = os.path.join(tempfile.gettempdir(), "vextorm-%s-%d.log" % (name, os.getpid()))
        self.log = open(self.log_path, "w+")
        self.proc = subprocess.Popen([os.path.join(build, "game", "vextorm-board")] + args,
                                     stdout=subprocess.DEVNULL, stderr=self.log)

    def stderr(self):
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            self.proc.wait(20)
        self.log.close()


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print("FAIL: %s" % e, file=sys.stderr)
        sys.exit(1)
