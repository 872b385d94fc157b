#!/usr/bin/python3
"""Makes the whole game one HTML file that plays from anywhere, file:// included, with
nothing beside it: the built site's page with its style sheet, scripts, font, module and
pictures inlined, and the licences of the game and of the font inside.

  make_single_file.py SITE_DIR PAGE.html GAME_LICENCE OUT.html

PAGE.html is the page as written, its scripts and sheets named as files of SITE_DIR.

The page's scripts find the module and the pictures in SORORI_FILES: `module`, the
WebAssembly module in base64, and `pictures`, a data: URL for each picture file name.
"""

import base64
import json
import os
import re
import sys

from make_page import inline, read, write


def data_url(path, kind):
    return f"data:{kind};base64," + base64.b64encode(read(path, "rb")).decode("ascii")


def comment(text):
    return "<!--\n" + text.replace("--", "- -").strip() + "\n-->"


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    site, source, licence, out = argv[1:]
    page = read(source)

    css = read(os.path.join(site, "page.css"))
    for face in ("sorori-gothic.woff", "sorori-gothic-page.woff"):
        font = data_url(os.path.join(site, "fonts", face), "font/woff")
        css, n = re.subn(r'url\("fonts/' + re.escape(face) + r'"\)', lambda _: f'url("{font}")', css)
        if n != 1:
            sys.exit(f"make_single_file.py: the style sheet does not name the font {face} as expected")

    pictures = {}
    assets = os.path.join(site, "assets")
    for name in sorted(os.listdir(assets)):
        if name.endswith(".png"):
            pictures[f"assets/{name}"] = data_url(os.path.join(assets, name), "image/png")
    files = {"module": base64.b64encode(read(os.path.join(site, "sorori.wasm"), "rb")).decode("ascii"),
             "pictures": pictures}

    page = inline(site, page, sheets={"page.css": css},
                  before_page="window.SORORI_FILES = " + json.dumps(files) + ";", who="make_single_file.py")
    # Nothing to fetch beside the one file, and no worker to keep it: it needs none.
    page = re.sub(r'<link rel="(preload|manifest)"[^>]*>\n?', "", page)
    page, n = re.subn(r'<script id="module-fetch">.*?</script>\n?', "", page, flags=re.DOTALL)
    if n != 1:
        sys.exit("make_single_file.py: the page does not ask for its module as expected")

    licences = ("ソロリメイズ, the whole game in one file.\n\nThe game:\n\n" + read(licence) +
                "\n\nThe font inlined below (Sorori Gothic):\n\n" + read(os.path.join(site, "fonts", "README.txt")) +
                "\n\n" + read(os.path.join(site, "fonts", "LICENSE.txt")))
    page = page.replace("<!DOCTYPE html>\n", "<!DOCTYPE html>\n" + comment(licences) + "\n", 1)

    write(out, page)


if __name__ == "__main__":
    main(sys.argv)
