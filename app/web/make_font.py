#!/usr/bin/python3
"""Makes the page's font: the face the desktop game draws with, cut down to the characters
the game and its page show, renamed as a derived font, with its licence beside it.

  make_font.py SOURCE.ttf DEBIAN_COPYRIGHT OUT_DIR FILE...

The characters are every printable ASCII character and every other character inside a
string literal (C++, JavaScript) or the text (HTML) of the FILEs. OUT_DIR receives
sorori-gothic.woff, LICENSE.txt (the font's licence, from the Debian package),
README.txt (what the font is and how to put the original face in its place) and
metrics.js (the face's line metrics as the desktop's font engine reads them: the
OS/2 table's Windows ascent and descent, in units of its em).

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

FAMILY = "Sorori Gothic"
POSTSCRIPT = "SororiGothic-Regular"
FILE = "sorori-gothic.woff"

# "..." and '...' literals with escapes; template literals without substitutions.
LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|`[^`$]*`')


def shown_characters(paths):
    chars = {chr(c) for c in range(0x20, 0x7F)}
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


def rename(font, original):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 16, 21):
            record.string = FAMILY
        elif record.nameID in (6, 20):
            record.string = POSTSCRIPT
        elif record.nameID == 3:
            record.string = f"{FAMILY}: a subset for the game's page"
        elif record.nameID in (17, 22):
            record.string = "Regular"
    for record in names.names:
        text = record.toUnicode()
        if original.lower() in text.lower() and record.nameID != 0:
            sys.exit(f"make_font.py: name {record.nameID} still holds {original!r}: {text!r}")


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    source, copyright_path, out_dir, files = argv[1], argv[2], argv[3], argv[4:]
    chars = shown_characters(files)

    font = TTFont(source)
    cmap = font.getBestCmap()
    missing = sorted(ch for ch in chars if ord(ch) not in cmap)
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
    rename(font, original)

    os.makedirs(out_dir, exist_ok=True)
    font.flavor = "woff"
    font.save(os.path.join(out_dir, FILE))

    with open(os.path.join(out_dir, "metrics.js"), "w", encoding="utf-8") as f:
        f.write("// The line metrics of the page's font, in units of its em.\n"
                f"const SORORI_FONT_METRICS = {json.dumps(metrics)};\n")
    with open(os.path.join(out_dir, "LICENSE.txt"), "w", encoding="utf-8") as f:
        f.write(licence_text(copyright_path))
    with open(os.path.join(out_dir, "README.txt"), "w", encoding="utf-8") as f:
        f.write(
            f"{FILE}: the font \"{FAMILY}\", a derived program of {original} ({version}),\n"
            f"made by the build of this page with fontTools: the glyphs of the {len(chars)} characters\n"
            f"the game shows were kept, every other glyph removed, and the font renamed. Nothing\n"
            f"else was changed. It is licensed under the IPA Font License Agreement v1.0, in\n"
            f"LICENSE.txt beside this file.\n"
            f"\n"
            f"To use the original font instead: take {os.path.basename(source)} from the Debian package\n"
            f"fonts-ipafont-gothic ({source}) or from the IPA font\n"
            f"distribution, put it beside this file, and in page.css let the @font-face of\n"
            f"\"{FAMILY}\" load it (src: url(\"fonts/{os.path.basename(source)}\") format(\"truetype\")).\n"
            f"\n"
            f"Characters kept:\n"
        )
        line = ""
        for ch in sorted(chars):
            line += ch
            if len(line) >= 40:
                f.write(line + "\n")
                line = ""
        if line:
            f.write(line + "\n")


if __name__ == "__main__":
    main(sys.argv)
