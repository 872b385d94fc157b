#!/usr/bin/python3
"""Makes the page's fonts: the face the desktop game draws with, cut down to the characters
the game and its page show, renamed as a derived font, with its licence beside it.

  make_font.py SOURCE.ttf DEBIAN_COPYRIGHT OUT_DIR GAME_FILE... --page PAGE_FILE...

The characters of a file are every character inside a string literal (C++, JavaScript)
or the text (HTML) of it. Two faces come out of the one source, both its glyphs as they
are:
  sorori-gothic.woff       "Sorori Gothic", every printable ASCII character and the
                           characters of the GAME_FILEs: the face the game's canvas draws
                           every text in;
  sorori-gothic-page.woff  "Sorori Gothic Page", the other characters of the PAGE_FILEs:
                           the page's own words around the game.
Apart because the browser's font engine hints a face (where its horizontal strokes fall
on the pixel grid) from the characters the face holds: with the page's words in the
game's face, a word added to the page would move strokes of the game's captions. The
page's style sheet names the two faces one after the other, so every character of the
page comes from one of them.

OUT_DIR receives the two faces, LICENSE.txt (the font's licence, from the Debian package),
README.txt (what the fonts are and how to put the original face in their place) and
metrics.js (the face's line metrics as the desktop's font engine reads them: the OS/2
table's Windows ascent and descent, in units of its em).

The licence of the original face asks a derived font to be renamed (no name of the
original in its font or file names), to ship under the same licence, and to tell how to
replace it with the original; this does all three.
"""

import json
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# (file, family, PostScript name) of the game's face and of the page's.
GAME_FACE = ("sorori-gothic.woff", "Sorori Gothic", "SororiGothic-Regular")
PAGE_FACE = ("sorori-gothic-page.woff", "Sorori Gothic Page", "SororiGothicPage-Regular")

# "..." and '...' literals with escapes; template literals without substitutions.
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|`[^`$]*`')


def shown_characters(paths):
    chars = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if path.endswith(".html"):
            pieces = [re.sub(r"<[^>]*>", "", text)]
        else:
            pieces = LITERAL.findall(text)
        for piece in pieces:
            chars.update(ch for ch in piece if ord(ch) > 0x7F and not ch.isspace())
    return chars


def licence_text(copyright_path):
    """The IPA-1 licence paragraph of a Debian copyright file, as plain text."""
    out, inside = [], False
    with open(copyright_path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("License: IPA-1"):
                inside = True
                continue
            if inside:
                if not line.startswith(" "):
                    if out:
                        break
                    inside = False  # the short form in a Files paragraph
                    continue
                body = line[1:]
                out.append("" if body == "." else body)
    if not out:
        sys.exit(f"make_font.py: no IPA-1 licence text in {copyright_path}")
    return "\n".join(out).strip("\n") + "\n"


def rename(font, original, family, postscript):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 16, 21):
            record.string = family
        elif record.nameID in (6, 20):
            record.string = postscript
        elif record.nameID == 3:
            record.string = f"{family}: a subset for the game's page"
        elif record.nameID in (17, 22):
            record.string = "Regular"
    for record in names.names:
        text = record.toUnicode()
        if original.lower() in text.lower() and record.nameID != 0:
            sys.exit(f"make_font.py: name {record.nameID} still holds {original!r}: {text!r}")


def cut(source, chars, face, out_dir):
    """Saves the glyphs of `chars` from `source` as the woff `face` in `out_dir`."""
    name, family, postscript = face
    font = TTFont(source)
    original = font["name"].getDebugName(1)
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.flavor = "woff"
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(sorted(chars)))
    subsetter.subset(font)
    rename(font, original, family, postscript)
    font.flavor = "woff"
    font.save(os.path.join(out_dir, name))


def listed(f, chars):
    line = ""
    for ch in sorted(chars):
        line += ch
        if len(line) >= 40:
            f.write(line + "\n")
            line = ""
    if line:
        f.write(line + "\n")


def main(argv):
    if len(argv) < 5 or "--page" not in argv[4:]:
        sys.exit(__doc__)
    source, copyright_path, out_dir = argv[1], argv[2], argv[3]
    split = argv.index("--page")
    game = {chr(c) for c in range(0x20, 0x7F)} | shown_characters(argv[4:split])
    page = shown_characters(argv[split + 1:]) - game

    font = TTFont(source)
    cmap = font.getBestCmap()
    missing = sorted(ch for ch in game | page if ord(ch) not in cmap)
    if missing:
        sys.exit("make_font.py: the face has no glyph for " + " ".join(f"U+{ord(c):04X}" for c in missing))
    os2 = font["OS/2"]
    if os2.fsSelection & (1 << 7):  # USE_TYPO_METRICS
        ascent, descent = os2.sTypoAscender, -os2.sTypoDescender
    else:
        ascent, descent = os2.usWinAscent, os2.usWinDescent
    metrics = {"unitsPerEm": font["head"].unitsPerEm, "ascent": ascent, "descent": descent}
    original = font["name"].getDebugName(1)
    version = font["name"].getDebugName(5)

    os.makedirs(out_dir, exist_ok=True)
    cut(source, game, GAME_FACE, out_dir)
    cut(source, page, PAGE_FACE, out_dir)

    with open(os.path.join(out_dir, "metrics.js"), "w", encoding="utf-8") as f:
        f.write("// The line metrics of the page's font, in units of its em.\n"
                f"const SORORI_FONT_METRICS = {json.dumps(metrics)};\n")
    with open(os.path.join(out_dir, "LICENSE.txt"), "w", encoding="utf-8") as f:
        f.write(licence_text(copyright_path))
    with open(os.path.join(out_dir, "README.txt"), "w", encoding="utf-8") as f:
        f.write(
            f"{GAME_FACE[0]} and {PAGE_FACE[0]}: the fonts \"{GAME_FACE[1]}\" and\n"
            f"\"{PAGE_FACE[1]}\", derived programs of {original} ({version}), made by the build of\n"
            f"this page with fontTools: the glyphs of the {len(game)} characters the game shows (the\n"
            f"first) and of the {len(page)} other characters its page shows (the second) were kept,\n"
            f"every other glyph removed, and the fonts renamed. Nothing else was changed. They are\n"
            f"licensed under the IPA Font License Agreement v1.0, in LICENSE.txt beside this file.\n"
            f"\n"
            f"To use the original font instead: take {os.path.basename(source)} from the Debian package\n"
            f"fonts-ipafont-gothic ({source}) or from the IPA font\n"
            f"distribution, put it beside this file, and in page.css let the @font-face of\n"
            f"\"{GAME_FACE[1]}\" load it (src: url(\"fonts/{os.path.basename(source)}\") format(\"truetype\")).\n"
            f"\n"
            f"Characters kept in {GAME_FACE[0]}:\n"
        )
        listed(f, game)
        f.write(f"\nCharacters kept in {PAGE_FACE[0]}:\n")
        listed(f, page)


if __name__ == "__main__":
    main(sys.argv)
