"""Our own DevTools-protocol driver for the browser tests: headless Chromium on a
pipe (no debugging port), the web build served on a free loopback port, real input
events held across frames, screenshots and the page's console.

Only the Python standard library: Chromium reads commands on its fd 3 and writes
replies and events on fd 4, one JSON message each, ended by a NUL byte.
"""
import base64
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def log(text):
    print("[%s] %s" % (time.strftime("%H:%M:%S"), text), file=sys.stderr, flush=True)


class Failure(Exception):
    pass


def check(ok, text):
    if not ok:
        raise Failure(text)


class Server:
    """web/serve.py on a free port of 127.0.0.1, stopped by close()."""

    def __init__(self, site):
        check(os.path.isfile(os.path.join(site, "index.html")),
              "no web build in %s: run bash scripts/web.sh --build" % site)
        self.proc = subprocess.Popen([sys.executable, os.path.join(ROOT, "web", "serve.py"), site, "--port", "0"],
                                     stdout=subprocess.PIPE, text=True)
        self.url = self.proc.stdout.readline().strip()
        check(self.url.startswith("http://127.0.0.1:"), "the server did not start")

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


def chromium_path():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise Failure("no chromium (bash scripts/web.sh installs it)")


# Keeps the canvas's last frame readable between frames, so frame() can copy it at
# once; a screenshot waits for the compositor, seconds on a loaded machine. The
# game's pixels are the same either way.
KEEP_FRAMES = """(() => { const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attrs) {
    if (/webgl/.test(type)) attrs = Object.assign({}, attrs, {preserveDrawingBuffer: true});
    return get.call(this, type, attrs); }; })()"""


class Browser:
    """One headless Chromium with a profile directory, driven through one page."""

    def __init__(self, profile, width=1280, height=960, extra_args=(), keep_frames=True, nice=10, canvas="full"):
        self.width, self.height = width, height
        to_chrome_r, self._to_chrome = os.pipe()
        self._from_chrome, from_chrome_w = os.pipe()
        args = [chromium_path(), "--headless=new", "--remote-debugging-pipe",
                "--user-data-dir=" + profile,
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--no-default-browser-check", "--disable-quic",
                "--disable-features=Translate,MediaRouter,OptimizationHints",
                # Sound waits for a gesture, as in a browser people use.
                "--autoplay-policy=document-user-activation-required",
                "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root otherwise
        args += list(extra_args) + ["about:blank"]

        def wire():
            # Through fresh numbers first: either end may already be 3 or 4.
            a, b = os.dup(to_chrome_r), os.dup(from_chrome_w)
            os.dup2(a, 3)
            os.dup2(b, 4)
            # SwiftShader draws on the CPU: the tests running beside it come first.
            if nice:
                os.nice(nice)

        self._stderr = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=wire, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self._stderr)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self._next_id = 0
        self.sent = {}             # how many of each command were sent, e.g. sent["Input.dispatchTouchEvent"]
        self.fingers = {}          # touch id -> (x, y) of the fingers down
        self._replies = {}
        self._cond = threading.Condition()
        self.events = queue.Queue()
        self.console = []          # the page's console lines, in order
        self._trace = None         # trace events while trace() collects them
        self._traced = threading.Event()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = [t for t in targets if t["type"] == "page"]
        check(page, "Chromium opened no page")
        self.session = self.call("Target.attachToTarget", targetId=page[0]["targetId"], flatten=True,
                                 session=False)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        if keep_frames:
            self.call("Page.addScriptToEvaluateOnNewDocument", source=KEEP_FRAMES)
        # The page's canvas size where the address does not choose one (web/page.js):
        # the tests read the canvas at its full size unless they ask otherwise (None:
        # the page's own choice, by the rate).
        if canvas:
            self.call("Page.addScriptToEvaluateOnNewDocument", source="window.vextorm_canvas = %s;" % json.dumps(canvas))
        self.set_size(width, height)

    # ---------------------------------------------------------------- the protocol
    def _read(self):
        buf = b""
        while True:
            try:
                chunk = os.read(self._from_chrome, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._cond:
                    self._replies[None] = True
                    self._cond.notify_all()
                return
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                if "id" in msg:
                    with self._cond:
                        self._replies[msg["id"]] = msg
                        self._cond.notify_all()
                else:
                    self._event(msg)

    def _event(self, msg):
        if msg.get("method") == "Tracing.dataCollected":
            if self._trace is not None:
                self._trace.extend(msg["params"]["value"])
            return
        if msg.get("method") == "Tracing.tracingComplete":
            self._traced.set()
            return
        if msg.get("method") == "Runtime.consoleAPICalled":
            p = msg["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            self.console.append((p.get("type"), text))
        self.events.put(msg)

    def call(self, method, session=True, timeout=60, **params):
        with self._cond:
            self._next_id += 1
            ident = self._next_id
        self.sent[method] = self.sent.get(method, 0) + 1
        msg = {"id": ident, "method": method, "params": params}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self._to_chrome, json.dumps(msg).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._cond:
            while ident not in self._replies:
                left = deadline - time.monotonic()
                check(None not in self._replies, "Chromium closed its pipe during %s" % method)
                check(left > 0, "no reply to %s in %d s" % (method, timeout))
                self._cond.wait(left)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise Failure("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    # ---------------------------------------------------------------- the page
    def set_size(self, width, height):
        self.width, self.height = width, height
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=False)

    def open(self, url, state="running", timeout=60):
        """Navigates and waits until the page's state is `state` (running, no-webgl...)."""
        self.call("Page.navigate", url=url)
        self.wait_for("document.body && document.body.dataset.state === %s" % json.dumps(state), timeout,
                      "the page did not reach the state %s" % state)

    def js(self, expression, await_promise=False):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in r:
            raise Failure("page script failed: %s" % r["exceptionDetails"].get("text"))
        return r["result"].get("value")

    def wait_for(self, expression, timeout, text):
        deadline = time.monotonic() + timeout
        while True:
            try:
                if self.js(expression):
                    return
            except Failure:
                pass
            check(time.monotonic() < deadline, "%s within %d s (state %s)" % (
                text, timeout, self.js("document.body ? document.body.dataset.state : '(none)'")))
            time.sleep(0.1)

    def frame(self, path):
        """The canvas's last frame, 1280 x 960 whatever the page's size."""
        url = self.js("document.getElementById('canvas').toDataURL('image/png')")
        with open(path, "wb") as f:
            f.write(base64.b64decode(url.split(",", 1)[1]))
        return path

    def shot(self, path):
        """The page as shown, at the page's size."""
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def trace(self, seconds, categories=("disabled-by-default-devtools.timeline.frame",), mark=None):
        """Chromium's trace events over the next `seconds`, and what `mark()` returned
        just after the trace began and just before it ended."""
        self._trace, self._traced = [], threading.Event()
        self.call("Tracing.start", transferMode="ReportEvents",
                  traceConfig={"includedCategories": list(categories) + ["__metadata"]})
        marks = []
        try:
            marks.append(mark() if mark else time.monotonic())
            time.sleep(seconds)
            marks.append(mark() if mark else time.monotonic())
        finally:
            self.call("Tracing.end")
            check(self._traced.wait(60), "the trace did not end within 60 s")
        events, self._trace = self._trace, None
        return events, marks

    # ---------------------------------------------------------------- input, held across frames
    def move(self, x, y):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)

    def click(self, x, y, button="left", hold=0.12):
        bits = {"left": 1, "right": 2, "middle": 4}[button]
        self.move(x, y)
        time.sleep(0.05)
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button=button, buttons=bits,
                  clickCount=1)
        time.sleep(hold)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button=button, buttons=0,
                  clickCount=1)

    def wheel(self, x, y, dy):
        self.call("Input.dispatchMouseEvent", type="mouseWheel", x=x, y=y, deltaX=0, deltaY=dy)

    KEYS = {"space": (" ", "Space", 32), "right": ("ArrowRight", "ArrowRight", 39),
            "left": ("ArrowLeft", "ArrowLeft", 37), "up": ("ArrowUp", "ArrowUp", 38),
            "down": ("ArrowDown", "ArrowDown", 40), "escape": ("Escape", "Escape", 27)}

    def key(self, name, hold=0.15):
        if name in self.KEYS:
            key, code, vk = self.KEYS[name]
            text = " " if name == "space" else ""
        else:  # one letter or digit
            key, vk, text = name, ord(name.upper()), name
            code = ("Key" if name.isalpha() else "Digit") + name.upper()
        down = dict(type="keyDown", key=key, code=code, windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)
        if text:
            down.update(type="keyDown", text=text, unmodifiedText=text)
        self.call("Input.dispatchKeyEvent", **down)
        time.sleep(hold)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk,
                  nativeVirtualKeyCode=vk)

    def type(self, text):
        for c in text:
            self.key(c, 0.12)
            time.sleep(0.1)

    # ---------------------------------------------------------------- touch
    def touch_screen(self, width, height):
        """A phone or tablet of that size in CSS pixels: a mobile viewport with touch."""
        self.width, self.height = width, height
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def _touch(self, kind):
        points = [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                  for i, (x, y) in self.fingers.items()]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def finger_down(self, ident, x, y):
        self.fingers[ident] = (x, y)
        self._touch("touchStart")

    def finger_move(self, ident, x, y):
        self.fingers[ident] = (x, y)
        self._touch("touchMove")

    def fingers_move(self, moves):
        """Several fingers to new places ({ident: (x, y)}) in one command."""
        self.fingers.update(moves)
        self._touch("touchMove")

    def finger_up(self, ident):
        # A touchEnd names the points that lift (Chromium's reading of the protocol).
        x, y = self.fingers.pop(ident)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[{"x": x, "y": y, "id": ident}])

    def touch_cancel(self):
        self.fingers = {}
        self._touch("touchCancel")

    def tap(self, x, y, hold=0.05, ident=0):
        self.finger_down(ident, x, y)
        time.sleep(hold)
        self.finger_up(ident)

    def score_lines(self):
        """The game's standard output: console.log lines of a signed number."""
        return [t for kind, t in self.console if kind == "log" and t.lstrip("-").isdigit()]

    # ---------------------------------------------------------------- the end
    def close(self):
        try:
            self.call("Browser.close", session=False, timeout=10)
        except Failure:
            pass
        try:
            self.proc.wait(15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for fd in (self._to_chrome, self._from_chrome):
            try:
                os.close(fd)
            except OSError:
                pass

    def stderr_tail(self, lines=15):
        self._stderr.seek(0)
        # Without the session bus and the crash reporter's complaints, which are always there.
        kept = [l for l in self._stderr.read().splitlines() if b"dbus" not in l and b"crashpad" not in l]
        return b"\n".join(kept[-lines:]).decode(errors="replace")


def presented_frames(events):
    """Frames of the page that reached the screen with its main thread's new picture,
    from a trace of devtools.timeline.frame: the renderer's PipelineReporter of each
    frame presented whole, as the DevTools screencast sees them but at little cost
    (the screencast's copies slow a page paced by the display)."""
    renderers = {e["pid"] for e in events if e.get("ph") == "M" and e.get("name") == "process_name"
                 and e.get("args", {}).get("name") == "Renderer"}
    return sum(1 for e in events if e.get("name") == "PipelineReporter" and e.get("ph") == "b"
               and e["pid"] in renderers
               and e.get("args", {}).get("frame_reporter", {}).get("state") == "STATE_PRESENTED_ALL"
               and "frame_type" not in e["args"]["frame_reporter"])
