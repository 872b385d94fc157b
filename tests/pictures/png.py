"""PNG files read and written with Python's own zlib: 8-bit greyscale, RGB, RGBA or
palette, not interlaced (what Qt, ImageMagick and this folder write). Pixels come back as
RGBA bytes."""

import struct
import zlib


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read(path):
    """(width, height, RGBA bytes) of the PNG at `path`."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, head, palette, alpha = 8, [], None, b"", b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    w, h, depth, colour, _, _, interlace = head
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: a PNG of depth {depth}, colour type {colour}, interlace {interlace} is not read here")
    raw = zlib.decompress(b"".join(idat))
    stride = w * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        bpp = channels
        if kind == 1:
            for x in range(bpp, stride):
                line[x] = (line[x] + line[x - bpp]) & 255
        elif kind == 2:
            for x in range(stride):
                line[x] = (line[x] + prev[x]) & 255
        elif kind == 3:
            for x in range(stride):
                left = line[x - bpp] if x >= bpp else 0
                line[x] = (line[x] + ((left + prev[x]) >> 1)) & 255
        elif kind == 4:
            for x in range(stride):
                left = line[x - bpp] if x >= bpp else 0
                up_left = prev[x - bpp] if x >= bpp else 0
                line[x] = (line[x] + _paeth(left, prev[x], up_left)) & 255
        rows.append(bytes(line))
        prev = line
    pixels = b"".join(rows)
    if channels == 4:
        return w, h, pixels
    out = bytearray(w * h * 4)
    if colour == 3:
        table = [palette[3 * i:3 * i + 3] + bytes([alpha[i] if i < len(alpha) else 255])
                 for i in range(len(palette) // 3)]
        for p in range(w * h):
            out[4 * p:4 * p + 4] = table[pixels[p]]
        return w, h, bytes(out)
    for p in range(w * h):
        if channels == 3:
            out[4 * p:4 * p + 3] = pixels[3 * p:3 * p + 3]
            out[4 * p + 3] = 255
        elif channels == 1:
            out[4 * p:4 * p + 3] = bytes([pixels[p]]) * 3
            out[4 * p + 3] = 255
        else:
            out[4 * p:4 * p + 3] = bytes([pixels[2 * p]]) * 3
            out[4 * p + 3] = pixels[2 * p + 1]
    return w, h, bytes(out)


def write_rgb(path, w, h, rgb):
    """Writes `rgb` (w * h * 3 bytes) as a PNG."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    stride = 3 * w
    raw = b"".join(b"\x00" + rgb[y * stride:(y + 1) * stride] for y in range(h))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
