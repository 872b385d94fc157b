#!/usr/bin/python3
"""Makes the whole game one HTML file that plays from anywhere, file:// included, with
nothing beside it: the built site's page with its style sheet, scripts, font, module and
pictures inlined, and the licences of the game and of the font inside.

  make_single_file.py SITE_DIR GAME_LICENCE OUT.html

The page's scripts find the module and the pictures in SORORI_FILES: `module`, the
WebAssembly module in base64, and `pictures`, a data: URL for each picture file name.
"""

import base64
import json
import os
import re
import sys


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def data_url(path, kind):
    return f"data:{kind};base64," + base64.b64encode(read(path, "rb")).decode("ascii")


def script(text):
    # Nothing inside may end the script element early.
    return "<script>\n" + re.sub(r"</(script)", r"<\\/\1", text, flags=re.IGNORECASE) + "\n</script>"


def comment(text):
    return "<!--\n" + text.replace("--", "- -").strip() + "\n-->"


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    site, licence, out = argv[1:]
    page = read(os.path.join(site, "index.html"))

    css = read(os.path.join(site, "page.css"))
    font = data_url(os.path.join(site, "fonts", "sorori-gothic.woff"), "font/woff")
    css, n = re.subn(r'url\("fonts/sorori-gothic\.woff"\)', f'url("{font}")', css)
    if n != 1:
        sys.exit("make_single_file.py: the style sheet does not name the font as expected")

    pictures = {}
    assets = os.path.join(site, "assets")
    for name in sorted(os.listdir(assets)):
        if name.endswith(".png"):
            pictures[f"assets/{name}"] = data_url(os.path.join(assets, name), "image/png")
    files = {"module": base64.b64encode(read(os.path.join(site, "sorori.wasm"), "rb")).decode("ascii"),
             "pictures": pictures}

    def inline(match):
        src = match.group(1)
        text = read(os.path.join(site, src))
        if src == "page.js":
            return script("window.SORORI_FILES = " + json.dumps(files) + ";") + "\n" + script(text)
        return script(text)

    page, n = re.subn(r'<script src="([^"]+)"></script>', inline, page)
    if n != 5:
        sys.exit(f"make_single_file.py: the page has {n} scripts, not the five expected")
    sheets = {"page.css": css, "runs.css": read(os.path.join(site, "runs.css"))}
    page, n = re.subn(r'<link rel="stylesheet" href="([^"]+)">',
                      lambda m: "<style>\n" + sheets[m.group(1)] + "</style>", page)
    if n != len(sheets):
        sys.exit("make_single_file.py: the page does not link its style sheets as expected")
    page = re.sub(r'<link rel="preload"[^>]*>\n?', "", page)

    licences = ("ソロリメイズ, the whole game in one file.\n\nThe game:\n\n" + read(licence) +
                "\n\nThe font inlined below (Sorori Gothic):\n\n" + read(os.path.join(site, "fonts", "README.txt")) +
                "\n\n" + read(os.path.join(site, "fonts", "LICENSE.txt")))
    page = page.replace("<!DOCTYPE html>\n", "<!DOCTYPE html>\n" + comment(licences) + "\n", 1)

    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(tmp, out)


if __name__ == "__main__":
    main(sys.argv)
