#!/usr/bin/python3
"""Bytes the game sends on a terminal, against the least that would draw the same pictures.
Runs the game (silent, 80x25 xterm-256color) to its turns and time-stamps every read; output
after 30 ms of quiet is one picture. pyte builds each picture; the lower bound of a picture is
what an ideal sender would need: only the cells that look different (a blank and a █ of one
colour are the same cell), a cursor move only between runs of such cells, the shortest SGR per
change of colour, a run of blanks erased where that is shorter. A turn is two pictures. The line
at 9600 baud (960 bytes a second): each picture must be on the screen whole before the next
one begins. Usage: terminal_bytes.py GAME SCORES [SECONDS] (about a minute)."""

import os
import select
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "terminal"))
from pty_terminal import PtyTerminal, SGR, with_semicolons, XtermScreen, XtermStream  # noqa: E402

GAME, SCORES = os.path.abspath(sys.argv[1]), sys.argv[2]
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 40
BAUD_BYTES_PER_SECOND = 960


def look(cell):
    """A cell as a person sees it."""
    if cell.data in (" ", "\u00a0", ""):
        return (" ", None, cell.bg)
    if cell.data == "█":
        return (" ", None, cell.fg)
    return (cell.data, (cell.fg, cell.bold), cell.bg)


def lower_bound(before, after, columns, rows):
    total = 0
    pen = (None, None)  # foreground, background
    cursor = None
    for y in range(rows):
        x = 0
        while x < columns:
            if before[y][x] == after[y][x]:
                x += 1
                continue
            if cursor != (x, y):
                total += 3  # the shortest move: CSI, a count of one, its letter
            glyph, fg, bg = after[y][x]
            changes = (fg is not None and fg != pen[0]) + (bg != pen[1])
            if changes:
                total += 3 + 7 * changes + (changes - 1)  # CSI, "38;5;N" at least, ";", "m"
                pen = (fg if fg is not None else pen[0], bg)
            if glyph == " ":
                run = x
                while run < columns and after[y][run] == after[y][x]:
                    run += 1
                changed = max(i for i in range(x, run) if before[y][i] != after[y][i]) + 1 - x
                total += min(changed, 4)  # blanks, or an erase
                x += changed
            else:
                total += len(glyph.encode())
                x += 1
            cursor = (x, y)
    return total


def pictures():
    with tempfile.TemporaryDirectory() as directory:
        shutil.copy(SCORES, os.path.join(directory, "enkka.dat"))
        silent = dict(os.environ, PULSE_SERVER="unix:/nowhere")
        with PtyTerminal([GAME], cwd=directory, env=silent) as t:
            t.wait_for_text("P A L L E R O K A M U", timeout=30)
            t.send("x")
            t.wait_for_text("R E S T A R T T E D", timeout=25)
            t.send("\r")
            t.send("k")
            t.wait_for(lambda s: "00" in s.text(), timeout=15, what="the first turn")
            t.pump(0.1)
            reads, end = [], time.monotonic() + SECONDS
            while time.monotonic() < end:
                if select.select([t.master], [], [], 0.1)[0]:
                    reads.append((time.monotonic(), os.read(t.master, 65536)))
            base = bytes(t.output)
    bursts = []
    for stamp, data in reads:
        if bursts and stamp - bursts[-1][1] < 0.03:
            bursts[-1][1] = stamp
            bursts[-1][2] += data
        else:
            bursts.append([stamp, stamp, data])
    return base, bursts


def main():
    base, bursts = pictures()
    screen = XtermScreen(80, 25)
    stream = XtermStream(screen)
    stream.feed(SGR.sub(with_semicolons, base))
    snapshot = lambda: [[look(screen.buffer[y][x]) for x in range(80)] for y in range(25)]
    before = snapshot()
    sent, least, late = [], [], 0
    for i, (start, _, data) in enumerate(bursts):
        stream.feed(SGR.sub(with_semicolons, data))
        after = snapshot()
        sent.append(len(data))
        least.append(lower_bound(before, after, 80, 25))
        before = after
        if i + 1 < len(bursts) and len(data) / BAUD_BYTES_PER_SECOND > bursts[i + 1][0] - start:
            late += 1
    turns = len(bursts) / 2
    print(f"{'pictures':32} {len(bursts)}")
    print(f"{'bytes_per_turn':32} {round(sum(sent) / turns)}")
    print(f"{'lower_bound_per_turn':32} {round(sum(least) / turns)}")
    print(f"{'ratio_to_lower_bound':32} {sum(sent) / max(sum(least), 1):.2f}")
    print(f"{'largest_picture_bytes':32} {max(sent)}")
    print(f"{'pictures_late_at_9600_baud':32} {late}")


main()
