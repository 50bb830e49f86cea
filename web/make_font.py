#!/usr/bin/env python3
"""The page's font: the 256 glyphs of a PSF console font, 16 bytes each (one per pixel row, the
leftmost pixel in the top bit), in code page 437 order, as one 4096-byte file.

The glyphs are found through the font's own Unicode table, so a font whose glyphs stand in
another order still gives each byte its PC glyph; a font without one of the 256 stops the build.
"""
import gzip
import sys

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE_512 = 0x01
PSF1_MODE_UNICODE = 0x02
PSF1_SEPARATOR = 0xFFFF
PSF1_START_SEQUENCE = 0xFFFE
GLYPH_HEIGHT = 16

# The characters that the PC shows for the control bytes 1-31 and 127; the rest of the upper
# half is Python's own cp437 codec, and byte 0 is the blank glyph 0.
CONTROL_PICTURES = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def pc_character(byte):
    if byte == 0:
        return None
    if byte < 0x20:
        return CONTROL_PICTURES[byte - 1]
    if byte == 0x7F:
        return "⌂"
    return bytes([byte]).decode("cp437")


def glyphs_by_character(data):
    if data[:2] != PSF1_MAGIC:
        raise SystemExit("not a PSF1 font")
    mode, height = data[2], data[3]
    if height != GLYPH_HEIGHT:
        raise SystemExit(f"glyphs are {height} pixels high, not {GLYPH_HEIGHT}")
    if not mode & PSF1_MODE_UNICODE:
        raise SystemExit("the font has no Unicode table")
    count = 512 if mode & PSF1_MODE_512 else 256
    bitmaps = data[4 : 4 + count * height]
    table = data[4 + count * height :]
    found = {}
    glyph = 0
    in_sequence = False
    for i in range(0, len(table) - 1, 2):
        code = table[i] | table[i + 1] << 8
        if code == PSF1_SEPARATOR:
            glyph += 1
            in_sequence = False
        elif code == PSF1_START_SEQUENCE:
            in_sequence = True  # combining sequences name no single character
        elif not in_sequence:
            found.setdefault(chr(code), bitmaps[glyph * height : (glyph + 1) * height])
    return found, bitmaps[:height]


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: make_font.py FONT.psf.gz OUT.bin")
    source, target = sys.argv[1], sys.argv[2]
    with gzip.open(source) as f:
        by_character, first_glyph = glyphs_by_character(f.read())
    out = bytearray()
    missing = []
    for byte in range(256):
        ch = pc_character(byte)
        if ch is None:
            out += first_glyph
        elif ch == "\u00a0":  # the no-break space at 255 has the blank glyph
            out += by_character.get(ch) or by_character[" "]
        elif ch in by_character:
            out += by_character[ch]
        else:
            missing.append(f"{byte} {ch}")
    if missing:
        raise SystemExit("no glyph for: " + ", ".join(missing))
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
