#!/usr/bin/python3
"""Makes the site's page: the page's style sheets and scripts written into it, so that the
browser asks the server for nothing before it runs them. The font and the module (both
named for the browser to fetch early) and the pictures stay files beside it.

  make_page.py SITE_DIR PAGE.html OUT.html

The scripts and sheets are read from SITE_DIR, as the page names them.
"""

import os
import re
import sys

# The face's metrics, the names shared with the module, the canvas host, the touch pad,
# the module's loader, the runs, the board, the page.
SCRIPTS = 8


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def script(text):
    # Nothing inside may end the script element early.
    return "<script>\n" + re.sub(r"</(script)", r"<\\/\1", text, flags=re.IGNORECASE) + "\n</script>"


def style(text):
    if re.search(r"</style", text, flags=re.IGNORECASE):
        sys.exit("make_page.py: a style sheet would end its style element early")
    return "<style>\n" + text + "</style>"


def inline(site, page, sheets=None, before_page=None, who="make_page.py"):
    """`page` with every script and style sheet it links written in: a sheet's text from
    `sheets` (by name) where given, else from SITE_DIR; `before_page`, a script's text, goes
    just before page.js."""
    sheets = sheets or {}

    def one_script(match):
        src = match.group(1)
        text = script(read(os.path.join(site, src)))
        return (script(before_page) + "\n" + text) if src == "page.js" and before_page else text

    page, n = re.subn(r'<script src="([^"]+)"></script>', one_script, page)
    if n != SCRIPTS:
        sys.exit(f"{who}: the page has {n} scripts, not the {SCRIPTS} expected")
    links = []

    def one_sheet(match):
        name = match.group(1)
        links.append(name)
        return style(sheets[name] if name in sheets else read(os.path.join(site, name)))

    page = re.sub(r'<link rel="stylesheet" href="([^"]+)">', one_sheet, page)
    if sorted(links) != ["board.css", "page.css", "runs.css"]:
        sys.exit(f"{who}: the page does not link its style sheets as expected")
    return page


def write(out, text):
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, out)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    site, source, out = argv[1:]
    write(out, inline(site, read(source)))


if __name__ == "__main__":
    main(sys.argv)
