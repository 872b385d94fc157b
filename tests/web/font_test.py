#!/usr/bin/python3
"""app/web/make_font.py: the game's face holds the game's characters alone, so that a word
the page adds around the game never changes it (the browser hints a face from the glyphs
it holds: a new glyph in it moves the strokes of the game's captions on the canvas); the
page's own words come from the page's face, and every character either shows has a glyph
in one of the two, never in both."""

import os
import subprocess
import sys
import tempfile
import unittest

try:
    from fontTools.ttLib import TTFont
except ImportError:
    print("font test: no fontTools")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "app", "web", "make_font.py")
SOURCE = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"
COPYRIGHT = "/usr/share/doc/fonts-ipafont-gothic/copyright"

GAME = 'const char* kCaption = "操作説明";\nconst char* kNext = "次へ";\n'
PAGE = "const a = '読み込んでいます…';\n"
# The page grows a button: characters the game never shows, among them 面, one the font
# engine hints CJK faces by.
MORE = PAGE + "const b = '全画面';\nconst c = '元に戻す';\n"


def characters(path):
    return {chr(c) for c in TTFont(path).getBestCmap()}


class Fonts(unittest.TestCase):
    def make(self, page_text):
        d = tempfile.mkdtemp()
        game, page, out = os.path.join(d, "game.cpp"), os.path.join(d, "page.js"), os.path.join(d, "fonts")
        with open(game, "w", encoding="utf-8") as f:
            f.write(GAME)
        with open(page, "w", encoding="utf-8") as f:
            f.write(page_text)
        r = subprocess.run([sys.executable, TOOL, SOURCE, COPYRIGHT, out, game, "--page", page],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        return (characters(os.path.join(out, "sorori-gothic.woff")),
                characters(os.path.join(out, "sorori-gothic-page.woff")))

    def test_a_word_added_to_the_page_leaves_the_games_face_as_it_was(self):
        game, page = self.make(PAGE)
        game_more, page_more = self.make(MORE)
        self.assertEqual(game, game_more)
        self.assertEqual(page_more - page, set("全画面元に戻"))

    def test_every_character_shown_is_in_one_face_alone(self):
        game, page = self.make(MORE)
        ascii_ = {chr(c) for c in range(0x20, 0x7F)}
        shown_by_game = set("操作説明次へ")
        shown_by_page = set("読み込んでいます…全画面元に戻す")
        self.assertLessEqual(ascii_ | shown_by_game, game)
        self.assertLessEqual(shown_by_page - shown_by_game, page)
        self.assertEqual(game & page, set())
        self.assertEqual((game | page) - ascii_ - shown_by_game - shown_by_page, set())

    def test_no_page_files_is_refused(self):
        r = subprocess.run([sys.executable, TOOL, SOURCE, COPYRIGHT, tempfile.mkdtemp(), os.devnull],
                           capture_output=True, text=True)
        self.assertNotEqual(r.returncode, 0)


if __name__ == "__main__":
    if not os.path.exists(SOURCE):
        print(f"font test: no {SOURCE}")
        sys.exit(77)
    unittest.main()
