#!/usr/bin/env python3
"""Draws the material pictures the simulation shows, as baseline JPEG files.

Usage: make_textures.py OUTPUT_FOLDER

Writes OUTPUT_FOLDER/01_Wood/*.jpg, 02_Stone/*.jpg and 03_Board/*.jpg: wood grain, stone and
board surfaces made from value noise, each 256 x 256 pixels. Only the standard library is used: the
JPEG writer below is a plain baseline encoder (no chroma subsampling, flat 8-bit Huffman codes,
which every decoder reads).
"""
import math
import os
import random
import struct
import sys

SIZE = 256
QUALITY = 90

LUMA_QUANT = [
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
]


def zigzag_order():
    order = []
    for s in range(15):
        cells = [(i, s - i) for i in range(8) if 0 <= s - i < 8]
        order.extend(cells if s % 2 else reversed(cells))
    return [r * 8 + c for r, c in order]


ZIGZAG = zigzag_order()
COS = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1.0) for x in range(8)]
       for u in range(8)]


def quant_table():
    scale = 5000 / QUALITY if QUALITY < 50 else 200 - 2 * QUALITY
    return [max(1, min(255, (q * scale + 50) // 100)) for q in LUMA_QUANT]


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, value, length):
        self.acc = (self.acc << length) | (value & ((1 << length) - 1))
        self.n += length
        while self.n >= 8:
            byte = (self.acc >> (self.n - 8)) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)
            self.n -= 8
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)


# Flat codes: the 12 DC sizes take 4 bits each, the 162 AC symbols 8 bits each (canonical codes in
# symbol order, so none of them is all ones).
DC_SYMBOLS = list(range(12))
AC_SYMBOLS = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]
DC_CODES = {s: (i, 4) for i, s in enumerate(DC_SYMBOLS)}
AC_CODES = {s: (i, 8) for i, s in enumerate(AC_SYMBOLS)}


def dht(table_class, table_id, symbols, length):
    counts = [0] * 16
    counts[length - 1] = len(symbols)
    body = bytes([(table_class << 4) | table_id]) + bytes(counts) + bytes(symbols)
    return b"\xff\xc4" + struct.pack(">H", len(body) + 2) + body


def size_bits(v):
    size = abs(v).bit_length()
    return size, (v if v >= 0 else v + (1 << size) - 1)


def encode_block(block, quant, previous_dc, bits):
    # Separable DCT of the level-shifted samples.
    rows = [[sum(block[y * 8 + x] * COS[u][x] for x in range(8)) / 2 for u in range(8)] for y in range(8)]
    coeffs = [0] * 64
    for v in range(8):
        for u in range(8):
            value = sum(rows[y][u] * COS[v][y] for y in range(8)) / 2
            coeffs[v * 8 + u] = int(round(value / quant[v * 8 + u]))
    zz = [coeffs[i] for i in ZIGZAG]
    size, value = size_bits(zz[0] - previous_dc)
    bits.put(*DC_CODES[size])
    if size:
        bits.put(value, size)
    run = 0
    for c in zz[1:]:
        if c == 0:
            run += 1
            continue
        while run > 15:
            bits.put(*AC_CODES[0xF0])
            run -= 16
        size, value = size_bits(c)
        bits.put(*AC_CODES[(run << 4) | size])
        bits.put(value, size)
        run = 0
    if run:
        bits.put(*AC_CODES[0x00])
    return zz[0]


def write_jpeg(path, width, height, pixel):
    quant = quant_table()
    # Natural order for the encoder; the file stores zigzag order.
    planes = [[0.0] * (width * height) for _ in range(3)]
    for y in range(height):
        for x in range(width):
            r, g, b = pixel(x, y)
            i = y * width + x
            planes[0][i] = 0.299 * r + 0.587 * g + 0.114 * b - 128
            planes[1][i] = -0.168736 * r - 0.331264 * g + 0.5 * b
            planes[2][i] = 0.5 * r - 0.418688 * g - 0.081312 * b
    bits = BitWriter()
    dc = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for c in range(3):
                block = [planes[c][min(by + y, height - 1) * width + min(bx + x, width - 1)]
                         for y in range(8) for x in range(8)]
                dc[c] = encode_block(block, quant, dc[c], bits)
    bits.flush()
    out = bytearray(b"\xff\xd8")
    out += b"\xff\xe0" + struct.pack(">H", 16) + b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    dqt = bytes([0]) + bytes(quant[i] for i in ZIGZAG)
    out += b"\xff\xdb" + struct.pack(">H", len(dqt) + 2) + dqt
    sof = struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0])
    out += b"\xff\xc0" + struct.pack(">H", len(sof) + 2) + sof
    out += dht(0, 0, DC_SYMBOLS, 4) + dht(1, 0, AC_SYMBOLS, 8)
    sos = bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0])
    out += b"\xff\xda" + struct.pack(">H", len(sos) + 2) + sos
    out += bits.out + b"\xff\xd9"
    with open(path, "wb") as f:
        f.write(out)


def noise_field(seed, cells):
    """Smooth value noise that tiles over the picture."""
    rnd = random.Random(seed)
    grid = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def at(x, y):
        fx, fy = x * cells / SIZE, y * cells / SIZE
        x0, y0 = int(fx), int(fy)
        tx, ty = fx - x0, fy - y0
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        a = grid[y0 % cells][x0 % cells]
        b = grid[y0 % cells][(x0 + 1) % cells]
        c = grid[(y0 + 1) % cells][x0 % cells]
        d = grid[(y0 + 1) % cells][(x0 + 1) % cells]
        return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty

    return at


def turbulence(seed):
    layers = [noise_field(seed + i, 4 << i) for i in range(4)]
    return lambda x, y: sum(layer(x, y) / (1 << i) for i, layer in enumerate(layers)) / 1.875


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def wood(seed, light, dark, rings):
    turb = turbulence(seed)
    fine = noise_field(seed + 50, 64)

    def pixel(x, y):
        wobble = turb(x, y) * 3.0
        t = (math.sin((x / SIZE * rings + wobble) * 2 * math.pi) + 1) / 2
        t = t ** 3 * 0.8 + fine(x, y) * 0.2
        return mix(light, dark, t)

    return pixel


def marble(seed, base, vein):
    turb = turbulence(seed)

    def pixel(x, y):
        t = abs(math.sin((x + y) / SIZE * 3 * math.pi + turb(x, y) * 6.0))
        return mix(vein, base, t ** 0.35)

    return pixel


def granite(seed, colours):
    turb = turbulence(seed)
    speck = noise_field(seed + 9, 128)

    def pixel(x, y):
        s = speck(x, y)
        base = mix(colours[0], colours[1], turb(x, y))
        if s > 0.72:
            return mix(base, colours[2], (s - 0.72) * 4)
        if s < 0.22:
            return mix(base, colours[3], (0.22 - s) * 4)
        return base

    return pixel


def board(seed, colour, spread):
    fine = noise_field(seed, 96)
    coarse = noise_field(seed + 3, 8)

    def pixel(x, y):
        t = fine(x, y) * 0.7 + coarse(x, y) * 0.3 - 0.5
        return tuple(max(0, min(255, int(c + t * spread))) for c in colour)

    return pixel


TEXTURES = {
    "01_Wood": {
        "Oak": wood(1, (214, 172, 116), (150, 102, 52), 7),
        "Pine": wood(2, (236, 206, 150), (196, 146, 82), 5),
        "Walnut": wood(3, (128, 86, 56), (70, 42, 26), 9),
        "Cherry": wood(4, (190, 110, 70), (128, 62, 36), 6),
    },
    "02_Stone": {
        "Marble": marble(5, (236, 234, 228), (120, 122, 130)),
        "Granite": granite(6, [(120, 116, 112), (170, 164, 158), (40, 38, 40), (230, 226, 220)]),
    },
    "03_Board": {
        "MDF": board(7, (176, 140, 100), 40),
        "Acrylic white": board(8, (240, 240, 236), 10),
    },
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    for folder, pictures in TEXTURES.items():
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name, pixel in pictures.items():
            write_jpeg(os.path.join(root, folder, name + ".jpg"), SIZE, SIZE, pixel)


if __name__ == "__main__":
    main()
