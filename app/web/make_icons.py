#!/usr/bin/python3
"""Makes the page's icons, for a browser to install it with, from the game's window icon
(as sorori-web-icon prints it): every icon pixel becomes a square of whole pixels, so the
pixel art stays sharp.

  make_icons.py NODE ICON_JS OUT_DIR

Writes OUT_DIR/icon-192.png and icon-512.png (the icon centred on a transparent square)
and icon-maskable-512.png: the icon on the page's blue, all of it within the circle a
launcher may cut the square to (four fifths of its width across).
"""

import struct
import subprocess
import sys
import zlib

GROUND = (0x3A, 0x6E, 0xA5, 0xFF)  # the page's blue
SAFE = 0.4                         # the maskable icon's safe circle: its radius over the size


def read_icon(node, js):
    out = subprocess.run([node, js], check=True, capture_output=True, text=True).stdout.split("\n")
    w, h = (int(v) for v in out[0].split())
    rows = [[int(p, 16) for p in line.split()] for line in out[1:1 + h]]
    if len(rows) != h or any(len(r) != w for r in rows):
        sys.exit("make_icons.py: the icon printed is not as large as it says")
    return w, h, rows


def rgba(argb):
    return ((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF)


def over(top, ground):
    a = top[3] / 255
    return tuple(round(top[i] * a + ground[i] * (1 - a)) for i in range(3)) + (255,)


def picture(icon, size, k, ground=None):
    """`icon` with each pixel k x k, centred on a `size` square of `ground` (None: clear)."""
    w, h, rows = icon
    left, top = (size - w * k) // 2, (size - h * k) // 2
    clear = ground or (0, 0, 0, 0)
    out = [[clear] * size for _ in range(size)]
    for y in range(h):
        for x in range(w):
            p = rgba(rows[y][x])
            if ground:
                p = over(p, ground)
            for yy in range(top + y * k, top + (y + 1) * k):
                out[yy][left + x * k:left + (x + 1) * k] = [p] * k
    return out


def png(pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def safe_factor(icon, size):
    """The largest whole factor at which every visible pixel of `icon`, centred on a
    `size` square, lies within the maskable icon's safe circle."""
    w, h, rows = icon
    k = size // max(w, h)
    while k > 1:
        ok = True
        for y in range(h):
            for x in range(w):
                if rows[y][x] >> 24 == 0:
                    continue
                # The pixel's corner farthest from the centre.
                dx = max(abs(x - w / 2), abs(x + 1 - w / 2)) * k
                dy = max(abs(y - h / 2), abs(y + 1 - h / 2)) * k
                ok = ok and dx * dx + dy * dy <= (SAFE * size) ** 2
        if ok:
            return k
        k -= 1
    return 1


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    node, js, out = argv[1:]
    icon = read_icon(node, js)
    side = max(icon[0], icon[1])
    for name, size, k, ground in (("icon-192.png", 192, 192 // side, None), ("icon-512.png", 512, 512 // side, None),
                                  ("icon-maskable-512.png", 512, safe_factor(icon, 512), GROUND)):
        with open(f"{out}/{name}", "wb") as f:
            f.write(png(picture(icon, size, k, ground)))


if __name__ == "__main__":
    main(sys.argv)
