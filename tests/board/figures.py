#!/usr/bin/env python3
"""The board's figures for docs/performance.md, measured side by side in one run
(not a test):

1. whole rounds verified a minute: the verifier alone on one core, then the board
   with 1, 2, 4 and 8 workers (each submission a whole four-minute round);
2. GET /v1/board a second and its 99th percentile, with wrk, the board (and its
   PostgreSQL) held to two cores, on SQLite and on PostgreSQL.

    figures.py BUILD_DIR ROUNDS_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_lib import Board, Clock, frames_of, load_rounds, mark_hash, token  # noqa: E402
from pg import Postgres  # noqa: E402

SEEDS = [1001, 1002, 1003]
OPEN = ["--requests-per-second", "0", "--connections-per-ip", "10000", "--network-tickets-per-hour", "1000000",
        "--tickets-per-hour", "1000000"]


def submit_all(board, clock, by_seed, count):
    """count rounds' tickets, then their marks and replays; the submissions' ids."""
    players = []
    for _ in range(count):
        tok = token()
        players.append((tok, board.ticket(tok)))
    clock.advance(max(frames_of(r) for r in by_seed.values()) / 60 + 10)
    subs = []
    started = time.monotonic()
    for tok, t in players:
        own = by_seed[t["seed"]]
        for f in range(600, frames_of(own) + 1, 600):
            board.mark(tok, t["ticket"], f, mark_hash(own, f))
        subs.append((tok, board.put(tok, t["ticket"], own).json["submission"]))
    return subs, started


def rounds_a_minute(build, tmp, by_seed, workers, count):
    clock = Clock(tmp)
    data = os.path.join(tmp, "w%d" % workers)
    board = Board(build, ["--data", data], clock=clock, seeds=SEEDS, extra=OPEN + ["--workers", str(workers)],
                  name="fig")
    try:
        subs, started = submit_all(board, clock, by_seed, count)
        for tok, sub in subs:
            assert board.settle(tok, sub, seconds=600)["state"] == "verified"
        took = time.monotonic() - started
    finally:
        board.stop()
    return count / took * 60


def verifier_alone(build, by_seed, count):
    path = os.path.join(tempfile.mkdtemp(prefix="vxf-"), "r.vxr")
    with open(path, "wb") as f:
        f.write(by_seed[SEEDS[0]])
    started = time.monotonic()
    for _ in range(count):
        subprocess.run([os.path.join(build, "game", "vextorm-verify"), path], check=True, stdout=subprocess.DEVNULL)
    took = time.monotonic() - started
    shutil.rmtree(os.path.dirname(path))
    return count / took * 60


def wrk(url, seconds=10):
    out = subprocess.run(["taskset", "-c", "4-7", "wrk", "-t2", "-c64", "-d%ds" % seconds, "--latency",
                          url + "/v1/board?period=all&limit=20"], capture_output=True, text=True, check=True).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)", out)
    scale = {"us": 0.001, "ms": 1, "s": 1000}[p99.group(2)]
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    return rps, float(p99.group(1)) * scale, int(non2xx.group(1)) if non2xx else 0


def board_reads(build, tmp, by_seed, pg):
    clock = Clock(tmp)
    where = ["--db", pg.url] if pg else ["--data", os.path.join(tmp, "reads")]
    board = Board(build, where, clock=clock, seeds=SEEDS, extra=OPEN + ["--workers", "4"], name="reads",
                  prefix=["taskset", "-c", "0,1"])
    try:
        subs, _ = submit_all(board, clock, by_seed, 30)
        for tok, sub in subs:
            board.settle(tok, sub, seconds=600)
        wrk(board.url, 2)  # warm
        return wrk(board.url)
    finally:
        board.stop()


def main():
    build, rounds_dir = sys.argv[1], sys.argv[2]
    rounds = load_rounds(rounds_dir)
    by_seed = {s: rounds["seed-%d" % s] for s in SEEDS}
    tmp = tempfile.mkdtemp(prefix="vxf-")
    try:
        print("cores on the machine: %d" % os.cpu_count())
        print("| | whole rounds verified a minute | a minute per worker |")
        print("|---|---|---|")
        alone = verifier_alone(build, by_seed, 8)
        print("| vextorm-verify alone, one after another | %.0f | %.0f |" % (alone, alone))
        for workers in (1, 2, 4, 8):
            r = rounds_a_minute(build, tmp, by_seed, workers, 8 * workers)
            print("| the board, %d worker%s | %.0f | %.0f |" % (workers, "s" if workers > 1 else "", r, r / workers))
            sys.stdout.flush()
        pg = Postgres()
        os.sched_setaffinity(pg.proc.pid, {0, 1})
        try:
            print("\n| GET /v1/board, 2 cores, wrk 64 connections | requests a second | 99th percentile | errors |")
            print("|---|---|---|---|")
            for name, p in (("SQLite", None), ("PostgreSQL", pg), ("SQLite again", None)):
                rps, p99, errors = board_reads(build, tmp, by_seed, p)
                print("| %s | %.0f | %.1f ms | %d |" % (name, rps, p99, errors))
                sys.stdout.flush()
        finally:
            pg.close()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
