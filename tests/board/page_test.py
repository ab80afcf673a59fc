#!/usr/bin/env python3
"""The board's page in real headless Chromium (tests/web/cdp.py): it lists the
test's rounds in order, shows a hostile name as text, and its Watch button opens the
browser build, served by the board, on that replay from its URL: 600 frames of it
play, then Stop hands the game back.

    page_test.py BUILD_DIR ROUNDS_DIR
"""
import os
import shutil
import sqlite3
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "web"))
import cdp  # noqa: E402
from board_lib import Board, Clock, Failure, check, claims_of, load_rounds, log, play, token  # noqa: E402

SEEDS = [1001, 1002, 1003]
HOSTILE = '<img src=x onerror="window.__pwned=1">'

ROWS = """Array.from(document.querySelectorAll('#all tbody tr')).map(r =>
  Array.from(r.children).map(c => c.textContent))"""


def main():
    build, rounds_dir = sys.argv[1], sys.argv[2]
    site = os.path.join(build, "web", "site")
    check(os.path.isfile(os.path.join(site, "index.html")), "no web build in %s: run bash scripts/web.sh --build" % site)
    rounds = load_rounds(rounds_dir)
    by_seed = {s: rounds["seed-%d" % s] for s in SEEDS}
    tmp = tempfile.mkdtemp(prefix="vxp-")
    data = os.path.join(tmp, "data")
    clock = Clock(tmp, start_ms=int(time.time() * 1000))
    board = Board(build, ["--data", data], clock=clock, seeds=SEEDS, name="page",
                  extra=["--web", site, "--requests-per-second", "0"])
    browser = None
    try:
        subs = []
        for name in ["AAA", "BBB", "___"]:
            tok = token()
            t, put = play(board, clock, tok, by_seed, name=name)
            check(put.status == 202, "%r: %r" % (name, put))
            subs.append((t["seed"], board.settle(tok, put.json["submission"])))
        check(all(s["state"] == "verified" for _, s in subs), "verified: %r" % subs)
        # A name no client can send (the board takes A-Z, 0-9 and space), as a
        # database written by other hands might hold it: the page shows it as text.
        db = sqlite3.connect(os.path.join(data, "board.db"), timeout=10)
        db.execute("UPDATE submissions SET name = ? WHERE name = 'BBB'", (HOSTILE,))
        db.commit()
        db.close()
        clock.set(int(time.time() * 1000))
        order = sorted(((claims_of(by_seed[seed])[0], seed) for seed, _ in subs), reverse=True)

        browser = cdp.Browser(os.path.join(tmp, "profile"))
        browser.call("Page.navigate", url=board.url + "/")
        browser.wait_for("document.querySelectorAll('#all tbody tr').length === 3", 30, "the board's rows")
        rows = browser.js(ROWS)
        log("the board's page: %s" % rows)
        check([int(r[2]) for r in rows] == [s for s, _ in order], "the page's order: %s" % rows)
        check([r[0] for r in rows] == ["1", "2", "3"], "ranks: %s" % rows)
        names = [r[1] for r in rows]
        check(HOSTILE in names and "---" in names and "AAA" in names, "names as text: %s" % names)
        check(browser.js("document.querySelectorAll('main img').length") == 0 and
              browser.js("window.__pwned === undefined"), "the hostile name ran as markup")
        check(browser.js("document.querySelector('#day tbody').children.length") == 3, "today's rounds")
        href = browser.js("document.querySelector('#all tbody tr a.watch').getAttribute('href')")
        check(href.startswith("/play/?replay=%2Fv1%2Freplays%2F"), "Watch: %s" % href)

        # Watch: the browser build from the board, on that replay.
        browser.call("Page.navigate", url=board.url + href)
        browser.wait_for("document.body && document.body.dataset.state === 'running'", 120, "the game's page")
        browser.wait_for("Module.vextorm && Module.vextorm.replaying", 60, "the replay from the URL did not start")
        start = browser.js("Module.vextorm.frame")
        browser.wait_for("Module.vextorm.replaying && Module.vextorm.frame >= %d" % (start + 600), 300,
                         "600 frames of the replay")
        log("600 frames of the replay played from its URL")
        browser.js("document.getElementById('replay-stop').click()")
        browser.wait_for("!Module.vextorm.replaying", 20, "Stop did not stop the replay")
        check(browser.js("Module.vextorm_replay_verdict") == "stopped before its end",
              "after Stop: %s" % browser.js("Module.vextorm_replay_verdict"))
        errors = [t for kind, t in browser.console if kind in ("error", "assert")]
        check(not errors, "errors on the console: %s" % errors[:3])
    except BaseException:
        print(board.stderr()[-3000:], file=sys.stderr)
        if browser:
            print(browser.stderr_tail(), file=sys.stderr)
        raise
    finally:
        if browser:
            browser.close()
        board.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    log("the board's page holds")


if __name__ == "__main__":
    try:
        main()
    except (Failure, cdp.Failure) as e:
        print("FAIL: %s" % e, file=sys.stderr)
        sys.exit(1)
