#!/usr/bin/env python3
"""The figures of docs/performance.md's "Frames on a score board" (not a test): the
raylib double's game (board_round, FRAMES frames of the brisk player) with no board
and on the fault table's test board over HTTP and HTTPS, side by side in one run,
alternating, RUNS runs each. Over HTTPS the game trusts the test's certificate
alone, or among the system's authorities (as on a board the system trusts); and
once on a board that ends every connection after its answer, so that every
request opens a new one inside a frame.

    figures.py BUILD_DIR [RUNS] [BOARD_ROUND ...]

Each further BOARD_ROUND (another build's board_round, e.g. one from before a
change) runs beside the build's own.
"""
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import faults_test as ft  # noqa: E402


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    rounds = [os.path.join(build, "tests", "board_client", "board_round")] + sys.argv[3:]
    ft.VERIFY = os.path.join(build, "game", "vextorm-verify")
    tmp = tempfile.mkdtemp(prefix="vextorm_figures_")
    try:
        cert, key = ft.test_certificate(tmp)
        bundle = ft.trusted_bundle(tmp, cert)
        kinds = [("no board", None, None, {}),
                 ("HTTP", {}, None, {}),
                 ("HTTPS, its certificate alone", {"tls": (cert, key)}, None, {"VEXTORM_BOARD_CA": cert}),
                 ("HTTPS, among the system's", {"tls": (cert, key)}, None, {"VEXTORM_BOARD_CA": bundle}),
                 ("HTTPS, among the system's, a connection a request", {"tls": (cert, key), "closes": True}, None,
                  {"VEXTORM_BOARD_CA": bundle})]
        got = {}
        n = 0
        for i in range(runs):
            for r, binary in enumerate(rounds):
                for name, board, _, env in kinds:
                    ft.ROUND = binary
                    url = ft.Board(**board).url if board is not None else None
                    n += 1
                    run = ft.Run(os.path.join(tmp, "r%d" % n), url=url, env=env)
                    got.setdefault((r, name), []).append(run)
        if ft.failures:
            sys.exit(1)
        print("| board_round | board | mean frame, us | longest frame, ms | most CPU in a frame, ms |")
        print("|---|---|---|---|---|")
        for r, binary in enumerate(rounds):
            for name, *_ in kinds:
                rs = got[(r, name)]
                print("| %s | %s | %s | %s | %s (median %.1f) |" % (
                    "this build's" if r == 0 else binary, name,
                    ", ".join("%.1f" % (x.mean / 1000) for x in rs),
                    ", ".join("%.1f" % (x.longest / 1000) for x in rs),
                    ", ".join("%.1f" % (x.longest_cpu / 1000) for x in rs),
                    statistics.median(x.longest_cpu / 1000 for x in rs)))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
