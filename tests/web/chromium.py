"""Headless Chromium driven over the DevTools protocol through a pipe (no network port,
no packages beyond Python's own): start it, open a page, evaluate script in it, send it
real pointer input, slow or cut its network, take screenshots. Beside it, what every page
test sets up the same way: a folder served on this machine, and a browser opened on a page
for the length of a `with` block."""

import base64
import contextlib
import fcntl
import functools
import http.server
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time


class DevToolsError(RuntimeError):
    pass


class Chromium:
    FLAGS = [
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--remote-debugging-pipe",
    ]

    def __init__(self, executable="chromium", window=(760, 720), scale=None):
        self.profile = tempfile.mkdtemp(prefix="sorori-chromium-")
        flags = list(self.FLAGS) + [f"--user-data-dir={self.profile}", f"--window-size={window[0]},{window[1]}"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # the sandbox refuses to run as root
        if scale:
            flags.append(f"--force-device-scale-factor={scale}")
        # The browser reads commands from descriptor 3 and writes answers to descriptor 4.
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def plumbing():
            # Both ends are first copied above 4, so that putting one on its place cannot
            # overwrite the other, and each then lands on 3 or 4 as a new descriptor: dup2
            # of a descriptor onto itself would leave it close-on-exec, as os.pipe made it.
            ends = [fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 5) for fd in (to_browser_r, from_browser_w)]
            for place, fd in zip((3, 4), ends):
                os.dup2(fd, place, inheritable=True)
                os.close(fd)

        self.proc = subprocess.Popen(
            [executable] + flags + ["about:blank"],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            preexec_fn=plumbing,
            close_fds=False,
        )
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._answers = {}
        self._answered = threading.Condition()
        self.events = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.session = None

    def _read(self):
        buf = b""
        while True:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                break
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                if "id" in msg:
                    with self._answered:
                        self._answers[msg["id"]] = msg
                        self._answered.notify_all()
                else:
                    self.events.put(msg)
        with self._answered:
            self._answers[None] = {"error": {"message": "the browser has gone"}}
            self._answered.notify_all()

    def post(self, method, params=None, session=True):
        """Sends a command without waiting for its answer; returns its id."""
        self._next_id += 1
        msg = {"id": self._next_id, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(msg).encode() + b"\0")
        return self._next_id

    def answer(self, ident, timeout=30):
        deadline = time.monotonic() + timeout
        with self._answered:
            while ident not in self._answers and None not in self._answers:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise DevToolsError(f"no answer to command {ident} in {timeout} s")
                self._answered.wait(left)
            msg = self._answers.pop(ident, None) or self._answers[None]
        if "error" in msg:
            raise DevToolsError(msg["error"].get("message", str(msg["error"])))
        return msg.get("result", {})

    def call(self, method, params=None, session=True, timeout=30):
        return self.answer(self.post(method, params, session), timeout)

    def attach(self):
        """Attaches to the browser's page (once), to set it up before it loads anything."""
        if self.session:
            return
        targets = self.call("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")

    def open(self, url):
        """Attaches to the browser's page and loads `url` in it."""
        self.attach()
        self.call("Page.navigate", {"url": url})

    def evaluate(self, expression, timeout=30):
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True, "awaitPromise": True},
                           timeout=timeout)
        if "exceptionDetails" in result:
            raise DevToolsError(f"{expression!r} threw: {result['exceptionDetails'].get('text')} "
                                f"{result['exceptionDetails'].get('exception', {}).get('description', '')}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=20, what=None):
        """Waits until `expression` is truthy in the page; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except DevToolsError:
                value = None  # the page is still loading
            if value:
                return value
            if time.monotonic() > deadline:
                raise DevToolsError(f"timed out waiting for {what or expression}")
            time.sleep(0.02)

    def mouse(self, kind, x, y, wait=True, button="left"):
        """A real mouse event at (x, y) CSS pixels of the page: kind is mouseMoved,
        mousePressed or mouseReleased."""
        params = {"type": kind, "x": x, "y": y, "button": "none" if kind == "mouseMoved" else button,
                  "buttons": 0, "clickCount": 1 if kind != "mouseMoved" else 0}
        if kind == "mousePressed":
            params["buttons"] = 1
        ident = self.post("Input.dispatchMouseEvent", params)
        return self.answer(ident) if wait else ident

    def touch(self, kind, x=None, y=None, wait=True, stamp=None):
        """A real touch of one finger at (x, y) CSS pixels of the page: kind is touchStart,
        touchMove or touchEnd (which lifts the finger and needs no point). `stamp` is the
        time it happened (seconds since the epoch), if not now."""
        points = [] if kind == "touchEnd" else [{"x": x, "y": y}]
        params = {"type": kind, "touchPoints": points}
        if stamp is not None:
            params["timestamp"] = stamp
        ident = self.post("Input.dispatchTouchEvent", params)
        return self.answer(ident) if wait else ident

    def viewport(self, width, height, ratio=1, mobile=False):
        """Makes the page's viewport `width` x `height` CSS pixels at device pixel ratio `ratio`
        (as a phone's, with touch for its pointer, with `mobile`)."""
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
        if mobile:
            self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def network(self, offline=False, latency_ms=0, bytes_per_second=-1):
        """The page's network as given: cut off, or slowed to `bytes_per_second` each way
        with `latency_ms` on every request (-1: as fast as it is)."""
        self.call("Network.enable")
        self.call("Network.emulateNetworkConditions",
                  {"offline": offline, "latency": latency_ms, "downloadThroughput": bytes_per_second,
                   "uploadThroughput": bytes_per_second})

    def window_state(self, state):
        """Minimizes the browser's window ("minimized": the page is hidden) or restores it ("normal")."""
        window = self.call("Browser.getWindowForTarget")["windowId"]
        self.call("Browser.setWindowBounds", {"windowId": window, "bounds": {"windowState": state}})

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.post("Browser.close", session=False)
            self.proc.wait(timeout=10)
        except Exception:
            self.proc.kill()
            self.proc.wait()
        finally:
            os.close(self._to_browser)
            shutil.rmtree(self.profile, ignore_errors=True)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@contextlib.contextmanager
def served(directory, handler=QuietHandler):
    """Serves `directory` on 127.0.0.1 for the block; yields its URL."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()


@contextlib.contextmanager
def opened(url=None, window=(760, 720), scale=None, executable="chromium"):
    """A browser for the block, with `url` opened in it if given; closed after."""
    browser = Chromium(executable, window=window, scale=scale)
    try:
        if url:
            browser.open(url)
        yield browser
    finally:
        browser.close()
