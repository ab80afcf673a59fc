#!/usr/bin/env python3
"""The browser build on a board, in real headless Chromium (tests/web/cdp.py): a
page served by a board at /play/ plays on it, asking its ticket with a token the
page keeps in its storage (the same after a reload); a page with ?board=URL asks
that board, across origins; a board that never answers, or answers too long, costs
the page nothing but the line beside the canvas saying so, while the game's frames
go on.

    page_test.py BUILD_DIR
"""
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "web"))
import cdp  # noqa: E402
from faults_test import Board  # noqa: E402


def tickets(board, timeout):
    end = time.time() + timeout
    while time.time() < end:
        asked = board.of("POST", "/v1/tickets")
        if asked:
            return asked
        time.sleep(0.2)
    return []


def frames_go_on(browser, what):
    browser.wait_for("Module.vextorm && Module.vextorm.frame > 0", 60, "the game's frames")
    start = browser.js("Module.vextorm.frame")
    browser.wait_for("Module.vextorm.frame >= %d" % (start + 60), 30, "frames while " + what)


def main():
    build = sys.argv[1]
    site = os.path.join(build, "web", "site")
    cdp.check(os.path.isfile(os.path.join(site, "index.html")), "no web build in %s: run bash scripts/web.sh --build" % site)
    tmp = tempfile.mkdtemp(prefix="vxbc-")
    browser = None
    try:
        home = Board(site=site)
        browser = cdp.Browser(os.path.join(tmp, "profile"))
        browser.open(home.url + "/play/", timeout=120)
        asked = tickets(home, 30)
        cdp.check(asked, "the page at the board's /play/ asked no ticket")
        bearer = asked[0][2].get("Authorization", "")
        cdp.check(len(bearer) == 39 and bearer.startswith("Bearer "), "the ticket's token: %r" % bearer)
        cdp.check(browser.js("!!document.getElementById('board-answer')"), "no line beside the canvas")
        frames_go_on(browser, "on the board")
        cdp.log("the page at /play/ asked its ticket")

        # The token is the page's, kept in its storage (the origin's own).
        first = len(home.of("POST", "/v1/tickets"))
        browser.open(home.url + "/play/", timeout=120)
        end = time.time() + 30
        while len(home.of("POST", "/v1/tickets")) == first and time.time() < end:
            time.sleep(0.2)
        asked = home.of("POST", "/v1/tickets")[first:]
        cdp.check(asked and asked[0][2].get("Authorization") == bearer,
                  "a new token after a reload: %r" % [a[2].get("Authorization") for a in asked])
        cdp.log("the same token after a reload")

        for how, says in (("never", "no ticket (deadline)"), ("oversized", "no ticket (too long an answer)")):
            other = Board(ticket=how)
            seen = len(browser.console)
            browser.open(home.url + "/play/?board=" + other.url, timeout=120)
            cdp.check(tickets(other, 30), "?board= asked the other board nothing")
            end = time.time() + 30
            while time.time() < end and not any(says in t for _, t in browser.console[seen:]):
                time.sleep(0.2)
            cdp.check(any(says in t for _, t in browser.console[seen:]), "the page's log never says " + says)
            text = browser.js("document.getElementById('board-answer').textContent")
            cdp.check(text.startswith("no ticket"), "the line beside the canvas says %r" % text)
            frames_go_on(browser, "the board " + how)
            cdp.log("a board answering %s: %s" % (how, text))
    except BaseException:
        if browser:
            print("\n".join("%s: %s" % c for c in browser.console[-30:]), file=sys.stderr)
        raise
    finally:
        if browser:
            browser.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print("board_client.page: ok")


main()
