#!/usr/bin/env python3
"""After the real-time rounds: the board they played on (the rounds_board fixture),
its page / in real headless Chromium (tests/web/cdp.py), lists every round that
rounds-board/played holds ("BUILD SCORE" a line) among its verified rounds, with
that score; a score two rounds made must be there twice.

    rounds_listed_test.py BUILD_DIR
"""
import collections
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "web"))
import cdp  # noqa: E402

ROWS = """Array.from(document.querySelectorAll('#all tbody tr')).map(r =>
  Array.from(r.children).map(c => c.textContent))"""


def main():
    where = os.path.join(sys.argv[1], "rounds-board")
    with open(os.path.join(where, "url")) as f:
        url = f.read().strip()
    try:
        with open(os.path.join(where, "played")) as f:
            played = [line.split() for line in f if line.strip()]
    except FileNotFoundError:
        played = []
    cdp.check(played, "no round was played on the board (%s/played is empty or missing)" % where)
    cdp.check(all(len(p) == 2 and p[1].isdigit() for p in played), "played: %r" % played)
    cdp.log("played on %s: %s" % (url, ", ".join(" ".join(p) for p in played)))

    tmp = tempfile.mkdtemp(prefix="vxrl-")
    browser = None
    try:
        browser = cdp.Browser(os.path.join(tmp, "profile"))
        browser.call("Page.navigate", url=url + "/")
        # The page fills its tables from /v1/board once loaded, and its note says so.
        browser.wait_for("document.querySelector('#all .note') && document.querySelector('#all .note').textContent",
                         60, "the board's page filled in")
        rows = browser.js(ROWS)
        note = browser.js("document.querySelector('#all .note').textContent")
        cdp.check(note.endswith(" in all."), "the board's page says %r" % note)
        cdp.log("the board's page: %s; %s" % (note, rows))
        listed = collections.Counter(int(r[2]) for r in rows)
        wanted = collections.Counter(int(score) for _, score in played)
        missing = ["%s %s" % (build, score) for build, score in played if listed[int(score)] < wanted[int(score)]]
        cdp.check(not missing, "not on the board's page: %s (it lists %s)" % (", ".join(missing), rows))
        errors = [t for kind, t in browser.console if kind in ("error", "assert")]
        cdp.check(not errors, "errors on the page's console: %s" % errors[:3])
    except BaseException:
        if browser:
            print(browser.stderr_tail(), file=sys.stderr)
        raise
    finally:
        if browser:
            browser.close()
        shutil.rmtree(tmp, ignore_errors=True)
    cdp.log("the board's page lists every round played on it, with its score")


if __name__ == "__main__":
    try:
        main()
    except cdp.Failure as e:
        print("FAIL: %s" % e, file=sys.stderr)
        sys.exit(1)
