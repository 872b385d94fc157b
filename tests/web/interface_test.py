#!/usr/bin/env python3
"""runtime/web/make_interface.py: the numbers it writes for the page are those the C++
compiler gives the same enumerators, whatever else the header holds; a header it cannot
read stops the build with its name, never a script with a wrong or missing number.
The script it writes runs in node, when node is there, as the page's scripts see it."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "runtime", "web", "make_interface.py")

HEADER = """#pragma once
// enum class Decoy { Wrong };  a comment is no declaration
namespace x {
/* the looks, { braced, } in a comment */
enum class Look : unsigned char { Plain, Ghost = 4, /* after = 4 */ Cursor, };
enum class Sides { Left = 0x10, Right = -2, Both };
enum class Empty {};
}
"""


class MakeInterface(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="sorori-interface-")
        self.header = os.path.join(self.dir, "names.h")
        with open(self.header, "w", encoding="utf-8") as f:
            f.write(HEADER)
        self.out = os.path.join(self.dir, "interface.js")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_tool(self, *names):
        return subprocess.run([sys.executable, TOOL, self.out, *(f"{self.header}:{n}" for n in names)],
                              capture_output=True, text=True)

    def names(self):
        """The script's SororiInterface, as a program running it sees it."""
        node = shutil.which("node")
        with open(self.out, encoding="utf-8") as f:
            text = f.read()
        if not node:
            self.skipTest("no node")
        got = subprocess.run([node, "-e", text + "\nconsole.log(JSON.stringify({all: SororiInterface, "
                              "frozen: Object.isFrozen(SororiInterface) && "
                              "Object.values(SororiInterface).every(Object.isFrozen)}))"],
                             capture_output=True, text=True, check=True)
        return json.loads(got.stdout)

    def test_numbers_follow_the_compilers_rule(self):
        rows = [
            ("Look", {"Plain": 0, "Ghost": 4, "Cursor": 5}),
            ("Sides", {"Left": 16, "Right": -2, "Both": -1}),
            ("Empty", {}),
        ]
        done = self.run_tool(*(name for name, _ in rows))
        self.assertEqual(done.returncode, 0, done.stderr)
        got = self.names()
        self.assertEqual(got["all"], {name: values for name, values in rows})
        self.assertTrue(got["frozen"], "the page cannot change a number")

    def test_what_it_cannot_read_stops_it_with_the_header_named(self):
        with open(self.header, "a", encoding="utf-8") as f:
            f.write("enum class Odd { A = 1 << 2 };\n")
        for name, says in [("Decoy", "no enum class Decoy"), ("Odd", "cannot read the enumerator 'A = 1 << 2'")]:
            with open(self.out, "w", encoding="utf-8") as f:
                f.write("// the script before\n")
            done = self.run_tool("Look", name)
            self.assertNotEqual(done.returncode, 0, name)
            self.assertIn(says, done.stderr, name)
            self.assertIn(self.header, done.stderr, name)
            with open(self.out, encoding="utf-8") as f:
                self.assertEqual(f.read(), "// the script before\n", f"{name}: the old script stays whole")


if __name__ == "__main__":
    unittest.main()
