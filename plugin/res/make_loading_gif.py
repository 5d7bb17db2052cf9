#!/usr/bin/env python3
"""Draws the loading animation and writes it as an animated GIF.

56 x 56 pixels, 24 frames, every frame delay 0 (the control times the frames
itself), looping. Each frame shows a ring of twelve dots on a dark grey
ground; the dots grow and brighten towards one large white dot, the head,
which moves one place clockwise per frame, so frames 0-11 make one turn and
frames 12-23 repeat them.

Usage: make_loading_gif.py [output]   (default: Loading.gif beside this script)
"""

import math
import os
import struct
import sys

SIZE = 56
FRAMES = 24
DOTS = 12
GROUND = 0x22          # grey level of the ground
RING_RADIUS = 19.0     # distance of the dot centres from the image centre
HEAD_RADIUS = 4.6      # radius of the head; each place behind it is smaller
TAIL_STEP = 0.25
SMALLEST_RADIUS = 1.8
SUBSAMPLES = 4         # per axis, for smooth dot edges


def grey_palette():
    """256 greys from the ground (index 0) to white (index 255)."""
    table = bytearray()
    for i in range(256):
        level = GROUND + (255 - GROUND) * i // 255
        table += bytes((level, level, level))
    return bytes(table)


def draw_frame(head):
    """Palette indices of one frame, row by row."""
    dots = []
    for place in range(DOTS):
        behind = (head - place) % DOTS
        # Clockwise from the top: angle 0 points up, growing to the right.
        angle = 2.0 * math.pi * place / DOTS
        cx = SIZE / 2.0 + RING_RADIUS * math.sin(angle)
        cy = SIZE / 2.0 - RING_RADIUS * math.cos(angle)
        radius = max(SMALLEST_RADIUS, HEAD_RADIUS - TAIL_STEP * behind)
        brightness = 1.0 if behind == 0 else max(0.15, 0.85 - 0.065 * behind)
        dots.append((cx, cy, radius, brightness))

    pixels = bytearray(SIZE * SIZE)
    step = 1.0 / SUBSAMPLES
    for y in range(SIZE):
        for x in range(SIZE):
            total = 0.0
            for sy in range(SUBSAMPLES):
                py = y + (sy + 0.5) * step
                for sx in range(SUBSAMPLES):
                    px = x + (sx + 0.5) * step
                    for cx, cy, radius, brightness in dots:
                        if (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius:
                            total += brightness
                            break
            value = total / (SUBSAMPLES * SUBSAMPLES)
            pixels[y * SIZE + x] = min(255, int(round(value * 255)))
    return bytes(pixels)


def lzw_compress(indices, min_code_size=8):
    """GIF-flavoured LZW: variable code width up to 12 bits, LSB-first packing."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def fresh_table():
        return {bytes((i,)): i for i in range(clear)}

    table = fresh_table()
    next_code = end + 1
    width = min_code_size + 1
    emit(clear, width)

    prefix = b""
    for value in indices:
        candidate = prefix + bytes((value,))
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix], width)
        if next_code == 4096:
            # The table is full: start again rather than add a 13-bit code.
            emit(clear, width)
            table = fresh_table()
            next_code = end + 1
            width = min_code_size + 1
        else:
            table[candidate] = next_code
            # The decoder learns each code one step later, so it widens its
            # codes after it has made entry 2^width - 1; so must we.
            if next_code == (1 << width) and width < 12:
                width += 1
            next_code += 1
        prefix = bytes((value,))
    if prefix:
        emit(table[prefix], width)
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def sub_blocks(data):
    blocks = bytearray()
    for start in range(0, len(data), 255):
        chunk = data[start:start + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def encode_gif(frames):
    gif = bytearray(b"GIF89a")
    # Logical screen: global table of 256 colours (size field 7), background 0.
    gif += struct.pack("<HHBBB", SIZE, SIZE, 0xF7, 0, 0)
    gif += grey_palette()
    # Loop for ever.
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\x00"
    for pixels in frames:
        # Graphic control: no disposal given, no transparency, delay 0.
        gif += b"\x21\xF9\x04\x00" + struct.pack("<H", 0) + b"\x00\x00"
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        gif.append(8)
        gif += sub_blocks(lzw_compress(pixels))
    gif.append(0x3B)
    return bytes(gif)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "Loading.gif")
    turn = [draw_frame(head) for head in range(DOTS)]
    frames = [turn[index % DOTS] for index in range(FRAMES)]
    with open(target, "wb") as output:
        output.write(encode_gif(frames))


if __name__ == "__main__":
    main()
