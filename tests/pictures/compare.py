#!/usr/bin/env python3
"""compare.py BEFORE AFTER: every picture of BEFORE (PNG files, by their path below it)
held pixel by pixel against the one of the same name in AFTER. One line a picture:
"same", "differs: N pixels in (x0,y0)-(x1,y1)", a size that differs, or one missing.
Exit status 0 when every picture is the same and none is missing or extra, 1 otherwise,
2 on bad usage."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png  # noqa: E402


def pictures(root):
    found = set()
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(".png"):
                found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def differ(a, b):
    """(count, (x0, y0, x1, y1) or None) of the pixels that differ between two decoded pictures."""
    (w, h, pa), (_, _, pb) = a, b
    count, box = 0, None
    if pa == pb:
        return 0, None
    for y in range(h):
        ra, rb = pa[y * 4 * w:(y + 1) * 4 * w], pb[y * 4 * w:(y + 1) * 4 * w]
        if ra == rb:
            continue
        for x in range(w):
            if ra[4 * x:4 * x + 4] != rb[4 * x:4 * x + 4]:
                count += 1
                box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
    return count, box


def main(argv):
    if len(argv) != 3 or not all(os.path.isdir(d) for d in argv[1:]):
        print("usage: compare.py BEFORE_DIR AFTER_DIR", file=sys.stderr)
        return 2
    before, after = argv[1], argv[2]
    names_before, names_after = pictures(before), pictures(after)
    if not names_before:
        print(f"compare.py: no pictures in {before}", file=sys.stderr)
        return 1
    bad = 0
    for name in sorted(names_before | names_after):
        if name not in names_after:
            print(f"{name}: missing after")
            bad += 1
            continue
        if name not in names_before:
            print(f"{name}: not there before")
            bad += 1
            continue
        try:
            a, b = png.read(os.path.join(before, name)), png.read(os.path.join(after, name))
        except (OSError, ValueError, KeyError) as e:
            print(f"{name}: cannot be read: {e}")
            bad += 1
            continue
        if a[:2] != b[:2]:
            print(f"{name}: differs: {a[0]}x{a[1]} before, {b[0]}x{b[1]} after")
            bad += 1
            continue
        count, box = differ(a, b)
        if count == 0:
            print(f"{name}: same")
        else:
            print(f"{name}: differs: {count} pixels in ({box[0]},{box[1]})-({box[2]},{box[3]})")
            bad += 1
    total = len(names_before | names_after)
    print(f"{total - bad} of {total} pictures the same")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
