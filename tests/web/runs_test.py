#!/usr/bin/env python3
"""The page's runs in headless Chromium, played with real pointer input and the page's own
controls: runs kept as the desktop's run files, the best kept in the browser's storage,
run files watched and saved, share links.

  runs_test.py SITE_DIR SORORI_SCRIPT SORORI_MAZE SCENARIO_DIR SHOT_DIR

SORORI_SCRIPT is the native driver (its --summary names a file's clear time), SORORI_MAZE
the desktop game (run offscreen once, to make a recording of its own), SCENARIO_DIR holds
the stored runs, and the screenshots go to SHOT_DIR (page-runs.png is the controls).
"""

import base64
import json
import os
import queue
import re
import signal
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import DevToolsError, opened, served  # noqa: E402
from page_test import Session  # noqa: E402


# ---------------------------------------------------------------------------- files

# Keeps in window.toldAloud every text the page's live region takes.
TOLD_ALOUD = """(() => {
  window.toldAloud = [];
  const watch = () => new MutationObserver(() => toldAloud.push(document.getElementById('announce').textContent))
    .observe(document.getElementById('announce'), {childList: true, characterData: true, subtree: true});
  if (document.getElementById('announce')) watch(); else addEventListener('DOMContentLoaded', watch);
})()"""


def summary_seconds(script, path):
    """The clear time the native driver's summary names for the first run of `path`, or
    None (with the summary) when it names none."""
    out = subprocess.run([script, "--summary", path], capture_output=True, text=True)
    m = re.search(r"^run 1: ended on ゲームクリア .*clear time (\d+) s", out.stdout, re.M)
    return (int(m.group(1)) if m else None), (out.stdout + out.stderr).strip()


def slower(path, out, ms=2000):
    """The stored run with a pause of `ms` right after its S mark: nothing moves before
    the first P mark, and every later input keeps its time from that mark, so it wins
    later by the pause."""
    lines = open(path, encoding="utf-8").read().splitlines(True)
    for i, line in enumerate(lines):
        if "onto the S mark" in line:
            lines.insert(i + 1, f"wait {ms}  # a pause on the way\n")
            break
    else:
        raise ValueError(f"{path}: no move onto the S mark")
    with open(out, "w", encoding="utf-8") as f:
        f.writelines(lines)


def desktop_recording(game, run, out, script, timeout=40):
    """A recording the desktop game writes (--record) while it replays `run` offscreen;
    the game is ended from outside once the run has been won."""
    folder, name = os.path.split(out)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_DATA_HOME=folder)
    proc = subprocess.Popen([game, "--replay", run, "--record", out], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + timeout
    try:
        while time.monotonic() < deadline:
            parts = [os.path.join(folder, f) for f in os.listdir(folder) if f.startswith(name + ".part-")]
            if parts and summary_seconds(script, parts[0])[0] is not None:
                break
            time.sleep(0.1)
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=20)
    return os.path.exists(out)


def link_payload(text):
    """The share link's payload as another program makes it: raw deflate, base64url."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = c.compress(text.encode()) + c.flush()
    return base64.urlsafe_b64encode(packed).decode().rstrip("=")


def link_text(payload):
    """The run file of a link's payload, as another program reads it."""
    return zlib.decompress(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)), -15).decode()


# ---------------------------------------------------------------------------- the page

class Runs(Session):
    def __init__(self, browser, shot_dir, downloads):
        super().__init__(browser, None, shot_dir)
        self.downloads = downloads
        self.pending = []  # DevTools events not yet looked at

    def event(self, method, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            for i, e in enumerate(self.pending):
                if e.get("method") == method:
                    return self.pending.pop(i)
            left = deadline - time.monotonic()
            if left <= 0:
                raise DevToolsError(f"no {method} in {timeout} s")
            try:
                self.pending.append(self.browser.events.get(timeout=left))
            except queue.Empty:
                pass

    def value(self, js):
        return self.browser.evaluate(js)

    def info(self):
        return self.value("""(() => { const l = document.getElementById('runs-last').dataset,
            b = document.getElementById('runs-best').dataset, m = document.getElementById('runs-message');
            return {end: l.end || null, seconds: l.seconds ? +l.seconds : null, best: b.seconds ? +b.seconds : null,
                    message: m.textContent, bad: m.dataset.kind === 'bad',
                    shown: m.textContent !== '' && getComputedStyle(m).display !== 'none' && m.offsetHeight > 0,
                    stored: localStorage.getItem('sorori-maze.best')}; })()""")

    def news(self):
        return self.value("""(() => { const n = document.getElementById('news');
            if (!n) return {news: null, open: null, shown: false};
            return {news: n.textContent, open: document.getElementById('runs').open,
                    shown: n.offsetHeight > 0 && getComputedStyle(n).visibility === 'visible'}; })()""")

    def folded_news(self, words):
        """The controls folded, the line outside them says `words`, and so does the live region."""
        self.value("document.getElementById('runs').open = false")
        try:
            self.browser.wait_for(f"document.getElementById('news').textContent.includes({json.dumps(words)})",
                                  timeout=5, what=words)
        except DevToolsError:
            return False
        n = self.news()
        return n["shown"] and not n["open"] and any(words in t for t in self.value("window.toldAloud || []"))

    def press(self, ident, controls="runs"):
        """A real click on the page's control `ident`, among the folding `controls`."""
        # The pointer off the canvas first: a fit the page held while it was there happens now.
        # The controls fold into their bar until opened; they open over or beside the game.
        self.browser.mouse("mouseMoved", 1, 1)
        self.value(f"document.getElementById({json.dumps(controls)}).open = true")
        self.frame_settled()
        self.origin = None
        r = self.value(f"""(() => {{ const b = document.getElementById({json.dumps(ident)});
            if (!b || b.disabled) return null; b.scrollIntoView({{block: 'nearest'}});
            const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; }})()""")
        if not self.check(r is not None, f"the control {ident} is there to press"):
            return False
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.browser.mouse(kind, r[0], r[1])
        return True

    def choose_file(self, ident, path):
        """Presses `ident` and picks `path` in the file chooser it opens."""
        self.pending.clear()
        if not self.press(ident):
            return False
        opened = self.event("Page.fileChooserOpened")
        self.browser.call("DOM.setFileInputFiles", {"files": [path], "backendNodeId": opened["params"]["backendNodeId"]})
        return True

    def kept(self):
        return self.value("+(document.getElementById('runs-last').dataset.count || 0)")

    def wait_kept(self, count, timeout=20):
        """Waits until the page has kept `count` runs (the last of them has ended)."""
        try:
            self.browser.wait_for(f"+(document.getElementById('runs-last').dataset.count || 0) >= {count}",
                                  timeout=timeout, what=f"run {count} to be kept")
            return True
        except DevToolsError as e:
            return self.check(False, str(e))

    def play_win(self, path):
        """Plays the run of `path` by pointer from the title to its click on the E mark; true
        when the clear screen comes and the page has kept the run."""
        before = self.kept()
        segs = self.segments(path)
        last = max(i for i, (seg, _) in enumerate(segs) if any(k == "mousePressed" for _, k, _, _ in seg))
        late = self.play(segs[:last + 1])
        self.check(late < 0.05, f"{os.path.basename(path)}: the run's last report went out {late * 1000:.0f} ms late")
        return self.wait_screen("ゲームクリア", timeout=3) and self.wait_kept(before + 1)

    def downloaded(self, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            done = [f for f in os.listdir(self.downloads) if not f.endswith(".crdownload")]
            if done:
                path = os.path.join(self.downloads, done[0])
                time.sleep(0.05)
                data = open(path, "rb").read()
                os.rename(path, path + ".seen")
                return os.path.basename(path), data
            time.sleep(0.05)
        self.check(False, "no file was downloaded")
        return None, None


def run(site, script, game, scenario_dir, shot_dir):
    os.makedirs(shot_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sorori-runs-")
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    # The file chooser takes whole paths only.
    win = os.path.join(os.path.abspath(scenario_dir), "solver", "winning_run.scn")
    slow = os.path.join(work, "slower_win.scn")
    slower(win, slow)
    # A win on the same whole second, 0.3 s longer: no new best either (a pointer played in
    # real time cannot tie to the millisecond; the tie is the native page test's).
    longer = os.path.join(work, "longer_win.scn")
    slower(win, longer, ms=300)
    desk = os.path.join(work, "desktop.scn")

    s = Runs(None, shot_dir, downloads)
    sizes = {}
    win_s, why = summary_seconds(script, win)
    slow_s, why_slow = summary_seconds(script, slow)
    longer_s, why_longer = summary_seconds(script, longer)
    if not s.check(win_s is not None and slow_s is not None and slow_s > win_s and longer_s == win_s,
                   f"the stored run wins ({why}), the paused one later ({why_slow}), the one paused"
                   f" 0.3 s on the same second ({why_longer})"):
        return s, sizes
    # Narrow enough that the page shows the game at scale 1, and tall enough that the run
    # controls open below their bar, off the game.
    with served(site) as url, opened(window=(701, 1000)) as browser:
        s.browser = browser
        browser.open(url)
        browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads}, session=False)
        browser.call("Page.setInterceptFileChooserDialog", {"enabled": True})
        if not s.wait_screen("タイトル"):
            return s, sizes
        # Every page from here on keeps what its live region announced.
        browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": TOLD_ALOUD})
        browser.evaluate(TOLD_ALOUD)
        # 1. A slower win played by pointer: the first best, kept in the browser.
        first_best = None
        if s.play_win(slow):
            i = s.info()
            s.check(i["seconds"] == slow_s, f"the paused win is kept as won in {slow_s} s: {i}")
            s.check(i["best"] == slow_s and i["stored"] and f"# best: {slow_s} s" in i["stored"],
                    f"the paused win is the best, kept in localStorage: {i}")
            first_best = i["stored"]
            s.check(s.folded_news("ベスト更新"), f"a new best is told with the controls folded: {s.news()}")

        # 2. The stored winning run watched from a file: it plays to its clear time, is not
        # the best (a replayed run is not the player's), and hands over after its last input.
        before = s.kept()
        if s.choose_file("runs-watch-file", win):
            s.wait_screen("ソロリメイズ", timeout=5)
            try:
                s.browser.wait_for("document.getElementById('client').dataset.pointerWatched !== undefined",
                                   timeout=3, what="the watched run's pointer")
                s.passed += 1
            except DevToolsError as e:
                s.check(False, f"the watched run's pointer is drawn over the canvas: {e}")
            s.shoot("watching")
            if s.wait_screen("ゲームクリア", timeout=15) and s.wait_kept(before + 1):
                s.browser.wait_for("document.getElementById('runs-message').textContent.includes('再生が終わりました')",
                                   what="the hand-over")
                i = s.info()
                s.check(i["seconds"] == win_s, f"the watched file plays to its clear time {win_s} s: {i}")
                s.check(i["best"] == slow_s and i["stored"] == first_best,
                        f"a watched run never replaces the best: {i}")
                s.check(s.value("document.getElementById('client').dataset.pointerWatched === undefined"),
                        "the drawn pointer goes at the hand-over")
        # The clear screen returns to the title; the player's own pointer plays from there.
        s.wait_screen("タイトル", timeout=12)

        # 3. The stored winning run by pointer, after the hand-over: the new best.
        if s.play_win(win):
            i = s.info()
            s.check(i["seconds"] == win_s and i["best"] == win_s and f"# best: {win_s} s" in (i["stored"] or ""),
                    f"the faster win is the best, kept in localStorage: {i}")
            best_text = i["stored"]
            # 4. Saved as a file: the native driver replays it to the same clear time.
            if s.press("runs-save-last"):
                name, data = s.downloaded()
                if data is not None:
                    saved = os.path.join(work, "saved.scn")
                    with open(saved, "wb") as f:
                        f.write(data)
                    sizes["run file"] = len(data)
                    got, summary = summary_seconds(script, saved)
                    s.check(got == win_s, f"the saved run {name} replays natively to {win_s} s: {summary}")
                    s.check(data.decode().startswith("# ソロリメイズ recording: sorori-maze "),
                            "the saved run opens as the desktop's recordings do")
                    # The desktop game plays it too: recorded again as it replays, to the same end.
                    again = os.path.join(work, "saved-on-the-desktop.scn")
                    if s.check(desktop_recording(game, saved, again, script), "the desktop game replays the saved run"):
                        got, summary = summary_seconds(script, again)
                        s.check(got == win_s, f"the desktop game plays the saved run to {win_s} s: {summary}")
            best_file = os.path.join(work, "best.scn")
            with open(best_file, "w", encoding="utf-8") as f:
                f.write(best_text or "")
            got, summary = summary_seconds(script, best_file)
            s.check(got == win_s and (best_text or "").startswith("# ソロリメイズ: the best run, kept by sorori-maze "),
                    f"the kept best is a best run of the desktop's that replays to {win_s} s: {summary}")
            # 5. The share link: raw deflate in base64url without padding, of the saved file.
            link = None
            if s.press("runs-share"):
                link = s.browser.wait_for("document.getElementById('runs-link').value", what="the share link")
                payload = link.split("#run=", 1)[1] if "#run=" in link else ""
                sizes["share link"] = len(link)
                ok = re.fullmatch(r"[A-Za-z0-9_-]+", payload) is not None
                s.check(ok and link_text(payload).encode() == data,
                        "the share link holds the saved run file, raw deflate in base64url without padding")
            s.frame_settled()
            s.shoot("runs")
            r = s.value("(() => { const r = document.getElementById('runs').getBoundingClientRect();"
                        " return [r.left, r.top, r.width, r.height]; })()")
            shot = browser.call("Page.captureScreenshot", {"format": "png", "clip": {
                "x": r[0] - 4, "y": r[1] - 4, "width": r[2] + 8, "height": r[3] + 8, "scale": 1}})["data"]
            with open(os.path.join(shot_dir, "page-runs.png"), "wb") as f:
                f.write(base64.b64decode(shot))

            # 6. A slower win, and a longer one on the same second, leave the best as it is.
            s.wait_screen("タイトル", timeout=12)
            for path, what in ((slow, "a slower win"), (longer, "a win on the same second, 0.3 s longer")):
                if s.play_win(path):
                    i = s.info()
                    s.check(i["best"] == win_s and i["stored"] == best_text, f"{what} leaves the best as it is: {i}")
                    s.wait_screen("タイトル", timeout=12)

            # 7. A recording of the desktop game played in the page, to the same end.
            if s.check(desktop_recording(game, win, desk, script), "the desktop game writes a recording"):
                desk_s, summary = summary_seconds(script, desk)
                before = s.kept()
                if (s.choose_file("runs-watch-file", desk) and s.wait_screen("ゲームクリア", timeout=15)
                        and s.wait_kept(before + 1)):
                    s.browser.wait_for("document.getElementById('runs-message').textContent.includes('再生が終わりました')",
                                       what="the hand-over")
                    i = s.info()
                    s.check(desk_s is not None and i["seconds"] == desk_s,
                            f"the desktop recording plays in the page to {desk_s} s ({summary}): {i}")

            # 8. The page opened with the share link: it plays that run, then hands over.
            if link:
                browser.call("Page.navigate", {"url": "about:blank"})
                browser.call("Page.navigate", {"url": link})
                s.origin = None
                # Folded, the controls still tell whose run plays, and when it is the player's turn.
                try:
                    browser.wait_for("document.getElementById('news').textContent.includes('共有リンクのランを再生')",
                                     what="the shared run told", timeout=15)
                    s.passed += 1
                except DevToolsError as e:
                    s.check(False, f"the shared run playing is told outside the controls: {e} ({s.news()})")
                s.check(s.value("location.href") == url, f"the share link is taken out of the address: "
                        f"{s.value('location.href')[:80]}")
                if s.wait_screen("ゲームクリア", timeout=20) and s.wait_kept(1):
                    i = s.info()
                    s.check(i["seconds"] == win_s, f"the share link plays to {win_s} s: {i}")
                    s.check(i["best"] == win_s and i["stored"] == best_text,
                            f"the best is still there after a new load: {i}")
                    s.check(s.folded_news("再生が終わりました"), f"the hand-over is told with the controls folded: {s.news()}")
                # Reloaded, the page plays no shared run again; the best can be shared at once.
                browser.evaluate("location.reload()")
                if s.wait_screen("タイトル", timeout=15):
                    s.check(s.kept() == 0 and not s.value("document.getElementById('runs-share-best').disabled"),
                            f"a reload plays no shared run and the best can be shared: {s.kept()} kept, "
                            f"share {s.value('document.getElementById(`runs-share-best`).disabled')}")
                    if s.press("runs-share-best"):
                        again = s.browser.wait_for("document.getElementById('runs-link').value", what="the best's link")
                        s.check(link_text(again.split("#run=", 1)[1]) == best_text,
                                "the best's share link holds the best's run file")

            # 9. The best raced: its ghost waits on the S mark, and runs from the player's.
            if s.press("runs-race-best") and s.wait_screen("タイトル"):
                s.origin = None
                segs = s.segments(win)
                s.play([(segs[0][0][:3], 0)])  # the click on ＳＴＡＲＴ
                if s.wait_screen("ソロリメイズ"):
                    # Where the game draws the ghost, in design pixels of the client area.
                    ghost = "(() => { const g = document.getElementById('client').dataset.pointerGhost; return g === undefined ? null : g.split(' ').map((v) => v / 15); })()"
                    s.frame_settled()
                    waiting = s.value(ghost)
                    s.check(waiting is not None and abs(waiting[0] - 24) < 2 and abs(waiting[1] - 400) < 2,
                            f"the ghost waits on the S mark: {waiting}")
                    s.play([(segs[0][0][3:4], 0)])  # onto the S mark: the race is on
                    s.browser.wait_for(f"{ghost} && {ghost}[1] < 380", timeout=3, what="the ghost to run")
                    s.check(s.screen() == "ソロリメイズ", "the ghost touches nothing: the run is still on")
                    s.shoot("race-ghost")
                s.press("runs-stop-race")
                s.check(s.value("document.getElementById('client').dataset.pointerGhost === undefined"),
                        "the ghost goes when it is taken away")

            # A race to its end is told with both times, the controls folded.
            if s.press("runs-race-best") and s.wait_screen("タイトル"):
                s.origin = None
                if s.play_win(win):
                    told = s.folded_news("競走の結果")
                    n = s.news()
                    s.check(told and f"あなた {win_s} 秒" in n["news"] and f"ベストのラン {win_s} 秒" in n["news"]
                            and "引き分け" in n["news"], f"a race's end is told with both times: {n}")
                s.press("runs-stop-race")

        # 10. Bad links are told in the page, and the game starts as usual.
        bad = [("letters no link has", "!!!*"),
               ("no deflate stream", "AAAA"),
               ("cut short", link_payload(open(win, encoding="utf-8").read())[:40]),
               ("no run file inside", link_payload("tick 1\nwobble 3\n")),
               ("bytes that are no text", base64.urlsafe_b64encode(zlib.compress(b"\xff\xfe\xfd", 9)[2:-4]).decode().rstrip("="))]
        for what, payload in bad:
            browser.call("Page.navigate", {"url": "about:blank"})
            browser.call("Page.navigate", {"url": f"{url}#run={payload}"})
            if s.wait_screen("タイトル", timeout=15):
                try:
                    s.browser.wait_for("document.getElementById('runs-message').dataset.kind === 'bad'",
                                       what="the message", timeout=5)
                except DevToolsError:
                    pass
                i = s.info()
                s.check(i["bad"] and i["shown"] and "共有リンク" in i["message"],
                        f"a link with {what} is told in the page: {i}")
                s.check(not s.value("document.getElementById('client').hidden"), f"a link with {what}: the canvas is on")
        s.shoot("runs-bad-link")

        # 11. A best in storage that is no best run is put aside, and told.
        browser.evaluate("localStorage.setItem('sorori-maze.best', '# ソロリメイズ: the best run, kept by sorori-maze 1\\n"
                         "# best: 3 s, set 2026-01-01T00:00:00Z\\nclick 4920 3960\\n')")
        browser.call("Page.navigate", {"url": url})
        if s.wait_screen("タイトル", timeout=15):
            i = s.info()
            aside = s.value("Object.keys(localStorage).filter(k => k.startsWith('sorori-maze.best.unusable')).length")
            s.check(i["bad"] and i["best"] is None and i["stored"] is None and aside == 1,
                    f"a kept best that does not play to its clear time is put aside and told: {i}, {aside} aside")
    return s, sizes


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    s, sizes = run(*argv[1:])
    for what, n in sizes.items():
        print(f"tests/web: the winning run's {what}: {n} bytes", flush=True)
    print(f"tests/web: runs {s.passed} passed, {len(s.failures)} failed", flush=True)
    return 1 if s.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
