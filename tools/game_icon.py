#!/usr/bin/env python3
"""Draws the game's 256x256 icon: a yellow tile with a truck and its crane over a road, for the
desktop's menu (packaging/worksite-rush.png), the game's window (assets/icons/game_icon.png,
read with the other assets) and the Android launcher (android/.../mipmap-xxxhdpi/ic_launcher.png);
the outputs are checked in. `--check` writes nothing and fails
while the checked-in icon's pixels differ (generated_files.py)."""
import struct
import sys
import zlib

from generated_files import Outputs

N = 256
YELLOW, DARK, ROAD, WHITE, ORANGE, GLASS = (242, 184, 28), (26, 26, 26), (60, 62, 68), (245, 245, 240), (240, 120, 20), (120, 170, 210)


def inside_rounded(x, y, r=44):
    cx = min(max(x, r), N - 1 - r)
    cy = min(max(y, r), N - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def pixel(x, y):
    if not inside_rounded(x, y):
        return (0, 0, 0, 0)
    c = YELLOW
    if 176 <= y < 222:
        c = ROAD
        if 196 <= y < 202 and (x // 24) % 2 == 0:
            c = WHITE
    if 112 <= y < 168 and 40 <= x < 160: c = ORANGE              # load bed
    if 88 <= y < 168 and 160 <= x < 214: c = DARK                # cab
    if 98 <= y < 126 and 172 <= x < 206: c = GLASS               # windscreen
    if 60 <= y < 112 and 92 <= x < 104: c = DARK                 # crane post
    if 52 <= y < 64 and 60 <= x < 170: c = DARK                  # crane arm
    if 64 <= y < 100 and 62 <= x < 66: c = DARK                  # cable
    if 100 <= y < 112 and 52 <= x < 76: c = DARK                 # bucket
    for wx in (72, 184):
        d = (x - wx) ** 2 + (y - 172) ** 2
        if d <= 22 ** 2: c = DARK
        if d <= 9 ** 2: c = (150, 150, 150)
    return (*c, 255)


rows = b"".join(b"\0" + bytes(v for x in range(N) for v in pixel(x, y)) for y in range(N))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def image(data):
    """A PNG as its chunks with the pixel rows unpacked: the compressed bytes depend on the zlib
    at hand, everything else must match byte for byte."""
    chunks, pixels, at = [], b"", 8
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            pixels += data[at + 8:at + 8 + length]
        else:
            chunks.append(data[at:at + 12 + length])
        at += 12 + length
    try:
        pixels = zlib.decompress(pixels)
    except zlib.error:
        pass
    return data[:8], chunks, pixels, data[at:]


outputs = Outputs(__doc__)
for target in ("packaging/worksite-rush.png", "assets/icons/game_icon.png",
               "android/app/src/main/res/mipmap-xxxhdpi/ic_launcher.png"):
    outputs.add(target, png, same=lambda was, now: image(was) == image(now))
sys.exit(outputs.finish())
