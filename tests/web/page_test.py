#!/usr/bin/env python3
"""The game's web page in headless Chromium, played as a player would with real pointer
input on the page's clock, its canvas held against the window host's offscreen renders.

  page_test.py SITE_DIR REFERENCE_DIR SCENARIO_DIR SHOT_DIR

SITE_DIR is the built site (the whole game in one file, sorori-maze.html, beside it),
REFERENCE_DIR what sorori-web-reference wrote (screens.json and one NAME.ppm per screen, at
device pixel ratio 1), SCENARIO_DIR holds the stored runs (solver/winning_run.scn,
solver/losing_run.scn), and the page's screenshots go to SHOT_DIR.

Beyond the screens: the pixel rule at other device pixel ratios and scales, the fit to
windows of any shape, a resize under the cursor, a finger as the cursor, a hidden page,
the one file from file://, a failed load, and the status line through every screen.

Every pixel outside the texts must equal the window host's: the background, every block
face and bevel, every picture. Text is drawn by another rasteriser, so within each
caption's box only the ink is compared, within the tolerance below.
"""

import base64
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import DevToolsError, opened, served  # noqa: E402

TWIPS_PER_PIXEL = 15
TICK_MS = 16
# A browser window in which the page shows the game at scale 1, so that its canvas can be
# held pixel for pixel against the window host's renders.
WINDOW = (701, 780)
# How much earlier than its time a touch is sent (seconds).
TOUCH_LEAD = 0.016

# Text tolerance, per caption box: ink is a pixel that differs from the box's ground by
# more than INK_LEVEL in some channel. The ink of the page and of the window host must
# cover the same place (its bounding box within BOX_SLACK pixels on every side), be about
# as much (INK_RATIO), and lie where the other's lies: at most STRAY_SHARE of either's
# ink pixels more than one pixel away from any ink of the other.
INK_LEVEL = 96
BOX_SLACK = 1
INK_RATIO = (0.85, 1.18)
STRAY_SHARE = 0.03


# ---------------------------------------------------------------------------- images

class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{path}: not an 8-bit PPM")
    w, h = int(fields[1]), int(fields[2])
    return Image(w, h, data[pos:pos + 3 * w * h])


def canvas_image(browser):
    w, h, b64 = browser.evaluate("""(() => {
      const c = document.getElementById('client');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const rgb = new Uint8Array(c.width * c.height * 3);
      for (let i = 0, j = 0; i < d.length; i += 4, j += 3) { rgb[j] = d[i]; rgb[j+1] = d[i+1]; rgb[j+2] = d[i+2]; }
      let s = '';
      for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
      return [c.width, c.height, btoa(s)];
    })()""")
    return Image(w, h, base64.b64decode(b64))


def write_ppm(path, img):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (img.width, img.height) + bytes(img.rgb))


# ---------------------------------------------------------------------------- comparing

def text_boxes(screen):
    """Pixel boxes where a caption is drawn: a label's rectangle, a block's face inside
    its two-pixel bevel."""
    boxes = []
    for c in screen["controls"]:
        if not c["caption"]:
            continue
        x, y, w, h = c["rect"]
        if c["kind"] == "block":
            x, y, w, h = x + 2, y + 2, w - 4, h - 4
        boxes.append((x, y, w, h, c["name"]))
    return boxes


def compare(page, ref, screen):
    """Problems found between the page's canvas and the window host's render."""
    problems = []
    if (page.width, page.height) != (ref.width, ref.height):
        return [f"canvas is {page.width}x{page.height}, the window {ref.width}x{ref.height}"]
    boxes = text_boxes(screen)
    in_text = bytearray(page.width * page.height)
    for x, y, w, h, _ in boxes:
        for yy in range(max(0, y), min(page.height, y + h)):
            in_text[yy * page.width + max(0, x):yy * page.width + min(page.width, x + w)] = \
                b"\1" * (min(page.width, x + w) - max(0, x))
    # Everything outside the texts: exact.
    wrong = []
    pr, rr = page.rgb, ref.rgb
    for i in range(page.width * page.height):
        if not in_text[i] and pr[3 * i:3 * i + 3] != rr[3 * i:3 * i + 3]:
            wrong.append(i)
    if wrong:
        x, y = wrong[0] % page.width, wrong[0] // page.width
        problems.append(f"{len(wrong)} pixels outside the texts differ, the first at ({x},{y}): "
                        f"page {tuple(pr[3 * wrong[0]:3 * wrong[0] + 3])}, window {tuple(rr[3 * wrong[0]:3 * wrong[0] + 3])}")
    for x, y, w, h, name in boxes:
        problems += [f"{name}: {p}" for p in compare_text(page, ref, (x, y, w, h))]
    return problems


def ink(img, box):
    x0, y0, w, h = box
    x0, y0 = max(0, x0), max(0, y0)
    x1, y1 = min(img.width, box[0] + w), min(img.height, box[1] + h)
    # The ground is the box's most common colour in the reference: every box is mostly ground.
    counts = {}
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            c = img.at(x, y)
            counts[c] = counts.get(c, 0) + 1
    ground = max(counts, key=counts.get) if counts else (0, 0, 0)
    points = set()
    for y in range(y0, y1):
        for x in range(x0, x1):
            c = img.at(x, y)
            if max(abs(c[0] - ground[0]), abs(c[1] - ground[1]), abs(c[2] - ground[2])) > INK_LEVEL:
                points.add((x, y))
    return points


# The largest text differences seen, for the summary line.
TEXT_STATS = {"box": 0, "ratio_low": 1.0, "ratio_high": 1.0, "stray": 0.0, "boxes": 0}


def compare_text(page, ref, box):
    a, b = ink(page, box), ink(ref, box)
    if not a and not b:
        return []
    if not a or not b:
        return [f"ink on the page {len(a)} pixels, in the window {len(b)}"]
    problems = []
    bbox = lambda s: (min(p[0] for p in s), min(p[1] for p in s), max(p[0] for p in s), max(p[1] for p in s))
    ba, bb = bbox(a), bbox(b)
    if any(abs(u - v) > BOX_SLACK for u, v in zip(ba, bb)):
        problems.append(f"ink spans {ba} on the page, {bb} in the window")
    ratio = len(a) / len(b)
    if not INK_RATIO[0] <= ratio <= INK_RATIO[1]:
        problems.append(f"{len(a)} ink pixels on the page, {len(b)} in the window")

    def stray(s, other):
        return sum(1 for (x, y) in s if not any((x + dx, y + dy) in other for dx in (-1, 0, 1) for dy in (-1, 0, 1)))

    sa, sb = stray(a, b), stray(b, a)
    TEXT_STATS["boxes"] += 1
    TEXT_STATS["box"] = max(TEXT_STATS["box"], max(abs(u - v) for u, v in zip(ba, bb)))
    TEXT_STATS["ratio_low"] = min(TEXT_STATS["ratio_low"], ratio)
    TEXT_STATS["ratio_high"] = max(TEXT_STATS["ratio_high"], ratio)
    TEXT_STATS["stray"] = max(TEXT_STATS["stray"], sa / len(a), sb / len(b))
    if sa > STRAY_SHARE * len(a) or sb > STRAY_SHARE * len(b):
        problems.append(f"{sa} of {len(a)} page ink pixels and {sb} of {len(b)} window ink pixels lie apart")
    return problems


# ---------------------------------------------------------------------------- playing

class Session:
    def __init__(self, browser, ref_dir, shot_dir):
        self.browser = browser
        self.ref_dir = ref_dir
        self.shot_dir = shot_dir
        self.reference = None
        if ref_dir:
            with open(os.path.join(ref_dir, "screens.json"), encoding="utf-8") as f:
                self.reference = json.load(f)
        self.failures = []
        self.passed = 0
        self.origin = None
        self.dpr = 1.0    # device pixels per CSS pixel
        self.ratio = 1.0  # device pixels per design pixel: the page's scale times dpr

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failures.append(what)
            print(f"FAIL page: {what}", flush=True)
        return ok

    def screen(self):
        return self.browser.evaluate("document.getElementById('client').dataset.screen || null")

    def wait_screen(self, name, timeout=15):
        try:
            self.browser.wait_for(f"document.getElementById('client').dataset.screen === {json.dumps(name)}",
                                  timeout=timeout, what=f"the screen {name}")
            return True
        except DevToolsError as e:
            return self.check(False, f"{e} (on {self.screen()!r})")

    def canvas_origin(self):
        if self.origin is None:
            r = self.browser.evaluate("(() => { const r = document.getElementById('client')"
                                      ".getBoundingClientRect(); return [r.left, r.top]; })()")
            self.origin = (r[0], r[1])
        return self.origin

    def measure(self):
        """Reads where the canvas is and at which ratios the page draws it."""
        self.origin = None
        self.dpr = self.browser.evaluate("window.devicePixelRatio")
        self.ratio = self.dpr * float(self.browser.evaluate("document.body.dataset.scale || 1"))
        return self.canvas_origin()

    def page_point(self, x, y):
        """The page point (CSS pixels) of the middle of the device pixel under the middle
        of the design pixel at (x, y) twips."""
        ox, oy = self.canvas_origin()

        def one(t):
            return (int((t // TWIPS_PER_PIXEL + 0.5) * self.ratio) + 0.5) / self.dpr
        return ox + one(x), oy + one(y)

    def status(self):
        return self.browser.evaluate("document.getElementById('status').textContent")

    def click(self, x, y, wait=True):
        px, py = self.page_point(x, y)
        self.browser.mouse("mouseMoved", px, py, wait)
        self.browser.mouse("mousePressed", px, py, wait)
        self.browser.mouse("mouseReleased", px, py, wait)

    def frame_settled(self):
        # Two display frames: everything damaged so far has been drawn.
        self.browser.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")

    def shoot(self, name, reference=None):
        """Screenshot of the page, and the canvas held against the window's render."""
        self.frame_settled()
        self.browser.screenshot(os.path.join(self.shot_dir, f"page-{name}.png"))
        if reference is None:
            return
        ref = read_ppm(os.path.join(self.ref_dir, f"{reference}.ppm"))
        for attempt in range(3):
            # A picture comes over the network the first time: it is drawn once it is there.
            page = canvas_image(self.browser)
            problems = compare(page, ref, self.reference["screens"][reference])
            if not problems:
                break
            time.sleep(0.3)
        if problems:
            write_ppm(os.path.join(self.shot_dir, f"canvas-{name}.ppm"), page)
        self.check(not problems, f"{name} against the window's {reference}: " + "; ".join(problems[:6]))

    @staticmethod
    def segments(path):
        """The stored run as its stretches between dumps: lists of (ms from the stretch's
        start, mouse event kind, x, y twips)."""
        segs, events, t = [], [], 0
        with open(path, encoding="utf-8") as f:
            for line in f:
                words = line.split("#", 1)[0].split()
                if not words:
                    continue
                op = words[0]
                if op == "tick":
                    t += TICK_MS * int(words[1])
                elif op == "wait":
                    t += int(words[1])
                elif op == "move":
                    events.append((t, "mouseMoved", int(words[1]), int(words[2])))
                elif op == "click":
                    x, y = int(words[1]), int(words[2])
                    events += [(t, "mouseMoved", x, y), (t, "mousePressed", x, y), (t, "mouseReleased", x, y)]
                elif op == "dump":
                    segs.append((events, t))
                    events, t = [], 0
                else:
                    raise ValueError(f"{path}: the page test does not play {op!r}")
        segs.append((events, t))
        return segs

    @staticmethod
    def as_touch(events):
        """The stored run's mouse events as a finger's: each stroke of moves is the finger
        laid down and dragged, lifted before a click; each click a tap where it is."""
        out, down = [], False
        for i, (at, kind, x, y) in enumerate(events):
            if kind == "mouseMoved":
                clicks = i + 1 < len(events) and events[i + 1][1] == "mousePressed"
                if clicks:
                    continue  # the tap lays the finger there
                out.append((at, "touchMove" if down else "touchStart", x, y))
                down = True
            elif kind == "mousePressed":
                if down:
                    out.append((at, "touchEnd", x, y))
                out.append((at, "touchStart", x, y))
                down = True
            else:
                out.append((at, "touchEnd", x, y))
                down = False
        if down:
            out.append((out[-1][0], "touchEnd", 0, 0))
        return out

    @staticmethod
    def as_pad(events, gain):
        """The stored run's mouse events as a finger's on a trackpad: up to the S mark a
        finger laid down and dragged where the cursor goes (as_touch); from there on the
        finger drags the cursor by its motion, the cursor's every step the finger's over
        the gain, lifted and laid down again for each click, which is a tap. The points of
        the trackpad's moves are the finger's own, in design pixels (with an "at" kind)."""
        out, on, finger, start = [], False, None, None
        mouse = []
        for ev in events:
            at, kind, x, y = ev
            if not on and kind == "mouseMoved" and 16 * 15 <= x < 33 * 15 and 392 * 15 <= y < 409 * 15:
                out += Session.as_touch(mouse)
                if out and out[-1][1] != "touchEnd":
                    out.append((at, "touchEnd", 0, 0))
                on = True
                cursor = (x // 15 + 0.5, y // 15 + 0.5)
                finger = list(cursor)
                start = cursor
                out.append((at, "touchStart@", finger[0], finger[1]))
                down = True
                continue
            if not on:
                mouse.append(ev)
                continue
            if kind == "mouseMoved":
                c = (x // 15 + 0.5, y // 15 + 0.5)
                f = (start[0] + (c[0] - start[0]) / gain, start[1] + (c[1] - start[1]) / gain)
                if not down:
                    out.append((at, "touchStart@", finger[0], finger[1]))
                    down = True
                finger = list(f)
                out.append((at, "touchMove@", f[0], f[1]))
            elif kind == "mousePressed":
                if down:
                    out.append((at, "touchEnd", 0, 0))
                out.append((at, "touchStart@", finger[0], finger[1]))
                down = True
            else:
                out.append((at, "touchEnd", 0, 0))
                down = False
        if not on:
            out += Session.as_touch(mouse)
        elif down:
            out.append((out[-1][0], "touchEnd", 0, 0))
        return out

    def play(self, segs, touch=False, until=None, pad=None):
        """Plays stretches of a stored run into the canvas one after the other in real
        time, each pointer event a real one at its time on the run's clock (as a finger's
        with `touch`). With `until(ms)`, a hook run before each event that may hold the
        run and returns the real seconds it held it. Returns how late the last event went
        out, once every event is sent and answered."""
        events, base = [], 0
        for seg, length in segs:
            events += [(base + at, kind, x, y) for at, kind, x, y in seg]
            base += length
        if pad:
            events = self.as_pad(events, pad)
        elif touch:
            events = self.as_touch(events)
        start = time.monotonic() + 0.05
        epoch = time.time() - time.monotonic()
        sent = []
        for at, kind, x, y in events:
            if until:
                start += until(at)
            due = start + at / 1000.0
            # A touch reaches the page a display frame or two after it is sent: it goes out
            # TOUCH_LEAD early, stamped with its own time.
            lead = TOUCH_LEAD if kind.startswith("touch") else 0
            while True:
                left = due - lead - time.monotonic()
                if left <= 0:
                    break
                time.sleep(left - 0.002 if left > 0.003 else 0)
            if kind.endswith("@"):
                # A point of the finger's own, design pixels from the canvas at scale 1.
                kind = kind[:-1]
                ox, oy = self.canvas_origin()
                px, py = ox + x, oy + y
            else:
                px, py = self.page_point(x, y)
            if kind.startswith("touch"):
                sent.append(self.browser.touch(kind, px, py, wait=False, stamp=epoch + due))
            else:
                sent.append(self.browser.mouse(kind, px, py, wait=False))
        late = time.monotonic() - (start + (events[-1][0] / 1000.0 if events else 0))
        for ident in sent:
            self.browser.answer(ident)
        return late


def run(site, ref_dir, scenario_dir, shot_dir):
    os.makedirs(shot_dir, exist_ok=True)
    with served(site) as url:
        s = first_checks(url, ref_dir, scenario_dir, shot_dir)
        for ratio in (1.25, 1.5, 2, 3):
            merge(s, ratio_checks(url, ratio, scenario_dir, shot_dir))
        merge(s, scale_checks(url, scenario_dir, shot_dir))
        merge(s, fit_checks(url, scenario_dir, shot_dir))
        merge(s, controls_checks(url, shot_dir))
        merge(s, touch_checks(url, scenario_dir))
        merge(s, hidden_checks(url, scenario_dir))
        merge(s, load_checks(site, url, scenario_dir))
        merge(s, slow_load_checks(url, shot_dir))
    return s


def first_checks(url, ref_dir, scenario_dir, shot_dir):
    """The title, every screen against the window's, the stored runs won and lost, the
    how-to pages, and the status line through them all."""
    s = Session(None, ref_dir, shot_dir)
    with opened(window=WINDOW) as browser:
        s.browser = browser
        t0 = time.monotonic()
        browser.open(url)
        if s.wait_screen("タイトル"):
            s.passed += 1
            first = time.monotonic() - t0
            print(f"tests/web: the title on the page {first * 1000:.0f} ms after navigation", flush=True)
        record_status(browser)
        s.check(browser.evaluate("document.body.dataset.scale") == "1",
                f"a {WINDOW[0]} x {WINDOW[1]} window shows the game at scale 1")
        s.check(browser.evaluate("document.title") == "ソロリメイズ", "the page's title is the caption")
        s.check(browser.evaluate("document.getElementById('caption').textContent") == "ソロリメイズ",
                "the title bar shows the caption")
        s.check(browser.evaluate("document.getElementById('favicon').href.startsWith('data:image/png')"),
                "the page's icon is the window icon")
        icon = browser.evaluate("""new Promise(r => { const i = new Image(); i.onload = () => r([i.width, i.height]);
                                 i.src = document.getElementById('favicon').href; })""")
        s.check(icon == [48, 48], f"the page's icon is 48 x 48 (it is {icon})")
        time.sleep(3.0)  # the heading slides in
        s.shoot("title", "title")
        win(s, os.path.join(scenario_dir, "solver", "winning_run.scn"))
        check_status(s, "the winning run", [["タイトル"], COURSE, ["ゲームクリア {seconds}秒", "タイトル"]])
        lose(s, os.path.join(scenario_dir, "solver", "losing_run.scn"))
        check_status(s, "the lost runs", [["タイトル"], COURSE, ["ゲームオーバー"], COURSE, ["ゲームオーバー", "", "タイトル"]])
        howto(s)
        check_status(s, "the how-to pages", [["タイトル"], [f"操作説明 {n}/8" for n in range(1, 9)], ["コース 0秒"]])
        first = browser.evaluate("performance.getEntriesByName('sorori-first-frame').map(e => e.startTime)[0]")
        print(f"tests/web: first frame drawn {first:.0f} ms after navigation (last page load)", flush=True)
    return s


def merge(s, r):
    s.passed += r.passed
    s.failures += r.failures


def win(s, path):
    """The stored winning run from the title: ＳＴＡＲＴ, the S mark, the maze, the E mark;
    the clear screen with the run's seconds; back to the title by itself."""
    segs = s.segments(path)
    # Every stretch up to the click on the E mark, in one go: the run must not pause.
    last = max(i for i, (seg, _) in enumerate(segs) if any(k == "mousePressed" for _, k, _, _ in seg))
    late = s.play(segs[:last + 1])
    s.check(late < 0.05, f"the run's last report went out {late * 1000:.0f} ms late")
    if not s.wait_screen("ゲームクリア", timeout=3):
        return
    cleared = time.monotonic()
    s.passed += 1
    time.sleep(max(0.0, cleared + 6.0 - time.monotonic()))  # CLEAR TIME and the seconds are shown
    s.shoot("clear", "clear")
    if s.wait_screen("タイトル", timeout=5):
        s.passed += 1
        s.check(time.monotonic() - cleared > 7.5, "the clear screen stays its 8000 ms")
    time.sleep(3.0)
    s.shoot("title-again", "title")


def lose(s, path):
    """The stored lost runs: a wall touched after the S mark, "YES" for a fresh course, a
    wall again, "NO" ends the program; the page offers to start again."""
    segs = s.segments(path)
    s.play(segs[:1])
    if not s.wait_screen("ゲームオーバー"):
        return
    s.passed += 1
    s.shoot("gameover", "gameover")
    s.play(segs[1:2])  # YES
    if s.wait_screen("ソロリメイズ"):
        s.passed += 1
        s.shoot("course-after-yes", "course")
    s.play(segs[2:3])
    if not s.wait_screen("ゲームオーバー"):
        return
    s.play(segs[3:4])  # NO
    try:
        s.browser.wait_for("document.body.dataset.state === 'ended'", what="the end of the program")
        s.passed += 1
    except DevToolsError as e:
        s.check(False, str(e))
        return
    s.shoot("ended")
    s.check(s.browser.evaluate("document.getElementById('client').hidden"), "the canvas is gone at the end")
    s.check(s.browser.evaluate("getComputedStyle(document.getElementById('ended')).display") != "none",
            "the page says the game has ended")
    r = s.browser.evaluate("(() => { const r = document.getElementById('again').getBoundingClientRect();"
                           " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
        s.browser.mouse(kind, r[0], r[1])
    if s.wait_screen("タイトル"):
        s.passed += 1
        time.sleep(3.0)
        s.shoot("title-restarted", "title")


def howto(s):
    """The eight how-to pages from "操作説明", "次へ" page by page, to a fresh course."""
    clicks = s.reference["clicks"]
    s.click(*clicks["howto"])
    for page in range(1, 9):
        if not s.wait_screen("操作説明"):
            return
        s.shoot(f"howto{page}", f"howto{page}")
        s.click(*clicks["next"])
    if s.wait_screen("ソロリメイズ"):
        s.passed += 1
        s.shoot("course", "course")


def edge(twips, ratio):
    """The page's pixel rule: the first device pixel whose centre stands for a twip at or
    after `twips` (runtime/draw/pixel_grid.h)."""
    def at(i):
        return int(((2 * i + 1) * TWIPS_PER_PIXEL) // (2 * ratio))
    i = max(0, int(twips * ratio / TWIPS_PER_PIXEL) - 2)
    while at(i) < twips:
        i += 1
    return i


def ratio_checks(url, ratio, scenario_dir, shot_dir):
    """The page at another device pixel ratio: one canvas pixel per device pixel, on the
    device pixel grid; a pointer on the last path pixel before a wall is no touch, on the
    first pixel drawn as the wall's bevel it is."""
    s = Session(None, None, shot_dir)
    with opened(url, window=WINDOW, scale=ratio) as browser:
        s.browser = browser
        if not s.wait_screen("タイトル"):
            return s
        pixel_rule(s, f"ratio {ratio}", scenario_dir)
    return s


def pixel_rule(s, what, scenario_dir, shot=None):
    """On the page as it stands: one canvas pixel per device pixel, on the device pixel
    grid, as many as the pixel rule gives the client area at the page's ratio of device
    pixels to design pixels; a pointer on the last path pixel before a wall is no touch,
    on the first pixel drawn as the wall's bevel it is. Starts on the title, ends on the
    game-over screen."""
    browser = s.browser
    s.measure()
    ratio, dpr = s.ratio, s.dpr
    w, h, left, top = browser.evaluate("""(() => { const c = document.getElementById('client');
        const r = c.getBoundingClientRect(); return [c.width, c.height, r.left, r.top]; })()""")
    want = (edge(9855, ratio), edge(7155, ratio))
    s.check((w, h) == want, f"{what}: the canvas is {w}x{h} pixels, the device area {want}")
    # Layout places boxes on 1/64 of a CSS pixel.
    s.check(abs(left * dpr - round(left * dpr)) < 0.05 and abs(top * dpr - round(top * dpr)) < 0.05,
            f"{what}: the canvas at ({left}, {top}) is off the device pixel grid")
    segs = Session.segments(os.path.join(scenario_dir, "solver", "losing_run.scn"))
    # ＳＴＡＲＴ, the S mark, up the lane: everything of the first lost run but its touch.
    s.play([(segs[0][0][:-1], segs[0][1])])
    if not s.wait_screen("ソロリメイズ"):
        return
    if shot:
        s.shoot(shot)
    _, _, x, y = segs[0][0][-2]  # the last point before the touch, left of the wall
    row = int((y // TWIPS_PER_PIXEL + 0.5) * ratio)
    wall = edge(480, ratio)  # the left edge of the wall Command1(1)
    s.frame_settled()
    colours = browser.evaluate(f"""(() => {{ const d = document.getElementById('client').getContext('2d')
        .getImageData({wall - 1}, {row}, 2, 1).data; return [[d[0], d[1], d[2]], [d[4], d[5], d[6]]]; }})()""")
    s.check(colours[0] != [255, 255, 255] and colours[1] == [255, 255, 255],
            f"{what}: device pixels {wall - 1} and {wall} of row {row} are {colours}, path then bevel")
    s.origin = None  # where the canvas stands now
    ox, oy = s.canvas_origin()
    browser.mouse("mouseMoved", ox + (wall - 1 + 0.5) / dpr, oy + (row + 0.5) / dpr)
    time.sleep(0.2)
    s.check(s.screen() == "ソロリメイズ", f"{what}: the last path pixel before the wall is no touch")
    browser.mouse("mouseMoved", ox + (wall + 0.5) / dpr, oy + (row + 0.5) / dpr)
    s.check(s.wait_screen("ゲームオーバー", timeout=3), f"{what}: the wall's first pixel is a touch")


def viewport_for_scale(s, scale, ratio=1, height=1000):
    """Sets the narrowest viewport (CSS pixels, `height` high) in which the page shows the
    game at `scale`; the page's scale once there."""
    width = int(657 * scale)
    shown = None
    for _ in range(200):
        s.browser.viewport(width, height, ratio)
        s.frame_settled()
        shown = float(s.browser.evaluate("document.body.dataset.scale"))
        if shown >= scale:
            break
        width += 1
    return shown


def scale_checks(url, scenario_dir, shot_dir):
    """The pixel rule holds at every scale the page fits the game at, also with a device
    pixel ratio above one."""
    s = Session(None, None, shot_dir)
    with opened(url, window=WINDOW) as browser:
        s.browser = browser
        if not s.wait_screen("タイトル"):
            return s
        for ratio, scale in ((1, 0.5), (1, 0.75), (1, 1.5), (2, 0.8)):
            what = f"scale {scale} at ratio {ratio}"
            shown = viewport_for_scale(s, scale, ratio)
            if not s.check(shown == scale, f"{what}: the page shows the game at scale {shown}"):
                continue
            whole(s, what)
            pixel_rule(s, what, scenario_dir, shot=f"course-scale{scale}-ratio{ratio}")
            browser.evaluate("location.reload()")
            s.wait_screen("タイトル")
    return s


def layout(browser):
    return browser.evaluate("""(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
      const d = document.documentElement;
      scrollTo(100, 100);
      const scrolled = [scrollX, scrollY];
      scrollTo(0, 0);
      return {view: [d.clientWidth, d.clientHeight], scroll: [d.scrollWidth, d.scrollHeight], scrolled,
              window: box(document.querySelector('.window')), canvas: box(document.getElementById('client')),
              howto: box(document.querySelector('.howto')), scale: document.body.dataset.scale,
              layout: document.querySelector('main').dataset.layout,
              runs: box(document.getElementById('runs')),
              runs_body: box(document.querySelector('.runs-body') || document.getElementById('runs'))};
    })()""")


def whole(s, what):
    """The whole game, title bar and how-to line in view, centred, and nothing to scroll."""
    at = layout(s.browser)
    vw, vh = at["view"]
    s.check(at["scroll"][0] <= vw and at["scroll"][1] <= vh and at["scrolled"] == [0, 0],
            f"{what}: the page scrolls ({at['scroll']} in a {vw} x {vh} view, scrolled to {at['scrolled']})")
    for part in ("window", "canvas", "howto"):
        l, t, r, b = at[part]
        s.check(l >= 0 and t >= 0 and r <= vw and b <= vh, f"{what}: the {part} at {at[part]} leaves the {vw} x {vh} view")
    l, t, r, b = at["window"]
    cl, ct, cr, cb = at["canvas"]
    s.check(l < cl and cr < r and t < ct and cb < b and abs((cl - l) - (r - cr)) <= 1,
            f"{what}: the canvas at {at['canvas']} is not inside its window at {at['window']}")
    # The window and the how-to line (below it or beside it) are centred together.
    hl, ht, hr, hb = at["howto"]
    left, right = min(l, hl), max(r, hr)
    if at["layout"] == "below":
        s.check(abs(l - (vw - r)) <= 1, f"{what}: the window at {at['window']} is not centred across the {vw} wide view")
    else:
        s.check(abs(left - (vw - right)) <= 1 and hl >= r,
                f"{what}: the window at {at['window']} and the how-to line beside it at {at['howto']} are not "
                f"centred across the {vw} wide view")
    top, bottom = min(t, ht), vh - max(b, hb, at["runs"][3])
    s.check(abs(top - bottom) <= 1, f"{what}: the window, the run controls' bar and the line by them stand {top} "
            f"from the top and {bottom} from the bottom")
    return at


def fit_checks(url, scenario_dir, shot_dir):
    """The game fits whole and centred in any window, never scrolling; a resize while the
    cursor is on the canvas moves nothing under it, and the page fits the new window as
    soon as the cursor leaves."""
    s = Session(None, None, shot_dir)
    with opened(url, window=WINDOW) as browser:
        s.browser = browser
        if not s.wait_screen("タイトル"):
            return s
        for name, (w, h, ratio) in (("small", (520, 420, 1)), ("wide", (1600, 700, 1)), ("phone", (390, 844, 3)),
                                    ("short", (500, 177, 1)), ("middle", (760, 577, 1))):
            browser.viewport(w, h, ratio)
            s.frame_settled()
            time.sleep(2.5)  # the heading slides in
            whole(s, f"a {w} x {h} view")
            s.shoot(f"fit-{name}")

        # A resize in the middle of a run, the pointer on the last path pixel before a wall.
        browser.viewport(*WINDOW)
        s.frame_settled()
        s.measure()
        segs = Session.segments(os.path.join(scenario_dir, "solver", "losing_run.scn"))
        s.play([(segs[0][0][:-1], segs[0][1])])
        if not s.wait_screen("ソロリメイズ"):
            return s
        _, _, x, y = segs[0][0][-2]
        ox, oy = s.canvas_origin()
        wall, row = edge(480, 1), y // TWIPS_PER_PIXEL
        browser.mouse("mouseMoved", ox + wall - 0.5, oy + row + 0.5)
        before = layout(browser)
        browser.viewport(1100, 900)
        s.frame_settled()
        time.sleep(0.3)
        after = layout(browser)
        s.check(after["canvas"] == before["canvas"] and after["scale"] == before["scale"],
                f"a resize under the cursor moved the canvas from {before['canvas']} to {after['canvas']}")
        s.check(s.screen() == "ソロリメイズ", "a resize under the cursor beside a wall is no touch")
        browser.mouse("mouseMoved", ox + wall - 1.5, oy + row + 0.5)
        time.sleep(0.2)
        s.check(s.screen() == "ソロリメイズ", "the move after a resize goes on from where the cursor was")
        browser.mouse("mouseMoved", ox + wall + 0.5, oy + row + 0.5)
        s.check(s.wait_screen("ゲームオーバー", timeout=3), "after a resize the wall is where it was drawn")
        browser.mouse("mouseMoved", 2, 2)  # off the canvas: the page fits the new window
        s.frame_settled()
        time.sleep(0.3)
        at = whole(s, "the 1100 x 900 view once the cursor has left")
        s.check(at["scale"] != before["scale"], f"the page keeps scale {at['scale']} in the larger view")
    return s


def controls_checks(url, shot_dir):
    """The run controls open over or beside the game and never change its scale, in a
    desktop's window, a small one and a phone's; their bar is as wide as the game's window."""
    s = Session(None, None, shot_dir)
    with opened(url, window=WINDOW) as browser:
        s.browser = browser
        if not s.wait_screen("タイトル"):
            return s
        browser.wait_for("!document.getElementById('runs').hidden", what="the run controls")
        for w, h, ratio, phone in ((1280, 800, 1, False), (520, 420, 1, False), (390, 844, 3, True)):
            what = f"a {w} x {h} view"
            browser.viewport(w, h, ratio, mobile=phone)
            s.frame_settled()
            folded = layout(browser)
            browser.evaluate("document.getElementById('runs').open = true")
            s.frame_settled()
            time.sleep(0.2)
            opened_ = layout(browser)
            s.check(opened_["scale"] == folded["scale"] and opened_["canvas"] == folded["canvas"],
                    f"{what}: opening the run controls took the game from scale {folded['scale']} at "
                    f"{folded['canvas']} to {opened_['scale']} at {opened_['canvas']}")
            bar, body, win = opened_["runs"], opened_["runs_body"], opened_["window"]
            s.check(abs(bar[0] - win[0]) <= 1 and abs(bar[2] - win[2]) <= 1,
                    f"{what}: the run controls' bar at {bar} is not as wide as the window at {win}")
            s.check(body[1] >= -1 and body[3] <= h + 1 and body[2] - body[0] > 0,
                    f"{what}: the open run controls at {body} leave the {w} x {h} view")
            s.shoot(f"controls-open-{w}x{h}")
            browser.evaluate("document.getElementById('runs').open = false")
            s.frame_settled()
        # The title bar's button fills the screen with the page, and takes it back.
        browser.viewport(*WINDOW)
        s.frame_settled()
        for want, label in ((True, "元に戻す"), (False, "全画面")):
            r = browser.evaluate("(() => { const b = document.getElementById('fullscreen'); if (b.hidden) return null;"
                                 " const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")
            if not s.check(r is not None, "the title bar has a fullscreen button"):
                break
            for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
                browser.mouse(kind, r[0], r[1])
            try:
                browser.wait_for(f"!!document.fullscreenElement === {json.dumps(want)} && "
                                 f"document.getElementById('fullscreen').textContent === {json.dumps(label)}",
                                 timeout=5, what="fullscreen" if want else "out of fullscreen")
                s.passed += 1
            except DevToolsError as e:
                s.check(False, f"the fullscreen button: {e}")
    return s


# ---------------------------------------------------------------------------- the status line

COURSE = "course"  # コース 0秒, コース 1秒, ... one after the other


def record_status(browser):
    """From here on the page keeps every text its status line takes, in order, and every
    text its live region announces."""
    browser.evaluate("""(() => {
      const keep = (id, seen) => {
        const line = document.getElementById(id);
        window[seen] = line ? [line.textContent] : [];
        if (!line) return;
        new MutationObserver((records) => {
          for (const r of records) window[seen].push([...r.addedNodes].map((n) => n.textContent).join(''));
        }).observe(line, {childList: true, characterData: true, subtree: true});
      };
      keep('status', 'statusSeen');
      keep('announce', 'announceSeen');
    })()""")


def announced(seen):
    """What the live region is to announce of the status line's texts `seen`: each text
    but those where only a clock's seconds changed."""
    out, last = [], None
    for text in seen:
        key = text[:text.rindex(" ")] if text.endswith("秒") and " " in text else text
        if key != last:
            out.append(text)
        last = key
    return out


def check_status(s, what, groups):
    """The status line's texts since the last check (the last one carried over) are the
    groups in order: literal texts, or COURSE, the course's clock counting up from 0 (the
    count reached stands for {seconds} in the texts after it)."""
    seen = s.browser.evaluate("(() => { const all = window.statusSeen; window.statusSeen = all.slice(-1); return all; })()")
    told = s.browser.evaluate("(() => { const all = window.announceSeen; window.announceSeen = all.slice(-1); return all; })()")
    s.check(s.browser.evaluate("""(() => { const l = document.getElementById('status'), c = document.getElementById('client'),
          a = document.getElementById('announce');
        return l.getAttribute('aria-live') === 'off' && !l.getAttribute('role')
               && a.getAttribute('role') === 'status' && a.getAttribute('aria-live') === 'polite'
               && !!c.getAttribute('aria-label'); })()"""),
            "the status line is read, not announced; the live region beside it is a polite status; the canvas has a name")
    # The live region: every change of screen and every result, never a second of the clock
    # (what the run controls tell comes between them).
    statuses = set(seen)
    s.check([t for t in told[1:] if t in statuses] == announced(seen)[1:],
            f"the live region through {what} announces {told}, not {announced(seen)}")
    want, seconds = [], None
    rest = list(seen)
    ok = True
    for g in groups:
        if g is COURSE:
            n = 0
            while rest and rest[0] == f"コース {n}秒":
                rest.pop(0)
                n += 1
            if n == 0:
                ok = False
                break
            seconds = n - 1
            want.append(f"コース 0秒 ... コース {seconds}秒")
            continue
        for text in g:
            text = text.format(seconds=seconds)
            want.append(text)
            if not rest or rest[0] != text:
                ok = False
                break
            rest.pop(0)
        if not ok:
            break
    s.check(ok and not rest, f"the status line through {what}: {seen}, not {want}")


# ---------------------------------------------------------------------------- touch

# Every input the page hands the game from here on, in window.sent as [kind, x, y] (design
# pixels), and the touch pad as window.touchPad once it has seen a touch.
WATCH_INPUT = """(() => {
  const take = SororiTouchPad.prototype.take;
  SororiTouchPad.prototype.take = function (...args) {
    if (!window.touchPad) {
      window.touchPad = this;
      window.sent = [];
      // The module's export puts itself in place of its first caller: put back the watch.
      const m = this.host.module;
      let pointer = m._sorori_pointer;
      const watched = (kind, t, x, y) => {
        window.sent.push([kind, x, y]);
        const r = pointer(kind, t, x, y);
        if (m._sorori_pointer !== watched) {
          pointer = m._sorori_pointer;
          m._sorori_pointer = watched;
        }
        return r;
      };
      m._sorori_pointer = watched;
    }
    return take.apply(this, args);
  };
})()"""
MOVE, DOWN, UP, LEAVE = 0, 1, 2, 3
S_MARK = (24.5, 400.5)  # the S mark's middle, design pixels
# The first checkpoints' zones after the first (Label5, Label6, Label2), design pixels.
CHECKPOINTS = [(40, 240, 33, 33), (16, 72, 33, 33), (40, 40, 33, 33)]


def pad_state(s):
    return s.browser.evaluate("""(() => { const p = window.touchPad;
        return {cursor: p.cursor, gain: p.gain(), on: p.on, sent: window.sent.length,
                drawn: !!document.getElementById('client').dataset.pointerCursor}; })()""")


def moves_in_run(sent):
    """The moves handed to the game from the first on the S mark on."""
    at = next((i for i, (k, x, y) in enumerate(sent) if k == MOVE and 16 <= x < 33 and 392 <= y < 409), None)
    return [] if at is None else [(x, y) for k, x, y in sent[at:] if k == MOVE]


def touch_checks(url, scenario_dir):
    """Outside a run a finger is the cursor: a tap is a click where it lands. From the S
    mark on it is a trackpad: a drag moves the cursor by the drag times the gain, a lift
    and a lay-down elsewhere move nothing, laying the finger on checkpoint after
    checkpoint passes none of them, and every place the cursor takes is reached by motion;
    the cursor is drawn while touch steers it; the stored winning run played as drags wins."""
    s = Session(None, None, None)
    with opened(url, window=WINDOW) as browser:
        s.browser = browser
        if not s.wait_screen("タイトル"):
            return s
        browser.evaluate(WATCH_INPUT)
        s.measure()
        ox, oy = s.canvas_origin()
        at = lambda x, y: (ox + x, oy + y)  # a design point on the page (scale 1)
        tap = lambda x, y: [(0, "touchStart", x, y), (30, "touchEnd", x, y)]
        s.play([(tap(4920, 3960), 0)])  # ＳＴＡＲＴ, a tap where the finger lands
        if not s.wait_screen("ソロリメイズ"):
            return s
        browser.touch("touchStart", *at(*S_MARK))  # laid on the S mark: the run is on
        p = pad_state(s)
        s.check(p["on"], "the run is on once the finger is on the S mark")
        gain = p["gain"]
        # Up the start lane, 20 CSS pixels in five moves.
        for i in range(1, 6):
            browser.touch("touchMove", *at(S_MARK[0], S_MARK[1] - 4 * i))
        time.sleep(0.1)
        p = pad_state(s)
        want = [S_MARK[0], S_MARK[1] - 20 * gain]
        s.check(p["cursor"] and abs(p["cursor"][0] - want[0]) < 0.01 and abs(p["cursor"][1] - want[1]) < 0.01,
                f"a drag of 20 CSS px moves the cursor by 20 x the gain {gain:.3f}: to {p['cursor']}, not {want}")
        s.check(p["drawn"], "the cursor touch steers is drawn")
        s.check(s.screen() == "ソロリメイズ", f"the drag up the lane touches nothing (on {s.screen()!r})")
        browser.touch("touchEnd")
        # Laid down far away and on the next checkpoints one after the other, held and
        # lifted: nothing moves, nothing is left.
        before = pad_state(s)
        for x, y, w, h in [(600, 60, 0, 0)] + CHECKPOINTS:
            browser.touch("touchStart", *at(x + w / 2, y + h / 2))
            time.sleep(0.45)  # held: no tap
            browser.touch("touchEnd")
        time.sleep(0.1)
        after = pad_state(s)
        s.check(after["cursor"] == before["cursor"] and after["sent"] == before["sent"],
                f"lifts and lay-downs elsewhere move nothing: the cursor from {before['cursor']} to {after['cursor']}, "
                f"{after['sent'] - before['sent']} inputs")
        run = moves_in_run(browser.evaluate("window.sent"))
        inside = [(x, y) for x, y in run for cx, cy, cw, ch in CHECKPOINTS if cx <= x < cx + cw and cy <= y < cy + ch]
        s.check(not inside, f"laying the finger on the checkpoints passes none: the cursor was at {inside[:3]}")
        # The finger moved 4 CSS px at a time: no step of the cursor is longer than that's.
        jumps = [(a, b) for a, b in zip(run, run[1:]) if ((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5 > 4 * gain + 0.01]
        s.check(run and not jumps, f"every place of the cursor in the run is reached by motion: jumps {jumps[:3]}")
        s.check(s.screen() == "ソロリメイズ", f"no lift is a miss or a leave (on {s.screen()!r})")
        # A tap is a click where the cursor is: dragged down the lane onto bare background
        # beside it, the tap elsewhere is a miss there.
        browser.touch("touchStart", *at(300, 200))
        browser.touch("touchMove", *at(300, 200 + (384.5 - want[1]) / gain))
        browser.touch("touchEnd")
        time.sleep(0.45)
        s.check(s.screen() == "ソロリメイズ", f"the drag down the lane touches nothing (on {s.screen()!r})")
        browser.touch("touchStart", *at(600, 60))
        browser.touch("touchEnd")
        s.check(s.wait_screen("ゲームオーバー", timeout=3), "a tap clicks where the cursor is")

        browser.evaluate("location.reload()")
        if not s.wait_screen("タイトル"):
            return s
        browser.evaluate(WATCH_INPUT)
        segs = s.segments(os.path.join(scenario_dir, "solver", "winning_run.scn"))
        last = max(i for i, (seg, _) in enumerate(segs) if any(k == "mousePressed" for _, k, _, _ in seg))
        s.play(segs[:last + 1], touch=True, pad=gain)
        s.check(s.wait_screen("ゲームクリア", timeout=3), "the stored winning run played as touch drags wins")
    return s


# ---------------------------------------------------------------------------- a hidden page

def seconds_shown(s):
    text = s.status()
    return int(text.split()[1].rstrip("秒")) if text.startswith("コース ") else None


def hide_for(s, seconds):
    """Hides the page for about `seconds`; returns the page's clock's milliseconds from
    hiding to showing."""
    s.browser.evaluate("""window.visibilityTimes = [];
        document.addEventListener('visibilitychange', () => visibilityTimes.push(performance.now()))""")
    s.browser.window_state("minimized")
    s.browser.wait_for("document.visibilityState === 'hidden'", what="the page hidden")
    time.sleep(seconds)
    s.browser.window_state("normal")
    s.browser.wait_for("document.visibilityState === 'visible' && visibilityTimes.length === 2",
                       what="the page shown again")
    a, b = s.browser.evaluate("visibilityTimes")
    return b - a


def hidden_checks(url, scenario_dir):
    """While the page is hidden the game's clock stands, with only the course clock
    running as among the crosses; shown again, it goes on from where it stood: the
    stored winning run, hidden among the crosses and resumed, still wins in its time."""
    s = Session(None, None, None)
    with opened(url, window=WINDOW) as browser:
        s.browser = browser
        if not s.wait_screen("タイトル"):
            return s
        s.measure()
        s.play([([(0, "mouseMoved", 4920, 3960), (0, "mousePressed", 4920, 3960), (0, "mouseReleased", 4920, 3960),
                  (100, "mouseMoved", 360, 6000)], 0)])
        browser.mouse("mouseMoved", 1, 1)  # off the canvas: only the clock runs
        browser.wait_for("document.getElementById('status').textContent === 'コース 1秒'", what="the clock at 1")
        before = seconds_shown(s)
        held = hide_for(s, 3.5)
        after = seconds_shown(s)
        s.check(after is not None and after - before <= 1,
                f"with only the clock running, {held:.0f} ms hidden took the clock from {before} to {after}")
        try:
            browser.wait_for(f"document.getElementById('status').textContent === 'コース {after + 1}秒'", timeout=3,
                             what="the clock counting again")
            s.passed += 1
        except DevToolsError as e:
            s.check(False, f"shown again, the clock goes on: {e}")

        browser.evaluate("location.reload()")
        if not s.wait_screen("タイトル"):
            return s
        segs = s.segments(os.path.join(scenario_dir, "solver", "winning_run.scn"))
        last = max(i for i, (seg, _) in enumerate(segs) if any(k == "mousePressed" for _, k, _, _ in seg))
        # Among the crosses: the stretch from the third P mark to the E mark, hidden half way.
        among = sum(length for _, length in segs[:last]) + segs[last][1] // 2
        seen = {}

        def hold(at):
            if seen or at < among:
                return 0.0
            seen["before"] = seconds_shown(s)
            seen["held"] = hide_for(s, 3.0)
            seen["after"] = seconds_shown(s)
            return seen["held"] / 1000.0

        s.play(segs[:last + 1], until=hold)
        # A second may end between the reading and the page going hidden; 3 s hidden is not
        # 3 s more (and the run's clear time below says the same).
        s.check(seen and seen["before"] is not None and seen["after"] is not None
                and seen["after"] - seen["before"] <= 1,
                f"among the crosses, hidden {seen.get('held', 0):.0f} ms took the clock from {seen.get('before')} "
                f"to {seen.get('after')}")
        if s.check(s.wait_screen("ゲームクリア", timeout=3), "hidden among the crosses and shown again, the run wins"):
            s.check(browser.evaluate("document.getElementById('status').textContent") == "ゲームクリア 9秒",
                    f"the run hidden on the way clears in its own time ({s.status()!r})")
    return s


# ---------------------------------------------------------------------------- loading

def load_checks(site, url, scenario_dir):
    """The whole game in one file, alone in a folder and opened from file://, shows the
    title and plays the winning run, fetching nothing; a site whose module cannot be
    fetched, served or opened from file://, says so on the page."""
    s = Session(None, None, None)
    single = os.path.join(os.path.dirname(os.path.abspath(site)), "sorori-maze.html")
    with tempfile.TemporaryDirectory() as alone:
        shutil.copy(single, alone)
        with opened("file://" + os.path.join(alone, "sorori-maze.html"), window=WINDOW) as browser:
            s.browser = browser
            if s.wait_screen("タイトル"):
                s.passed += 1
                s.measure()
                segs = s.segments(os.path.join(scenario_dir, "solver", "winning_run.scn"))
                last = max(i for i, (seg, _) in enumerate(segs) if any(k == "mousePressed" for _, k, _, _ in seg))
                s.play(segs[:last + 1])
                s.check(s.wait_screen("ゲームクリア", timeout=3), "the one file plays the winning run")
                fetched = browser.evaluate("performance.getEntriesByType('resource').map(e => e.name)"
                                           ".filter(n => !n.startsWith('data:'))")
                s.check(not fetched, f"the one file fetched {fetched}")

    with tempfile.TemporaryDirectory() as broken:
        copy = os.path.join(broken, "site")
        shutil.copytree(site, copy)
        os.remove(os.path.join(copy, "sorori.wasm"))
        with served(copy) as without:
            for what, where in (("a site without its module", without),
                                ("the site opened from file://", "file://" + os.path.join(os.path.abspath(site), "index.html"))):
                with opened(where, window=WINDOW) as browser:
                    s.browser = browser
                    try:
                        browser.wait_for("document.body.dataset.state === 'failed' && "
                                         "getComputedStyle(document.getElementById('failed')).display !== 'none'",
                                         timeout=10, what="the failure told")
                        s.passed += 1
                    except DevToolsError as e:
                        s.check(False, f"{what}: {e} (the page is {browser.evaluate('document.body.dataset.state')!r})")
    return s


def slow_load_checks(url, shot_dir):
    """On a slow network the game's box says from the first paint what is loading and how
    far, the bytes counting up, until the title replaces it."""
    s = Session(None, None, shot_dir)
    with opened(window=WINDOW) as browser:
        s.browser = browser
        browser.attach()
        browser.network(latency_ms=400, bytes_per_second=50 * 1024)
        browser.call("Page.navigate", {"url": url})
        seen = []
        deadline = time.monotonic() + 60
        shot = False
        while time.monotonic() < deadline:
            try:
                now = browser.evaluate("""(() => { const l = document.getElementById('loading');
                    return {state: document.body.dataset.state, shown: !!l && getComputedStyle(l).display !== 'none'
                              && l.offsetHeight > 0, text: l ? l.textContent : '',
                            screen: document.getElementById('client').dataset.screen || null}; })()""")
            except DevToolsError:
                now = None
            if now:
                if now["screen"] == "タイトル":
                    break
                if now["shown"] and now["text"] not in seen:
                    seen.append(now["text"])
                if not shot and now["shown"] and "KB" in now["text"] and " 0 / " not in now["text"].split("ゲーム")[-1][:4]:
                    browser.screenshot(os.path.join(shot_dir, "page-slow-load.png"))
                    shot = True
            time.sleep(0.1)
        s.check(s.screen() == "タイトル", f"the slow load reaches the title ({s.screen()!r})")
        counts = [int(t.split("ゲーム ", 1)[1].split()[0]) for t in seen if "ゲーム " in t]
        s.check(len(counts) >= 3 and counts == sorted(counts) and counts[-1] > counts[0]
                and all("読み込んでいます" in t for t in seen),
                f"on the slow link the game's box told the loading as it went: {seen[:3]} ... {seen[-2:]}")
        s.check(browser.evaluate("!document.getElementById('loading') || getComputedStyle(document.getElementById('loading')).display === 'none'"),
                "the title replaces the loading caption")
    return s


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    s = run(*argv[1:])
    t = TEXT_STATS
    print(f"tests/web: text in {t['boxes']} caption boxes: ink within {t['box']} px of the window's, "
          f"{t['ratio_low']:.2f} to {t['ratio_high']:.2f} times as much, at most {100 * t['stray']:.1f} % apart",
          flush=True)
    print(f"tests/web: page {s.passed} passed, {len(s.failures)} failed", flush=True)
    return 1 if s.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
