#!/usr/bin/env python3
"""Writes the benchmark inputs: for each size in MiB, the plain data and its
compressed-file containers (zlib by Python's zlib module, LZMA by its lzma
module). Files that exist are kept.

Usage: make_data.py FOLDER SIZE_MIB...
"""
import lzma
import os
import random
import struct
import sys
import zlib

MAGIC = bytes([0xF7, 0xF4, 0xE4, 0xC8, 0xCA, 0xD7, 0xD5, 0xC2])
VOCABULARY = [("%s%d" % (w, n)).encode() for w in
              ("load", "game", "mirror", "digest", "window", "timer", "paint", "block")
              for n in range(16)]


def chunk(index):
    """One MiB that compresses like a program: three quarters text-like, one quarter noise."""
    r = random.Random(index)
    text = b" ".join(r.choices(VOCABULARY, k=150000))[: 768 * 1024]
    return text + r.randbytes(1024 * 1024 - len(text))


def container(method, props, size, stream):
    return MAGIC + props + b"\0\0" + bytes([method]) + struct.pack("<I", size) + stream


def write(path, content):
    with open(path + ".part", "wb") as f:
        f.write(content)
    os.replace(path + ".part", path)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for size in (int(s) for s in sys.argv[2:]):
        base = os.path.join(folder, "data-%dM" % size)
        if all(os.path.exists(base + ext) for ext in (".bin", ".zlib", ".lzma")):
            continue
        data = b"".join(chunk(i) for i in range(size))
        write(base + ".bin", data)
        write(base + ".zlib", container(1, bytes(5), len(data), zlib.compress(data, 6)))
        alone = lzma.compress(data, format=lzma.FORMAT_ALONE, preset=6)
        write(base + ".lzma", container(0, alone[:5], len(data), alone[13:]))


if __name__ == "__main__":
    main()
