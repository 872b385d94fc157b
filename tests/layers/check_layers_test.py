#!/usr/bin/env python3
"""The layer check on small trees: what it lets through and what it refuses."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def tree(files):
    """A temporary tree holding `files` ({path: text}); every other include target is an empty file."""
    root = tempfile.TemporaryDirectory()
    for path, text in files.items():
        full = os.path.join(root.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return root


# Files every case may include, one in each layer that matters here.
BASE = {
    "runtime/runtime.h": "#pragma once\n",
    "runtime/form.h": "#pragma once\n",
    "runtime/qt/qt_host.h": '#include "runtime/runtime.h"\n',
    "runtime/web/web_host.h": '#include "../runtime.h"\n',
    "script/scenario.h": '#include "runtime/runtime.h"\n',
    "frame/module1.h": '#include "runtime/form.h"\n',
    "course/course_form.h": '#include "frame/module1.h"\n',
    "screens/title_form.h": '#include "frame/module1.h"\n',
    "app/program.h": '#include "course/course_form.h"\n#include "screens/title_form.h"\n',
    "app/driver/script_driver.h": '#include "app/program.h"\n#include "script/scenario.h"\n',
    "tools/script_main.cpp": '#include "app/driver/script_driver.h"\n#include "runtime/runtime.h"\n',
    "tests/support/json.cpp": '#include "json.h"\n#include "tools/script_main.cpp"\n',
    "tests/support/json.h": "#pragma once\n",
    # Not sources of the house: never read.
    "build/tools/generated.cpp": '#include "nowhere.h"\n',
    ".git/hooks/x.h": '#include "nowhere.h"\n',
    "runtime/notes.txt": '#include "app/program.h"\n',
}


class CheckLayers(unittest.TestCase):
    def faults(self, extra):
        files = dict(BASE)
        files.update(extra)
        with tree(files) as root:
            return check_layers.check(root)

    def test_the_sample_house_passes(self):
        self.assertEqual(self.faults({}), [])

    def test_includes_against_the_layers_are_named(self):
        cases = [
            # (file, its text, what the one fault says)
            ("runtime/control.cpp", '#include "app/program.h"\n', "runtime/ includes app/"),
            ("script/reader.h", '#include "app/driver/script_driver.h"\n', "script/ includes app/driver/"),
            ("app/record/lines.cpp", '#include "tools/script_main.cpp"\n', "app/record/ includes tools/"),
            ("course/course_run.cpp", '#include "screens/title_form.h"\n', "course/ includes screens/"),
            ("frame/palette.h", '#include "runtime/qt/qt_host.h"\n', "frame/ includes runtime/qt/"),
            ("runtime/qt/renderer.h", '#include "runtime/web/web_host.h"\n', "runtime/qt/ includes runtime/web/"),
            ("runtime/web/canvas.h", '#include "../../app/program.h"\n', "runtime/web/ includes app/"),
            ("runtime/colour.h", '  #  include "script/scenario.h"\n', "runtime/ includes script/"),
            ("tools/bench_shared.h", '#include "tests/support/json.h"\n', "tools/ includes tests/"),
            ("runtime/design.h", '#include "nowhere.h"\n', '"nowhere.h" names no file of the tree'),
            ("widgets/button.cpp", "int x;\n", "widgets/button.cpp: in no layer"),
        ]
        for path, text, said in cases:
            with self.subTest(path=path):
                faults = self.faults({path: text})
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(said, faults[0])
                self.assertTrue(faults[0].startswith(path), faults[0])

    def test_an_include_in_a_comment_or_with_angle_brackets_is_not_read(self):
        self.assertEqual(self.faults({"runtime/geometry.h": '// #include "app/program.h"\n#include <QWidget>\n'}), [])

    def test_the_table_itself_may_not_run_in_a_circle(self):
        with self.assertRaisesRegex(ValueError, "circle"):
            check_layers.below({"a": ["b"], "b": ["c"], "c": ["a"]})
        with self.assertRaisesRegex(ValueError, "no layer"):
            check_layers.below({"a": ["z"]})


if __name__ == "__main__":
    unittest.main()
