#!/usr/bin/env python3
"""The pictures of every screen of both hosts at device pixel ratios 1, 1.5 and 2, each at
a fixed instant of a fixed scenario, so that the same code gives the same pixels:

  desktop-R/NAME.png  the window host's renderer (sorori-picture-at, offscreen)
  window-R/NAME.png   the game's window itself, the scenario played into it as
                      sorori-maze --replay plays one, with its drawn pointer, on a clock
                      moved by hand (sorori-window-at, offscreen, QT_SCALE_FACTOR=R)
  page-R/NAME.png     the page's canvas in headless Chromium, the page's clock held by the
                      capture (performance.now and event times stand at the scenario's time;
                      the game is caught up at each step of at most 100 ms, so its ticks run
                      at their own deadlines exactly as the driver runs them)

Usage: capture.py --picture-at TOOL --window-at TOOL --site DIR --out DIR --work DIR [--only desktop|page]
(PICTURES_RATIO=R in the environment: the page at that ratio alone). capture.sh runs it."""

import argparse
import base64
import functools
import http.server
import json
import os
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import png  # noqa: E402
from chromium import Chromium, DevToolsError  # noqa: E402

RATIOS = ("1", "1.5", "2")
TICK_MS = 16
TWIPS_PER_PIXEL = 15
WINDOW = (701, 780)  # the page shows the game at scale 1 in it, as the page test has it
STEP_MS = 100  # the page's clock moves on at most this much between catch-ups
START = (4920, 3960)  # ＳＴＡＲＴ on the title
HOWTO = (4900, 5400)  # 操作説明 on the title
NEXT = (8800, 6700)   # 次へ on a how-to page


def commands(path, stop_at_screen=None):
    """The input lines of a scenario (no comments, no dumps); with `stop_at_screen`, only
    those before the first dump that shows that screen."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if stop_at_screen and line.strip() == f'#> screen = "{stop_at_screen}"':
                return out
            words = line.split("#", 1)[0].split()
            if words and words[0] != "dump":
                out.append(" ".join(words))
    if stop_at_screen:
        raise ValueError(f"{path}: no dump shows {stop_at_screen}")
    return out


def span(lines):
    t = 0
    for line in lines:
        w = line.split()
        t += TICK_MS * int(w[1]) if w[0] == "tick" else int(w[1]) if w[0] == "wait" else 0
    return t


def scenarios():
    """(name, script lines, [(instant ms, picture name)]) for every picture. Every instant
    lies where no input is due (inputs come on the 8 ms grid)."""
    out = [("title", ["wait 3000"], [(2801, "title")])]
    howto = [f"click {HOWTO[0]} {HOWTO[1]}"]
    shots = []
    for page in range(1, 9):
        howto += ["wait 1000", f"click {NEXT[0]} {NEXT[1]}"]
        shots.append((1000 * page - 499, f"howto{page}"))
    howto.append("wait 1000")
    shots.append((8501, "howto-done-course"))
    out.append(("howto", howto, shots))
    out.append(("course", [f"click {START[0]} {START[1]}", "wait 2000"], [(1001, "course-rest")]))
    win = commands(os.path.join(ROOT, "tests", "scenarios", "solver", "winning_run.scn"), "ゲームクリア")
    end = span(win)
    out.append(("win", win + ["wait 7000"],
                [(t, f"run-{t:05d}ms") for t in (1001, 2501, 4001, 5501, 7001, 8501) if t < end]
                + [(end + 1001, "clear-1s"), (end + 6001, "clear-6s")]))
    lose = commands(os.path.join(ROOT, "tests", "scenarios", "solver", "losing_run.scn"), "ゲームオーバー")
    out.append(("lose", lose + ["wait 3000"], [(span(lose) + 1001, "game-over")]))
    return out


# ----------------------------------------------------------------------------- desktop

def desktop(tool, window_tool, out, work):
    """The renderer's pictures (desktop-R) and the window's (window-R) of each scenario."""
    for kind in ("desktop", "window"):
        for ratio in RATIOS:
            desktop_one(kind, tool if kind == "desktop" else window_tool, ratio, out, work)


def desktop_one(kind, tool, ratio, out, work):
    # Nothing of the game's own data is read or written where the one who runs it keeps it.
    # On a screen larger than the window at every ratio, as a desktop's is: the window is
    # shown at its own size, not fitted to the offscreen platform's small default screen.
    screen = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "offscreen_screen.json")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen:configfile=" + os.path.normpath(screen), XDG_DATA_HOME=os.path.join(os.path.abspath(work), "data-home"))
    # The renderer is handed its ratio; the window takes the platform's.
    env.pop("QT_SCALE_FACTOR", None)
    if kind == "window":
        env["QT_SCALE_FACTOR"] = ratio
    folder = os.path.join(out, f"{kind}-{ratio}")
    os.makedirs(folder, exist_ok=True)
    for name, lines, shots in scenarios():
        script = os.path.join(work, f"{name}.scn")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        args = [tool, script] + ([ratio] if kind == "desktop" else [])
        for at, picture in shots:
            args += [str(at), os.path.join(folder, f"{picture}.png")]
        r = subprocess.run(args, env=env, capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError(f"{' '.join(args)}: exit {r.returncode}: {r.stderr.strip()}")
        for line in r.stdout.splitlines():
            if line.endswith(".png"):
                print(f"{kind} {ratio}: {line.split()[1]} at {line.split()[0]} ms -> {os.path.basename(line.split()[-1])}",
                      flush=True)


# ----------------------------------------------------------------------------- page

# Before any script of the page runs: its clock is the capture's, and the game's module is
# kept where the capture reaches it.
HELD_CLOCK = """(() => {
  let now = 0;
  performance.now = () => now;
  Object.defineProperty(Event.prototype, 'timeStamp', {configurable: true, get() { return now; }});
  let factory;
  Object.defineProperty(window, 'createSororiModule', {configurable: true,
    get() { return factory && ((o) => factory(o).then((m) => { window.pictureModule = m; return m; })); },
    set(f) { factory = f; }});
  window.pictureClock = (t) => {
    now = t;
    // The page's own wake-up, at once: the game caught up, the frame asked for if needed
    // (the page's timer for the next deadline runs on real time, which is not the game's).
    const host = window.pictureModule && window.pictureModule.sororiHost;
    if (!host) return;
    if (typeof host.cancelWake !== 'function' || typeof host.wake !== 'function') {
      throw new Error('the page host has no cancelWake() and wake() for the capture to call');
    }
    host.cancelWake();
    host.wake();
  };
})();"""

IMAGES_IN = """(() => {
  const images = window.pictureModule.sororiHost.images;
  if (!(images instanceof Map)) throw new Error('the page host keeps no Map of its images for the capture to read');
  return [...images.values()].every((i) => i.complete);
})()"""

SETTLE = "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))"

CANVAS = """(() => {
  const c = document.getElementById('client');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rgb = new Uint8Array(c.width * c.height * 3);
  for (let i = 0, j = 0; i < d.length; i += 4, j += 3) { rgb[j] = d[i]; rgb[j+1] = d[i+1]; rgb[j+2] = d[i+2]; }
  let s = '';
  for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
  return [c.width, c.height, btoa(s)];
})()"""


class Page:
    def __init__(self, url, ratio):
        self.browser = Chromium(window=WINDOW, scale=ratio)
        b = self.browser
        b.open("about:blank")
        b.call("Page.addScriptToEvaluateOnNewDocument", {"source": HELD_CLOCK})
        b.call("Page.navigate", {"url": url})
        b.wait_for("window.pictureModule && document.getElementById('client').dataset.screen === 'タイトル'",
                   timeout=30, what="the title on the page")
        self.now = 0
        self.settle()
        dpr = b.evaluate("window.devicePixelRatio")
        self.dpr = dpr
        scale = b.evaluate("document.body.dataset.scale || null")
        if scale != "1":
            raise RuntimeError(f"the page shows the game at scale {scale} in a {WINDOW[0]} x {WINDOW[1]} window, not 1")
        self.ratio = dpr
        self.origin = b.evaluate("(() => { const r = document.getElementById('client')"
                                 ".getBoundingClientRect(); return [r.left, r.top]; })()")

    def settle(self):
        self.browser.evaluate(SETTLE)

    def clock(self, t):
        """Moves the page's clock on to `t`, catching the game up at most STEP_MS at a time."""
        while self.now < t:
            self.now = min(t, self.now + STEP_MS)
            self.browser.evaluate(f"window.pictureClock({self.now})")

    def point(self, x, y):
        def one(v, o):
            return o + (int((v // TWIPS_PER_PIXEL + 0.5) * self.ratio) + 0.5) / self.dpr
        return one(x, self.origin[0]), one(y, self.origin[1])

    def play(self, lines, shots, folder):
        """Plays the scenario lines at their times, taking each picture at its instant."""
        t, pending = 0, list(shots)

        def upto(limit):
            while pending and pending[0][0] <= limit:
                at, name = pending.pop(0)
                self.clock(at)
                self.shoot(os.path.join(folder, f"{name}.png"), at)
            self.clock(limit)

        for line in lines:
            w = line.split()
            if w[0] in ("tick", "wait"):
                t += TICK_MS * int(w[1]) if w[0] == "tick" else int(w[1])
                # A picture at the end of a span is taken before the inputs then.
                upto(t - 1)
                self.clock(t)
                continue
            upto(t)
            px, py = self.point(int(w[1]), int(w[2]))
            kinds = ["mouseMoved"] if w[0] == "move" else ["mouseMoved", "mousePressed", "mouseReleased"]
            if w[0] not in ("move", "click"):
                raise ValueError(f"the page is not played {w[0]!r} here")
            for kind in kinds:
                self.browser.mouse(kind, px, py)
        upto(t)
        if pending:
            raise RuntimeError(f"the scenario ends at {t} ms, before {pending[0][0]}")

    def shoot(self, path, at):
        self.settle()
        # A picture comes over the network the first time it is shown, and the page draws
        # it again once it is there.
        self.browser.wait_for(IMAGES_IN, timeout=10, what="the page's pictures loaded")
        self.settle()
        self.browser.wait_for("!window.pictureModule._sorori_damaged()", timeout=10, what="the damage drawn")
        self.settle()
        w, h, b64 = self.browser.evaluate(CANVAS)
        png.write_rgb(path, w, h, base64.b64decode(b64))
        screen = self.browser.evaluate("document.getElementById('client').dataset.screen || null")
        print(f"page {self.browser_ratio}: {screen} at {at} ms -> {os.path.basename(path)}", flush=True)

    def close(self):
        self.browser.close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def page(site, out, only_ratio=None):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    try:
        for ratio in RATIOS if only_ratio is None else (only_ratio,):
            folder = os.path.join(out, f"page-{ratio}")
            os.makedirs(folder, exist_ok=True)
            for name, lines, shots in scenarios():
                # A fresh page for each scenario: its program starts at time 0 on the title.
                p = Page(url, ratio)
                p.browser_ratio = ratio
                try:
                    p.play(lines, shots, folder)
                finally:
                    p.close()
    finally:
        server.shutdown()


def main(argv):
    a = argparse.ArgumentParser(description="pictures of every screen of both hosts")
    a.add_argument("--picture-at", required=True)
    a.add_argument("--window-at", required=True)
    a.add_argument("--site", required=True)
    a.add_argument("--out", required=True)
    a.add_argument("--work", required=True)
    a.add_argument("--only", choices=("desktop", "page"))
    o = a.parse_args(argv[1:])
    if o.only != "page":
        desktop(o.picture_at, o.window_at, o.out, o.work)
    if o.only != "desktop":
        page(o.site, o.out, os.environ.get("PICTURES_RATIO"))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (RuntimeError, ValueError, DevToolsError, OSError) as e:
        print(f"capture: {e}", file=sys.stderr)
        sys.exit(1)
