#!/usr/bin/env python3
"""The page installs and plays offline, in headless Chromium: its service worker keeps the
site, a reload with the network off plays the title from it, and a new build's worker
waits until the game is on its title, never taking over in a run. Lighthouse (the pinned
version the project's scripts install), run against Debian's Chromium, passes its audits
of an installable page: the manifest and the worker meeting the installability
requirements (its audit of the worker itself is folded into that one in this version),
the splash screen, the themed address bar, the maskable icon, the viewport.

  install_test.py SITE_DIR SCENARIO_DIR [LIGHTHOUSE]

LIGHTHOUSE is the lighthouse command (left out: those audits are not run).
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import DevToolsError, opened, served  # noqa: E402
from page_test import WINDOW, Session  # noqa: E402

APP_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "web")
AUDITS = ("installable-manifest", "splash-screen", "themed-omnibox", "maskable-icon", "viewport")
KEPT = "caches.keys().then(k => k.filter(n => n.startsWith('sorori-maze-')))"


def kept_site(s):
    """Waits until the page's worker is active and has kept the site; the cache's name."""
    b = s.browser
    b.wait_for("navigator.serviceWorker.ready.then(r => !!r.active && r.active.state === 'activated')",
               timeout=20, what="the service worker active")
    names = b.wait_for(f"{KEPT}.then(k => k.length ? k : null)", timeout=20, what="the site kept")
    return names[0]


def offline_checks(url):
    s = Session(None, None, None)
    with opened(url, window=WINDOW) as browser:
        s.browser = browser
        if not s.wait_screen("タイトル"):
            return s
        try:
            name = kept_site(s)
        except DevToolsError as e:
            s.check(False, f"the page's worker keeps the site: {e}")
            return s
        files = browser.evaluate(f"caches.open({json.dumps(name)}).then(c => c.keys()).then(k => k.length)")
        s.check(files >= 8, f"the worker keeps the site's files ({files} kept under {name})")
        browser.network(offline=True)
        browser.evaluate("location.reload()")
        ok = s.wait_screen("タイトル", timeout=20)
        s.check(ok and browser.evaluate("!!navigator.serviceWorker.controller"),
                "a reload with the network off plays the title from the worker")
        # What the page fetches after the title comes from the worker too.
        s.check(browser.evaluate("fetch('assets/howto1.png').then(r => r.ok)"), "a how-to picture loads offline")
        browser.network(offline=False)
    return s


def update_checks(site, scenario_dir):
    """A new build's worker waits while a run is on, and takes over on the title."""
    s = Session(None, None, None)
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "site")
        shutil.copytree(site, copy)
        with served(copy) as url, opened(url, window=WINDOW) as browser:
            s.browser = browser
            if not s.wait_screen("タイトル"):
                return s
            try:
                old = kept_site(s)
            except DevToolsError as e:
                s.check(False, f"the page's worker keeps the site: {e}")
                return s
            s.measure()
            segs = s.segments(os.path.join(scenario_dir, "solver", "winning_run.scn"))
            last = max(i for i, (seg, _) in enumerate(segs) if any(k == "mousePressed" for _, k, _, _ in seg))
            s.play(segs[:1])  # ＳＴＡＲＴ, onto the S mark: the run is on
            if not s.wait_screen("ソロリメイズ"):
                return s
            # A new build on the server: another page, so another worker.
            with open(os.path.join(copy, "index.html"), "a", encoding="utf-8") as f:
                f.write("<!-- a new build -->\n")
            subprocess.run([sys.executable, os.path.join(APP_DIR, "make_worker.py"), copy,
                            os.path.join(APP_DIR, "sw.js"), os.path.join(copy, "sw.js")] +
                           browser.evaluate("fetch('sw.js').then(r => r.text()).then(t => JSON.parse("
                                            "t.slice(t.indexOf('{'), t.indexOf(';\\n'))).files)"), check=True)
            browser.evaluate("navigator.serviceWorker.getRegistration().then(r => r.update())")
            try:
                browser.wait_for("navigator.serviceWorker.getRegistration().then(r => !!r.waiting)", timeout=20,
                                 what="the new build's worker waiting")
                s.passed += 1
            except DevToolsError as e:
                s.check(False, str(e))
                return s
            time.sleep(0.5)
            s.check(s.screen() == "ソロリメイズ" and browser.evaluate(f"{KEPT}.then(k => k.includes({json.dumps(old)}))"),
                    f"in a run the new build waits: the page is on {s.screen()!r}, the old build's cache kept")
            # On to the E mark: the clear screen, then the title, where the new build takes over.
            s.play(segs[1:last + 1])
            s.check(s.wait_screen("ゲームクリア", timeout=5), "the run goes on to its end under the old build")
            try:
                browser.wait_for("new XMLSerializer().serializeToString(document).includes('<!-- a new build -->')", timeout=30,
                                 what="the new build on the title")
                s.passed += 1
            except DevToolsError as e:
                s.check(False, f"on the title the new build takes over: {e} (on {s.screen()!r})")
            s.wait_screen("タイトル")
    return s


def lighthouse_checks(url, lighthouse):
    s = Session(None, None, None)
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "report.json")
        env = dict(os.environ, CHROME_PATH=shutil.which("chromium") or "/usr/bin/chromium", HOME=work)
        flags = "--headless --disable-gpu --no-first-run" + (" --no-sandbox" if os.geteuid() == 0 else "")
        run = subprocess.run([lighthouse, url, "--only-audits=" + ",".join(AUDITS),
                              f"--chrome-flags={flags}", "--output=json", f"--output-path={out}", "--quiet"],
                             env=env, capture_output=True, text=True, timeout=180)
        if not s.check(run.returncode == 0 and os.path.exists(out),
                       f"lighthouse ran (exit {run.returncode}): {run.stderr[-600:]}"):
            return s
        with open(out, encoding="utf-8") as f:
            audits = json.load(f)["audits"]
        for name in AUDITS:
            a = audits.get(name, {})
            why = [i.get("reason") or i.get("failureReason") for i in (a.get("details") or {}).get("items", [])]
            s.check(a.get("score") == 1, f"lighthouse's {name} audit: score {a.get('score')} "
                    f"({a.get('explanation') or ''} {why})")
    return s


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__)
    site, scenario_dir = argv[1], argv[2]
    total = Session(None, None, None)
    for part in (lambda url: offline_checks(url), lambda url: lighthouse_checks(url, argv[3]) if len(argv) == 4 else None):
        with served(site) as url:
            r = part(url)
        if r:
            total.passed += r.passed
            total.failures += r.failures
    r = update_checks(site, scenario_dir)
    total.passed += r.passed
    total.failures += r.failures
    print(f"tests/web: install {total.passed} passed, {len(total.failures)} failed", flush=True)
    return 1 if total.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
