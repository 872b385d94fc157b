#!/usr/bin/env python3
"""The game's page beside plain canvas pages in headless Chromium (run by scripts/bench-web):

  measure_web.py --site DIR --bench DIR --scenarios DIR [--rounds N] [--window S]
                 [--also LABEL=DIR|FILE]... [--out FILE]

SITE is the built game page, BENCH the baseline pages (bench.html, bench.js, trivial.html,
text.html with the page's face sorori-gothic.woff, and the crosses' paths cross-paths.js).
Each round measures, in an order turned by one each round and each in a fresh browser:
  - the game at rest on the title (its heading has come to rest) and among the revolving
    crosses (the stored winning run played up to the E mark, the pointer gone);
  - (a) bench.html#rest (a 1 s clock box) and bench.html#block (one 40 x 40 block moved
    every 16 ms), (b) bench.html#crosses (the ten blocks of the crosses on their paths);
  - the first frame of the game (its sorori-first-frame mark), of trivial.html and of
    text.html, (c) (the same with the page's Japanese text in its face).
CPU is that of the whole browser (every process) per wall second over the window; timer
fires and display frames are counted in the page. Every figure is the median over the
rounds, with the lowest and the highest. With --also, the page in DIR (or the page that
is the one FILE) is measured beside as LABEL (an earlier build, say). With --out, the page's section of FILE ("## The web
page" to the end) is written anew; everything before it stays as it is.
"""

import argparse
import datetime
import functools
import http.server
import os
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from chromium import Chromium, QuietHandler  # noqa: E402
from measure_page import tree_cpu  # noqa: E402
from page_test import WINDOW, Session, TICK_MS  # noqa: E402
from wake_test import open_counting  # noqa: E402

SECTION = "## The web page"


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a browser closed while a file was on its way


class Handler(QuietHandler):
    # Each response goes out as it is written, as a web server sends it (Nagle's algorithm
    # held the body of every larger file back behind the client's delayed acknowledgement
    # of its headers, some 40 ms a file, which no page meets on a real server).
    disable_nagle_algorithm = True


def serve(directory):
    server = Server(("127.0.0.1", 0), functools.partial(Handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def window(browser, seconds):
    """CPU share of the whole browser, timer fires and frames a second, over `seconds`."""
    before = browser.evaluate("__sororiWakes()")
    c0, t0 = tree_cpu(browser.proc.pid), time.monotonic()
    time.sleep(seconds)
    cpu, wall = tree_cpu(browser.proc.pid) - c0, time.monotonic() - t0
    after = browser.evaluate("__sororiWakes()")
    span = (after["now"] - before["now"]) / 1000
    return {"cpu": 100 * cpu / wall, "timers": (after["timers"] - before["timers"]) / span,
            "frames": (after["frames"] - before["frames"]) / span}


def game_rest(url, seconds, _scenarios):
    b = Chromium(window=WINDOW)
    try:
        s = Session(b, None, None)
        open_counting(b, url)
        if not s.wait_screen("タイトル"):
            raise RuntimeError("the title did not come")
        b.wait_for("performance.now() > performance.getEntriesByName('sorori-first-frame')[0].startTime"
                   f" + {165 * TICK_MS}", what="the heading at rest")
        return window(b, seconds)
    finally:
        b.close()


def game_crosses(url, seconds, scenarios):
    b = Chromium(window=WINDOW)
    try:
        s = Session(b, None, None)
        open_counting(b, url)
        if not s.wait_screen("タイトル"):
            raise RuntimeError("the title did not come")
        segs = s.segments(os.path.join(scenarios, "solver", "winning_run.scn"))
        last = max(i for i, (seg, _) in enumerate(segs) if any(k == "mousePressed" for _, k, _, _ in seg))
        seg, length = segs[last]
        # Everything but the click on the E mark; then the pointer leaves the window, and
        # the crosses revolve on with nothing under them to touch.
        s.play(segs[:last] + [([e for e in seg if e[1] == "mouseMoved"][:-1], length)])
        b.mouse("mouseMoved", 2, 2)
        figures = window(b, seconds)
        if s.screen() != "ソロリメイズ":
            raise RuntimeError(f"the run ended on {s.screen()}, not among the crosses")
        return figures
    finally:
        b.close()


def baseline(url, seconds, _scenarios):
    b = Chromium(window=WINDOW)
    try:
        open_counting(b, url)
        b.wait_for("performance.getEntriesByName('bench-first-frame').length", what="the baseline page")
        time.sleep(1.0)  # its first second, the clock's first wake
        return window(b, seconds)
    finally:
        b.close()


def first_frame(mark):
    """The page's first frame: from the navigation command (the browser's own part of the
    navigation, fetching included) and from the document's time origin, both in ms."""
    def measure(url, _seconds, _scenarios):
        b = Chromium(window=WINDOW)
        try:
            targets = b.call("Target.getTargets", session=False)["targetInfos"]
            page = next(t for t in targets if t["type"] == "page")
            b.session = b.call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True},
                               session=False)["sessionId"]
            b.call("Page.enable")
            sent = time.time() * 1000
            b.call("Page.navigate", {"url": url})
            at, origin = b.wait_for(f"performance.getEntriesByName('{mark}').map(e => [e.startTime,"
                                    " performance.timeOrigin])[0]", what=f"the mark {mark}")
            return {"first": origin + at - sent, "origin": at}
        finally:
            b.close()
    return measure


def spread(values):
    values = sorted(values)
    return statistics.median(values), values[0], values[-1]


def cell(values, digits=1):
    if not values:
        return "–"
    m, lo, hi = spread(values)
    return f"{m:.{digits}f} ({lo:.{digits}f}–{hi:.{digits}f})"


def chromium_version():
    try:
        return subprocess.run(["chromium", "--version"], capture_output=True, text=True, timeout=30).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return "chromium"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--site", required=True)
    ap.add_argument("--bench", required=True)
    ap.add_argument("--scenarios", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--window", type=float, default=20.0)
    ap.add_argument("--also", action="append", default=[], metavar="LABEL=DIR")
    ap.add_argument("--out")
    o = ap.parse_args(argv[1:])
    if o.rounds < 1 or o.window <= 0:
        ap.error("--rounds and --window must be positive")

    servers = []

    def site(directory):
        server, url = serve(directory)
        servers.append(server)
        return url

    game = site(o.site)
    bench = site(o.bench)
    # (subject, state) -> measure(url, seconds, scenarios), url
    plan = {
        ("game", "rest"): (game_rest, game),
        ("game", "peak"): (game_crosses, game),
        ("game", "first"): (first_frame("sorori-first-frame"), game),
        ("a", "rest"): (baseline, bench + "bench.html#rest"),
        ("a", "peak"): (baseline, bench + "bench.html#block"),
        ("b", "peak"): (baseline, bench + "bench.html#crosses"),
        ("trivial", "first"): (first_frame("bench-first-frame"), bench + "trivial.html"),
        ("text", "first"): (first_frame("bench-first-frame"), bench + "text.html"),
    }
    extra = []
    for also in o.also:
        label, _, directory = also.partition("=")
        if not label or not directory:
            ap.error("--also takes LABEL=DIR")
        # A page in one file is served from its folder.
        url = site(os.path.dirname(directory)) + os.path.basename(directory) if os.path.isfile(directory) \
            else site(directory)
        extra.append(label)
        plan[(label, "rest")] = (game_rest, url)
        plan[(label, "peak")] = (game_crosses, url)
        plan[(label, "first")] = (first_frame("sorori-first-frame"), url)

    results = {key: {} for key in plan}
    load_before = os.getloadavg()
    began = time.monotonic()
    keys = list(plan)
    try:
        for r in range(o.rounds):
            order = keys[r % len(keys):] + keys[:r % len(keys)]
            for key in order:
                measure, url = plan[key]
                try:
                    figures = measure(url, o.window, o.scenarios)
                except Exception as e:  # a round that fails leaves its figure out
                    print(f"bench-web: round {r + 1}, {key[0]} {key[1]}: {e}", flush=True)
                    continue
                for name, value in figures.items():
                    results[key].setdefault(name, []).append(value)
                print(f"bench-web: round {r + 1}, {key[0]} {key[1]}: " +
                      ", ".join(f"{k} {v:.2f}" for k, v in figures.items()), flush=True)
    finally:
        for server in servers:
            server.shutdown()
    minutes = (time.monotonic() - began) / 60
    load = " ".join(f"{x:.2f}" for x in load_before), " ".join(f"{x:.2f}" for x in os.getloadavg())

    def med(key, name):
        v = results.get(key, {}).get(name)
        return statistics.median(v) if v else None

    def val(subject, state, name):
        return results.get((subject, state), {}).get(name, [])

    subjects = ["game"] + extra + ["a", "b", "trivial", "text"]
    heads = {"game": "the game", "a": "(a) one block", "b": "(b) the crosses", "trivial": "trivial page",
             "text": "(c) trivial page with text"}
    rows = [
        ("CPU at rest, % of a core", "rest", "cpu", 2),
        ("CPU at peak, % of a core", "peak", "cpu", 2),
        ("Timer fires at rest, per s", "rest", "timers", 1),
        ("Timer fires at peak, per s", "peak", "timers", 1),
        ("Display frames at rest, per s", "rest", "frames", 1),
        ("Display frames at peak, per s", "peak", "frames", 1),
        ("First frame after the navigation command, ms", "first", "first", 1),
        ("First frame after the document's time origin, ms", "first", "origin", 1),
    ]
    lines = ["| figure | " + " | ".join(heads.get(s, s) for s in subjects) + " |",
             "|---|" + "---|" * len(subjects)]
    for label, state, name, digits in rows:
        lines.append(f"| {label} | " + " | ".join(cell(val(s, state, name), digits) for s in subjects) + " |")
    table = "\n".join(lines)

    budgets = []

    def budget(what, game_value, base_value, factor, base_name, unit, digits):
        if game_value is None or base_value is None:
            budgets.append(f"| {what} | – | – | not measured |")
            return
        limit = factor * base_value
        budgets.append(f"| {what} | {limit:.{digits}f} {unit} | {game_value:.{digits}f} {unit} = "
                       f"{game_value / base_value:.2f} × {base_name} | {'yes' if game_value <= limit else '**no**'} |")

    budget("CPU among the crosses ≤ 1.1 × (b)", med(("game", "peak"), "cpu"), med(("b", "peak"), "cpu"), 1.1,
           "(b)", "%", 2)
    budget("CPU at rest on the title ≤ 1.0 × (a) at rest", med(("game", "rest"), "cpu"), med(("a", "rest"), "cpu"),
           1.0, "(a)", "%", 2)
    budget("First frame ≤ 1.25 × the trivial page's", med(("game", "first"), "first"),
           med(("trivial", "first"), "first"), 1.25, "trivial", "ms", 1)
    # Beside the budgets: the first frame against a page that pays for Japanese text in a
    # face of its own, as the game's page must.
    game_first, text_first = med(("game", "first"), "first"), med(("text", "first"), "first")
    against_text = (f"Against (c), the game's first frame is {game_first / text_first:.2f} × its "
                    f"({game_first:.1f} ms and {text_first:.1f} ms after the navigation command)."
                    if game_first and text_first else "Against (c): not measured.")
    for label in extra:
        for state, name in (("peak", "cpu"), ("rest", "cpu"), ("first", "first")):
            g, x = med(("game", state), name), med((label, state), name)
            if g is not None and x:
                print(f"bench-web: the game against {label}, {state} {name}: {g / x:.2f} ×")

    date = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    section = f"""{SECTION}

*Written by `scripts/bench-web` on {date}; do not edit by hand: run the command again.*

The game's page (`build-web/site`) beside plain canvas pages written for the comparison (`bench/web/`), in
headless {chromium_version()} (`--headless --disable-gpu`, one tab of {WINDOW[0]} × {WINDOW[1]}, where the game
stands at scale 1), in the same run: {o.rounds}
interleaved rounds, a fresh browser for each figure, windows of {o.window:g} s; each figure the median over the
rounds with the lowest and highest round in brackets. The whole run took {minutes:.1f} minutes; the load average
of the machine ({os.cpu_count()} logical cores) was {load[0]} when it began and {load[1]} when it ended.

### Method

- **(a)** `bench.html#block`: a 657 × 477 canvas on which one 40 × 40 block moves 2 pixels every 16 ms; at
  rest (`#rest`) only its clock box is drawn anew once a second. Both keep that clock, as the course keeps its
  TIME.
- **(b)** `bench.html#crosses`: the same canvas and clock with the ten blocks of the course's two crosses moved
  every 16 ms along their paths, which `sorori-cross-paths` records from the course's own timers on the
  headless runtime after a run has started the crosses (the S mark and the three P marks).
- Both draw at `requestAnimationFrame` only what changed (the old and new rectangle of each block, the clock
  box), every block flat with the game's two-pixel bevel.
- **The game**: at rest on the title once its heading has come to rest; at peak the stored winning run
  (`tests/scenarios/solver/winning_run.scn`) played by real pointer input up to the E mark, the pointer then
  gone from the window, the crosses revolving and the clock counting.
- **CPU** is the time on a CPU of every process of the browser (`/proc/PID/stat`) per wall second over the
  window. **Timer fires** and **display frames** are the `setTimeout` and `requestAnimationFrame` callbacks
  that ran in the page, counted by a script put in before the page's own.
- Every page is served from this machine by a server that sends each response as it is written
  (`TCP_NODELAY`, as web servers do).
- **First frame**: the page's mark (`sorori-first-frame` on the game's page, set when its first screen is
  drawn; `trivial.html` fills one canvas of the same size as its only script runs and sets its own) in a
  fresh browser, after the navigation command (the browser's whole part of the navigation, as a player's
  click on a link starts it) and after the document's time origin (`performance.now()` 0, once the browser
  has begun the navigation). The budget holds the first.
- **(c)** `text.html`: the trivial page with the game page's two lines of Japanese text around its canvas, in
  the page's own face (`sorori-gothic.woff`, preloaded), filling the canvas and writing the title on it in that
  face once the face has loaded: what any canvas page showing the game's text pays before its first frame
  (the browser's text stack, the face's load). Shown beside the budget, not a budget of its own.

### Figures

{table}

### Budgets

| budget | limit in this run | the game | holds |
|---|---|---|---|
""" + "\n".join(budgets) + "\n\n" + against_text + "\n"
    print(section)
    if o.out and not extra:
        try:
            with open(o.out, encoding="utf-8") as f:
                text = f.read()
        except FileNotFoundError:
            text = "# Performance\n"
        at = text.find("\n" + SECTION + "\n")
        head = text[:at + 1] if at >= 0 else text.rstrip("\n") + "\n\n"
        with open(o.out, "w", encoding="utf-8") as f:
            f.write(head + section)
        print(f"bench-web: wrote the page's section of {o.out}")
    elif o.out:
        print("bench-web: with --also the figures are only shown, not written")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
