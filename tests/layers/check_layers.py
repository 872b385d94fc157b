#!/usr/bin/env python3
"""Checks every quoted #include of the source tree against the layers of the house.

    check_layers.py [ROOT]

Each folder is one layer; a layer includes only itself and the layers it stands on, directly
or through another. A file's layer is the longest folder of the table its path starts with.
Exit status 0 when every include points down; 1 with one line per include that does not, per
source file outside every layer, and per quoted include that names no file of the tree.
"""

import os
import re
import sys

# Each layer and the layers it stands on directly; it may include any layer below those too.
STANDS_ON = {
    "runtime": [],
    "runtime/draw": ["runtime"],
    "runtime/qt": ["runtime/draw"],
    "runtime/web": ["runtime/draw"],
    "script": ["runtime"],
    "cli": ["script"],
    "frame": ["runtime"],
    "course": ["frame"],
    "screens": ["frame"],
    "app": ["course", "screens"],
    "app/driver": ["app", "script"],
    "app/runs": ["app/driver"],
    "app/record": ["app/runs"],
    "app/replay": ["app/runs"],
    "app/best": ["app/runs"],
    "app/ghost": ["app/replay"],
    "app/game": ["app/best", "app/ghost", "app/record", "app/replay", "runtime/qt", "cli"],
    "app/web": ["app/runs", "runtime/web"],
    "desktop": ["app"],
    "tools": ["app/driver", "app/record", "app/replay", "runtime/qt", "cli"],
    "tests": ["tools", "app/game", "app/web", "desktop", "runtime/web", "board"],
    "bench": ["tools", "app/game", "app/web", "desktop", "runtime/web", "board"],
    "fuzz": ["app/driver"],
    "board": ["app/runs", "app/driver"],
}

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp")
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def below(table):
    """Every layer each layer may include (itself among them); raises on a loop in the table."""
    done = {}

    def walk(layer, path):
        if layer in path:
            raise ValueError("the layer table runs in a circle: " + " -> ".join(path + [layer]))
        if layer not in done:
            reach = {layer}
            for lower in table[layer]:
                if lower not in table:
                    raise ValueError(f"{layer} stands on {lower}, which is no layer of the table")
                reach |= walk(lower, path + [layer])
            done[layer] = reach
        return done[layer]

    for layer in table:
        walk(layer, [])
    return done


def layer_of(path, table):
    best = None
    for layer in table:
        if (path == layer or path.startswith(layer + "/")) and (best is None or len(layer) > len(best)):
            best = layer
    return best


def sources(root):
    for folder, subfolders, files in os.walk(root):
        # Build trees and hidden folders (.git, .ci) hold no source of the house.
        subfolders[:] = sorted(d for d in subfolders if not d.startswith((".", "build")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, including, written):
    """The tree path an include names: beside the including file first, then from the top."""
    for candidate in (os.path.join(os.path.dirname(including), written), written):
        path = os.path.normpath(candidate).replace(os.sep, "/")
        if not path.startswith("../") and os.path.isfile(os.path.join(root, path)):
            return path
    return None


def check(root, table=STANDS_ON):
    """One line per include that breaks the layers, in the tree's order."""
    allowed = below(table)
    faults = []
    for path in sources(root):
        layer = layer_of(path, table)
        if layer is None:
            faults.append(f"{path}: in no layer (add its folder to the table in {os.path.basename(__file__)})")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, path, m.group(1))
                if target is None:
                    faults.append(f'{path}:{number}: "{m.group(1)}" names no file of the tree')
                    continue
                lower = layer_of(target, table)
                if lower is None:
                    faults.append(f'{path}:{number}: "{m.group(1)}" is in no layer')
                elif lower not in allowed[layer]:
                    faults.append(f'{path}:{number}: {layer}/ includes {lower}/ ("{m.group(1)}"), '
                                  f"which does not stand below it")
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
