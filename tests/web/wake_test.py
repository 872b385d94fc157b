#!/usr/bin/env python3
"""How often the game's page wakes, in headless Chromium: every timer that fires on the
page is counted, against the 16 ms ticks that fell due meanwhile on the page's clock.

  wake_test.py SITE_DIR SCENARIO_DIR

A tick need not wake the page by itself: the display frames catch the game up while
something moves, and a tick that changes nothing waits for a later wake. So the timers
that fire are only those the deadlines need:
  - at rest on the title (the heading has come to rest, its timer ticks on): about one
    within each quarter second the clock catches up without a pause;
  - on the course with only the clock running: one a second;
  - among the revolving crosses (frames run): none for the crosses, at most one a second.
The counts are of wakes, not of time: each state is held until the page's own clock has
run on by the window below.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import DevToolsError, opened, served  # noqa: E402
from page_test import WINDOW, Session, TICK_MS  # noqa: E402

WINDOW_MS = 3000

# Before any script of the page: every timer callback and display frame is counted as it
# runs.
COUNTING = """(() => {
  const count = {timers: 0, frames: 0};
  const setTimeout = window.setTimeout.bind(window);
  const requestAnimationFrame = window.requestAnimationFrame.bind(window);
  window.setTimeout = (fn, ms, ...args) => setTimeout((...a) => { ++count.timers; fn(...a); }, ms, ...args);
  window.requestAnimationFrame = (fn) => requestAnimationFrame((t) => { ++count.frames; fn(t); });
  window.__sororiWakes = () => ({timers: count.timers, frames: count.frames, now: performance.now()});
})();"""

# (state, timer fires allowed per tick that fell due, what the deadlines need)
STATES = {
    "title": (1 / 8, "a wake within each 250 ms at most, not one a tick"),
    "clock": (1 / 40, "one wake a second, for the clock"),
    "crosses": (1 / 40, "the display frames catch up the crosses; at most one wake a second"),
}


def open_counting(browser, url):
    targets = browser.call("Target.getTargets", session=False)["targetInfos"]
    page = next(t for t in targets if t["type"] == "page")
    browser.session = browser.call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True},
                                   session=False)["sessionId"]
    browser.call("Page.enable")
    browser.call("Runtime.enable")
    browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": COUNTING})
    browser.call("Page.navigate", {"url": url})


def held(s, state, failures, figures):
    """Counts the wakes while the page's clock runs on by WINDOW_MS in the state it is in."""
    b = s.browser
    before = b.evaluate("__sororiWakes()")
    b.wait_for(f"performance.now() >= {before['now'] + WINDOW_MS}", timeout=WINDOW_MS / 1000 + 10,
               what=f"{WINDOW_MS} ms on the page's clock")
    after = b.evaluate("__sororiWakes()")
    ticks = (after["now"] - before["now"]) / TICK_MS
    timers = after["timers"] - before["timers"]
    frames = after["frames"] - before["frames"]
    allowed, need = STATES[state]
    figures.append(f"{state}: {timers} timer fires and {frames} frames in {ticks:.0f} ticks")
    if timers > allowed * ticks:
        failures.append(f"{state}: {timers} timer fires in {ticks:.0f} ticks, {timers / ticks:.2f} a tick "
                        f"(at most {allowed:.3f}: {need})")
        return 0
    return 1


def run(site, scenario_dir):
    failures, figures = [], []
    passed = 0
    s = Session(None, None, None)
    # The page tests' window, where the game stands at scale 1 and the stored run plays as stored.
    with served(site) as url, opened(window=WINDOW) as browser:
        s.browser = browser
        try:
            open_counting(browser, url)
            if not s.wait_screen("タイトル"):
                return 0, s.failures
            # The heading slides 155 ticks from the first frame, then rests.
            browser.wait_for("performance.now() > performance.getEntriesByName('sorori-first-frame')[0].startTime"
                             f" + {160 * TICK_MS}", what="the heading at rest")
            passed += held(s, "title", failures, figures)

            segs = s.segments(os.path.join(scenario_dir, "solver", "winning_run.scn"))
            s.play(segs[:1])  # ＳＴＡＲＴ, onto the S mark: the clock runs, nothing else
            if not s.wait_screen("ソロリメイズ"):
                return passed, s.failures
            passed += held(s, "clock", failures, figures)

            # On to the E mark without clicking it: the crosses revolve, the pointer leaves
            # the window, nothing is touched.
            last = max(i for i, (seg, _) in enumerate(segs) if any(k == "mousePressed" for _, k, _, _ in seg))
            seg, length = segs[last]
            s.play(segs[1:last] + [([e for e in seg if e[1] == "mouseMoved"][:-1], length)])
            browser.mouse("mouseMoved", 2, 2)
            passed += held(s, "crosses", failures, figures)
            on = s.screen()
            if on != "ソロリメイズ":
                failures.append(f"the run was to stand among the crosses, it is on {on!r}")
        except DevToolsError as e:
            failures.append(str(e))
    for f in figures:
        print(f"tests/web: wakes {f}", flush=True)
    return passed, s.failures + failures


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    passed, failures = run(*argv[1:])
    for f in failures:
        print(f"FAIL wakes: {f}", flush=True)
    print(f"tests/web: wakes {passed} passed, {len(failures)} failed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
