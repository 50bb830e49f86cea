#!/usr/bin/env python3
"""Draws the creature's icon from its own block art: one frame of a stage table (a header such
as scenes/stages_4_6.hpp) as an SVG, every character cell 8 by 16 like the PC's, the art in PC
brown on the blue of a turn. Block characters become rectangles and the few others simple
strokes, so that the picture needs no font. The colours come from the PC's constants that the
build writes (pc_tables.json).

    creature_icon.py build/pc_tables.json scenes/stages_4_6.hpp stage_5_frame_1 out.svg
"""

import json
import re
import sys

CELL_W, CELL_H = 8, 16
BROWN_NUMBER, BLUE_NUMBER = 6, 1  # PC colours
BROWN = BLUE = ""  # their RGB values, from the tables

# A frame line as the stage tables write it: {row, lead, R"(text)"_cp},
LINE = re.compile(r'\{\s*(\d+),\s*(\d+),\s*R"\((.*?)\)"_cp\}')


def frame_lines(header, frame):
    text = open(header, encoding="utf-8").read()
    start = re.search(r"\b" + re.escape(frame) + r"\b\s*=\s*\{\{", text)
    if start is None:
        sys.exit(f"creature_icon.py: no frame {frame} in {header}")
    body = text[start.end():text.index("}};", start.end())]
    lines = [(int(row), int(lead), art) for row, lead, art in LINE.findall(body)]
    if not lines:
        sys.exit(f"creature_icon.py: frame {frame} in {header} has no lines")
    return lines


def glyph(ch, x, y):
    """SVG elements for one character cell at (x, y); empty for a blank."""
    w, h = CELL_W, CELL_H
    rect = '<rect x="{}" y="{}" width="{}" height="{}"/>'
    stroke = '<path d="{}" fill="none" stroke="' + BROWN + '" stroke-width="2"/>'
    if ch == "█":
        return rect.format(x, y, w, h)
    if ch == "▀":
        return rect.format(x, y, w, h // 2)
    if ch == "▄":
        return rect.format(x, y + h // 2, w, h // 2)
    if ch in "oO0":
        ry = 3 if ch == "o" else 5
        return (f'<ellipse cx="{x + w / 2}" cy="{y + h - 4 - ry}" rx="3" ry="{ry}" fill="none" '
                f'stroke="{BROWN}" stroke-width="2"/>')
    if ch == "-":
        return stroke.format(f"M{x} {y + h / 2}H{x + w}")
    if ch == "/":
        return stroke.format(f"M{x + 1} {y + h - 2}L{x + w - 1} {y + 2}")
    if ch == "\\":
        return stroke.format(f"M{x + 1} {y + 2}L{x + w - 1} {y + h - 2}")
    if ch.isspace():
        return ""
    return (f'<text x="{x + w / 2}" y="{y + h - 4}" font-family="monospace" font-size="{h - 2}" '
            f'text-anchor="middle">{ch}</text>')


def svg(lines):
    cells = [(lead + i, row, ch) for row, lead, art in lines for i, ch in enumerate(art)
             if not ch.isspace()]
    left = min(c for c, _, _ in cells)
    right = max(c for c, _, _ in cells) + 1
    top = min(r for _, r, _ in cells)
    bottom = max(r for _, r, _ in cells) + 1
    width, height = (right - left) * CELL_W, (bottom - top) * CELL_H
    side = max(width, height) + 2 * CELL_W  # square, with a margin of one cell
    dx, dy = (side - width) // 2, (side - height) // 2
    shapes = [glyph(ch, dx + (c - left) * CELL_W, dy + (r - top) * CELL_H) for c, r, ch in cells]
    return "\n".join([
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" '
        f'viewBox="0 0 {side} {side}">',
        f'<rect width="{side}" height="{side}" rx="{CELL_W}" fill="{BLUE}"/>',
        f'<g fill="{BROWN}" shape-rendering="crispEdges">',
        *[s for s in shapes if s],
        "</g>",
        "</svg>",
        "",
    ])


def main():
    global BROWN, BLUE
    if len(sys.argv) != 5:
        sys.exit("usage: creature_icon.py <pc_tables.json> <stage table header> <frame name> <out.svg>")
    tables, header, frame, out = sys.argv[1:]
    with open(tables, encoding="utf-8") as f:
        palette = json.load(f)["palette"]
    BROWN, BLUE = palette[BROWN_NUMBER], palette[BLUE_NUMBER]
    with open(out, "w", encoding="utf-8") as f:
        f.write(svg(frame_lines(header, frame)))


if __name__ == "__main__":
    main()
