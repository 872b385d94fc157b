#!/usr/bin/python3
"""Writes the names the module and the page's scripts share, from the C++ enumerations
that define them, as one script of constants for the page:

  make_interface.py OUT.js HEADER:ENUM...

Each HEADER holds `enum class ENUM { A, B = 4, C };` (an underlying type may be named);
OUT.js defines `SororiInterface.ENUM.A` and so on with the same numbers the C++ compiler
gives them, every object frozen.
"""

import os
import re
import sys


def enumerators(text, name, where):
    # Comments out first: they may hold braces and commas.
    text = re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.DOTALL)
    found = re.search(r"\benum\s+class\s+" + re.escape(name) + r"\b\s*(?::\s*[\w:\s]+)?\{([^}]*)\}", text)
    if not found:
        sys.exit(f"make_interface.py: no enum class {name} in {where}")
    values = {}
    following = 0
    for item in (i.strip() for i in found.group(1).split(",")):
        if not item:
            continue
        m = re.fullmatch(r"([A-Za-z_]\w*)(?:\s*=\s*(-?(?:0x[0-9A-Fa-f]+|\d+)))?", item)
        if not m:
            sys.exit(f"make_interface.py: {where}: {name}: cannot read the enumerator '{item}'")
        following = int(m.group(2), 0) if m.group(2) else following
        values[m.group(1)] = following
        following += 1
    return values


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    out, wanted = argv[1], argv[2:]
    lines = []
    for w in wanted:
        header, _, name = w.rpartition(":")
        with open(header, encoding="utf-8") as f:
            values = enumerators(f.read(), name, header)
        body = ", ".join(f"{k}: {v}" for k, v in values.items())
        lines.append(f"  {name}: Object.freeze({{{body}}}),  // {os.path.basename(header)}")
    text = ("// The names the module and the page's scripts share, written by the build from the\n"
            "// C++ enumerations that define them (runtime/web/make_interface.py).\n"
            "'use strict';\n"
            "const SororiInterface = Object.freeze({\n" + "\n".join(lines) + "\n});\n")
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, out)


if __name__ == "__main__":
    main(sys.argv)
