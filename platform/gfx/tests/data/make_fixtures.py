#!/usr/bin/env python3
"""Writes the small image files the drawing tests load. Run from this folder."""
import struct
import zlib


def png(width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def solid(width, height, rgba):
    return [[rgba] * width for _ in range(height)]


def bmp24(width, height, pixels):
    row_bytes = (width * 3 + 3) & ~3
    data = b""
    for row in reversed(pixels):  # bottom-up
        line = b"".join(bytes((b, g, r)) for (r, g, b, _a) in row)
        data += line + b"\0" * (row_bytes - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(data), 0, 0, 54) + info + data


def ico(entries):
    """entries: list of (size, png bytes)."""
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(d for _, d in entries)


def gif(width, height, frames):
    """frames: list of palette indices (0..3) per pixel, row-major; palette fixed."""
    palette = bytes((255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255))
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0) + palette
    for indices in frames:
        out += b"\x21\xf9\x04\x00\x0a\x00\x00\x00"  # 10/100 s delay
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        # LZW with minimum code size 2, a clear code before every pixel so
        # that every code stays 3 bits wide.
        bits, nbits, data = 0, 0, bytearray()
        codes = []
        for i in indices:
            codes += [4, i]
        codes.append(5)
        for code in codes:
            bits |= code << nbits
            nbits += 3
            while nbits >= 8:
                data.append(bits & 0xFF)
                bits >>= 8
                nbits -= 8
        if nbits:
            data.append(bits)
        out += b"\x02"
        for k in range(0, len(data), 255):
            block = data[k:k + 255]
            out += bytes((len(block),)) + bytes(block)
        out += b"\x00"
    return out + b";"


# One pixel of red 200 at alpha 128 next to a fully transparent one.
open("alpha.png", "wb").write(png(2, 1, [[(200, 0, 0, 128), (90, 60, 30, 0)]]))
open("opaque.bmp", "wb").write(bmp24(3, 2, [[(255, 0, 0, 255)] * 3, [(0, 0, 255, 255)] * 3]))
open("sizes.ico", "wb").write(ico([
    (16, png(16, 16, solid(16, 16, (255, 0, 0, 255)))),
    (48, png(48, 48, solid(48, 48, (0, 255, 0, 255)))),
    (32, png(32, 32, solid(32, 32, (0, 0, 255, 255)))),
]))
open("two_frames.gif", "wb").write(gif(2, 2, [[0, 1, 2, 3], [3, 3, 3, 3]]))
open("broken.png", "wb").write(b"\x89PNG\r\n\x1a\nnot really")
