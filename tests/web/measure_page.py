#!/usr/bin/env python3
"""Measures the web page (not part of the test command):

  measure_page.py SITE_DIR SCENARIO_DIR [ROUNDS]

the site's size, the time from navigation to the first drawn frame in headless Chromium
(median of ROUNDS loads), and the CPU the whole browser uses per wall second at rest on
the title and at peak motion: the stored winning run played up to the E mark and then
held among the revolving crosses (median of ROUNDS runs of 10 s each)."""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import opened, served  # noqa: E402
from page_test import Session  # noqa: E402

HZ = os.sysconf("SC_CLK_TCK")


def tree_cpu(root):
    """CPU seconds used so far by process `root` and all its descendants."""
    children, cpu = {}, {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(pid))
        cpu[int(pid)] = (int(fields[11]) + int(fields[12])) / HZ
    total, todo = 0.0, [root]
    while todo:
        p = todo.pop()
        total += cpu.get(p, 0.0)
        todo += children.get(p, [])
    return total


def cpu_share(browser, seconds=10.0):
    c0, t0 = tree_cpu(browser.proc.pid), time.monotonic()
    time.sleep(seconds)
    return (tree_cpu(browser.proc.pid) - c0) / (time.monotonic() - t0)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    site, scenario_dir = argv[1], argv[2]
    rounds = int(argv[3]) if len(argv) > 3 else 5
    sizes = {}
    for dirpath, _, files in os.walk(site):
        for name in files:
            sizes[os.path.relpath(os.path.join(dirpath, name), site)] = os.path.getsize(os.path.join(dirpath, name))
    print(f"site: {sum(sizes.values())} bytes in {len(sizes)} files")
    for name in sorted(sizes):
        print(f"  {sizes[name]:8d}  {name}")

    run = os.path.join(scenario_dir, "solver", "winning_run.scn")
    first, rest, peak = [], [], []
    with served(site) as url:
        for _ in range(rounds):
            with opened(url) as browser:
                s = Session(browser, None, None)
                s.wait_screen("タイトル")
                first.append(browser.wait_for(
                    "performance.getEntriesByName('sorori-first-frame').map(e => e.startTime)[0]"))
                time.sleep(3.0)  # the heading has slid in
                rest.append(cpu_share(browser))
                segs = s.segments(run)
                last = max(i for i, (seg, _) in enumerate(segs) if any(k == "mousePressed" for _, k, _, _ in seg))
                seg, length = segs[last]
                # Everything but the click on the E mark; then the pointer leaves the window,
                # and the crosses revolve on with nothing under them to touch.
                s.play(segs[:last] + [([e for e in seg if e[1] == "mouseMoved"][:-1], length)])
                browser.mouse("mouseMoved", 2, 2)
                peak.append(cpu_share(browser))
                on = s.screen()
                if on != "ソロリメイズ":
                    print(f"warning: the run ended on {on}, not among the crosses")

    def show(label, values, unit, scale=1.0):
        values = sorted(v * scale for v in values)
        print(f"{label}: median {statistics.median(values):.1f} {unit} "
              f"(min {values[0]:.1f}, max {values[-1]:.1f}, {len(values)} rounds)")

    show("first frame after navigation", first, "ms")
    show("browser CPU at rest on the title", rest, "% of a core", 100)
    show("browser CPU among the revolving crosses", peak, "% of a core", 100)


if __name__ == "__main__":
    main(sys.argv)
