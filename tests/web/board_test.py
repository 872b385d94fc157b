#!/usr/bin/env python3
"""The page's board view in headless Chromium, the page served by a board on 127.0.0.1:
the player's best sent from the run controls and ranked at its clear time, a run sent
offline waiting in the browser's storage and sent when the browser is online again or when
the page next starts, and the first entry watched and raced in the canvas. The same page
from a server that is no board, and from disk, shows no board view.

  board_test.py SITE_DIR SORORI_BOARD SCENARIO_DIR SHOT_DIR [SINGLE_FILE.html]
"""

import base64
import contextlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium, DevToolsError, served  # noqa: E402
from runs_test import Runs, slower  # noqa: E402

BEST_HEADER = "# ソロリメイズ: the best run, kept by sorori-maze 0\n# best: {s} s, set 2026-01-01T00:00:00Z\n"


def start_board(board, data, site):
    proc = subprocess.Popen([board, "--data", data, "--listen", "127.0.0.1", "--port", "0", "--site", site],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    line = proc.stdout.readline()
    m = re.search(r"listening on (http://127\.0\.0\.1:\d+)/", line)
    if not m:
        proc.kill()
        raise RuntimeError(f"the board did not start: {line}")
    return proc, m.group(1)


def api(url):
    with urllib.request.urlopen(url, timeout=10) as r:
        return json.load(r)


class BoardPage(Runs):
    def state(self):
        return self.value("""(() => { const b = document.getElementById('board'), m = document.getElementById('board-message');
            return {hidden: b.hidden, answer: b.dataset.answer || null, waiting: +(b.dataset.waiting || 0),
                    entries: +(b.dataset.entries || 0), message: m ? m.textContent : null,
                    first: (() => { const e = document.querySelector('.board-entry');
                                    return e ? {rank: +e.dataset.rank, time: +e.dataset.time, id: e.dataset.id} : null; })(),
                    key: localStorage.getItem('sorori-maze.board-key'),
                    queue: JSON.parse(localStorage.getItem('sorori-maze.board-queue') || '[]').length}; })()""")

    def wait(self, js, what, timeout=20):
        try:
            self.browser.wait_for(js, timeout=timeout, what=what)
            return True
        except DevToolsError as e:
            return self.check(False, f"{e}: {self.state()}")

    def load(self, url, best=None, name=None):
        """Opens the page afresh with `best` (a run file) as the best kept in the browser."""
        self.browser.call("Page.navigate", {"url": url})
        self.wait_screen("タイトル")
        if best is not None:
            self.value(f"localStorage.setItem('sorori-maze.best', {json.dumps(best)})")
        if name is not None:
            self.value(f"localStorage.setItem('sorori-maze.board-name', {json.dumps(name)})")
        self.browser.call("Page.navigate", {"url": "about:blank"})
        self.browser.call("Page.navigate", {"url": url})
        self.origin = None
        return self.wait_screen("タイトル") and self.wait("!document.getElementById('board').hidden", "the board view")

    def held_submission(self, url, best):
        """Opens the page with `best` kept and sends it from the run controls, the request
        held on its way to the board: its DevTools request id, or None."""
        if not self.load(url, best=best):
            return None
        self.pending.clear()
        self.browser.call("Fetch.enable", {"patterns": [{"urlPattern": "*/api/runs?*"}]})
        if not self.press("board-submit"):
            return None
        return self.event("Fetch.requestPaused")["params"]["requestId"]

    def offline(self, off):
        self.browser.call("Network.emulateNetworkConditions",
                          {"offline": off, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})


def run(site, board, scenario_dir, shot_dir, single=None):
    os.makedirs(shot_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sorori-board-page-")
    win_path = os.path.join(os.path.abspath(scenario_dir), "solver", "winning_run.scn")
    win = open(win_path, encoding="utf-8").read()
    slow_path = os.path.join(work, "slower.scn")
    slower(win_path, slow_path)
    longer_path = os.path.join(work, "longer.scn")
    slower(win_path, longer_path, ms=300)
    busy_path = os.path.join(work, "busy.scn")
    slower(win_path, busy_path, ms=1000)
    slow, longer, busy = (open(p, encoding="utf-8").read() for p in (slow_path, longer_path, busy_path))

    proc, url = start_board(board, os.path.join(work, "data"), site)
    static = contextlib.ExitStack()
    plain = static.enter_context(served(site))
    browser = Chromium(window=(701, 1000))
    s = BoardPage(browser, shot_dir, work)
    try:
        browser.open(url + "/")
        browser.call("Network.enable")
        # 1. The best sent from the run controls: ranked at its clear time, under its id.
        if s.load(url + "/", best=BEST_HEADER.format(s=9) + win, name="あき"):
            i = s.state()
            s.check(i["entries"] == 0 and i["first"] is None, f"an empty board at first: {i}")
            if s.press("board-submit") and s.wait("document.getElementById('board').dataset.answer", "the answer"):
                s.wait("!!document.querySelector('.board-entry')", "the first entry")
                i = s.state()
                s.check(i["answer"] == "ranked" and "1 位" in i["message"] and "9 秒" in i["message"],
                        f"the best is ranked 1 at 9 s: {i}")
                s.check(re.fullmatch(r"[0-9a-f]{64}", i["key"] or "") is not None, f"a key kept in localStorage: {i}")
                entries = api(url + "/api/board")["entries"]
                s.check(len(entries) == 1 and entries[0]["name"] == "あき" and entries[0]["time"] == 9 and
                        i["first"] == {"rank": 1, "time": 9, "id": entries[0]["id"]},
                        f"the board and the page show it first, at 9 s: {entries}, {i}")
                key = i["key"]
                s.shoot("board")

        # 2. Sent offline: it waits in the browser's storage and goes once the browser is online.
        if s.load(url + "/", best=BEST_HEADER.format(s=11) + slow):
            s.offline(True)
            if s.press("board-submit") and s.wait("document.getElementById('board-message').textContent"
                                                  ".includes('待ちます')", "the run to wait"):
                i = s.state()
                s.check(i["queue"] == 1 and i["waiting"] == 1, f"offline, the run waits and is told: {i}")
                s.check(len(api(url + "/api/players/%E3%81%82%E3%81%8D")["runs"]) == 1, "nothing reached the board")
                s.offline(False)
                if s.wait("document.getElementById('board').dataset.waiting === '0'", "the run to go when online"):
                    i = s.state()
                    s.check(i["answer"] == "not_ranked" and i["queue"] == 0 and i["key"] == key,
                            f"once online it is sent with the same key, taken but slower: {i}")
                    s.check(len(api(url + "/api/players/%E3%81%82%E3%81%8D")["runs"]) == 2, "the board has it")

        # 3. The board out of reach and the page closed before it came back: the next start
        # sends the waiting run. (The board's submissions fail here as an unreachable board's.)
        held = s.held_submission(url + "/", BEST_HEADER.format(s=9) + longer)
        if held:
            browser.call("Fetch.failRequest", {"requestId": held, "errorReason": "InternetDisconnected"})
            if s.wait("document.getElementById('board-message').textContent.includes('待ちます')",
                      "the run to wait"):
                browser.call("Page.navigate", {"url": "about:blank"})
                s.wait("location.href === 'about:blank'", "the page to go")
                browser.call("Fetch.disable")
                s.check(len(api(url + "/api/players/%E3%81%82%E3%81%8D")["runs"]) == 2, "nothing reached the board")
                browser.call("Page.navigate", {"url": url + "/"})
                s.origin = None
                if s.wait_screen("タイトル") and s.wait("document.getElementById('board').dataset.answer",
                                                      "the answer"):
                    i = s.state()
                    s.check(i["queue"] == 0 and i["answer"] == "not_ranked", f"the next start sends it: {i}")
                    s.check(len(api(url + "/api/players/%E3%81%82%E3%81%8D")["runs"]) == 3, "the board has it")
        browser.call("Fetch.disable")

        # 4. A busy board (503 with retry_after): the run waits that long and is sent again.
        held = s.held_submission(url + "/", BEST_HEADER.format(s=10) + busy)
        if held:
            answer = json.dumps({"error": "replay_queue_full", "message": "…", "retry_after": 1}).encode()
            browser.call("Fetch.fulfillRequest", {
                "requestId": held, "responseCode": 503,
                "responseHeaders": [{"name": "Content-Type", "value": "application/json"},
                                    {"name": "Retry-After", "value": "1"}],
                "body": base64.b64encode(answer).decode()})
            if s.wait("document.getElementById('board-message').textContent.includes('1 秒後')", "the wait told"):
                s.check(s.state()["queue"] == 1, "a busy board's answer keeps the run")
                again = s.event("Fetch.requestPaused", timeout=5)
                browser.call("Fetch.continueRequest", {"requestId": again["params"]["requestId"]})
                if s.wait("document.getElementById('board').dataset.answer === 'not_ranked'", "the answer"):
                    s.check(s.state()["queue"] == 0 and
                            len(api(url + "/api/players/%E3%81%82%E3%81%8D")["runs"]) == 4,
                            "sent again after retry_after, and taken")
        browser.call("Fetch.disable")

        # 5. The first entry watched: it plays in the canvas to its clear time.
        before = s.kept()
        if s.press("board-watch-1", "board") and s.wait_screen("ソロリメイズ", timeout=5):
            s.wait("document.getElementById('client').dataset.pointerWatched !== undefined",
                   "the watched run's pointer", timeout=3)
            if s.wait_screen("ゲームクリア", timeout=15) and s.wait_kept(before + 1):
                i = s.info()
                s.check(i["seconds"] == 9, f"the first entry plays to 9 s: {i}")
        s.wait_screen("タイトル", timeout=12)

        # 6. The first entry raced: its ghost waits on the S mark and runs from the player's.
        if s.press("board-race-1", "board") and s.wait_screen("タイトル"):
            s.value("document.getElementById('board').open = false")
            s.frame_settled()
            s.measure()
            segs = s.segments(win_path)
            s.play([(segs[0][0][:3], 0)])  # the click on ＳＴＡＲＴ
            if s.wait_screen("ソロリメイズ"):
                # Where the game draws the ghost, in design pixels of the client area.
                ghost = ("(() => { const g = document.getElementById('client').dataset.pointerGhost;"
                         " return g === undefined ? null : g.split(' ').map((v) => v / 15); })()")
                s.frame_settled()
                waiting = s.value(ghost)
                s.check(waiting is not None and abs(waiting[0] - 24) < 2 and abs(waiting[1] - 400) < 2,
                        f"the entry's ghost waits on the S mark: {waiting}")
                s.play([(segs[0][0][3:4], 0)])  # onto the S mark: the race is on
                if s.wait(f"{ghost} && {ghost}[1] < 380", "the ghost to run", timeout=3):
                    s.check(s.screen() == "ソロリメイズ", "the ghost touches nothing: the run is still on")
                s.shoot("board-race")
            s.press("runs-stop-race")

        # 7. No board: the page from a plain server, and from disk, shows no board view.
        for where in [plain] + ([f"file://{os.path.abspath(single)}"] if single else []):
            browser.call("Page.navigate", {"url": "about:blank"})
            browser.call("Page.navigate", {"url": where})
            s.origin = None
            if s.wait_screen("タイトル") and s.wait("document.getElementById('board').dataset.state === 'none'",
                                                   f"{where}: the page to find no board"):
                s.check(s.value("document.getElementById('board').hidden && !document.getElementById('board-submit')"),
                        f"{where}: no board view and no button to send to one")
    finally:
        browser.close()
        static.close()
        proc.terminate()
        proc.wait(timeout=20)
        shutil.rmtree(work, ignore_errors=True)
    return s


def main(argv):
    if len(argv) not in (5, 6):
        sys.exit(__doc__)
    s = run(*argv[1:])
    print(f"tests/web: board {s.passed} passed, {len(s.failures)} failed", flush=True)
    return 1 if s.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
