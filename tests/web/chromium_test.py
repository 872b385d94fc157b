#!/usr/bin/env python3
"""The DevTools client starts Chromium wherever os.pipe() puts the pipe's ends.

Chromium reads its commands from descriptor 3 and writes its answers to descriptor 4. Each
case starts a fresh Python with nothing open beyond 0, 1 and 2, lays the pipes out on chosen
descriptors and asks the browser for its version. Exit status 77 when Chromium is missing."""

import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

# Runs in the fresh Python: argv[1] names the descriptors the two pipes' ends are put on.
CHILD = r"""
import fcntl, os, sys
sys.path.insert(0, sys.argv[2])
import chromium

wanted = [tuple(int(n) for n in pair.split(",")) for pair in sys.argv[1].split()]
made = []
real_pipe = os.pipe

def pipe():
    r, w = real_pipe()
    if len(made) < len(wanted) and wanted[len(made)] != (r, w):
        # Out of the way first, then onto the wanted numbers, close-on-exec as os.pipe makes them.
        r2, w2 = fcntl.fcntl(r, fcntl.F_DUPFD_CLOEXEC, 20), fcntl.fcntl(w, fcntl.F_DUPFD_CLOEXEC, 20)
        os.close(r)
        os.close(w)
        r, w = wanted[len(made)]
        os.dup2(r2, r, inheritable=False)
        os.dup2(w2, w, inheritable=False)
        os.close(r2)
        os.close(w2)
    made.append((r, w))
    return r, w

os.pipe = pipe
browser = chromium.Chromium()
try:
    version = browser.call("Browser.getVersion", session=False, timeout=20)
finally:
    browser.close()
print(made, version["product"])
"""


class PipeDescriptors(unittest.TestCase):
    def start(self, layout):
        return subprocess.run([sys.executable, "-c", CHILD, layout, HERE], capture_output=True, text=True,
                              timeout=90, close_fds=True)

    def test_the_browser_answers_whatever_descriptors_the_pipes_have(self):
        layouts = [
            "3,4 5,6",  # the commands' read end already on 3, where the browser reads
            "7,8 9,4",  # the answers' write end already on 4
            "5,6 4,3",  # the answers' write end on 3, which the read end is moved onto
            "4,5 3,6",  # the read end on 4, the answers' write end's place
            "10,11 12,13",  # both clear of 3 and 4
        ]
        for layout in layouts:
            with self.subTest(layout=layout):
                run = self.start(layout)
                self.assertEqual(run.returncode, 0, run.stderr[-2000:])
                self.assertIn("Chrome", run.stdout)


if __name__ == "__main__":
    if shutil.which("chromium") is None:
        print("skipped: chromium is not installed")
        sys.exit(77)
    unittest.main()
