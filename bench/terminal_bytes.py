#!/usr/bin/python3
"""Bytes the game sends on a terminal, against the least that would draw the same pictures.
Runs the game (silent, 80x25 xterm-256color) to its turns and time-stamps every read; output
after 30 ms of quiet is one picture. pyte builds each picture; the lower bound of a picture is
what an ideal sender would need (least_bytes.py). A turn is two pictures. The line
at 9600 baud (960 bytes a second): each picture must be on the screen whole before the next
one begins.

Then the turns of the larger stages (4, 5, 6 and 8, two of each, as the turn loop plays them
without a menu: terminal_bench_probe's "turns") the same way, picture by picture; and once more
through a metered reader that takes the terminal's output at 960 bytes a second, as a 9600-baud
line delivers it, and checks that every picture has arrived whole before the next one begins
(the end of its pause). Usage: terminal_bytes.py GAME SCORES PROBE [SECONDS] [TERM] (about two minutes; TERM is
xterm-256color unless told)."""

import fcntl
import os
import select
import struct
import termios
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "terminal"))
from pty_terminal import PtyTerminal, SGR, with_semicolons, XtermScreen, XtermStream  # noqa: E402
from least_bytes import LowerBound, capabilities, colour_form, palette_of, snapshot, terminal_state  # noqa: E402

GAME, SCORES, PROBE = os.path.abspath(sys.argv[1]), sys.argv[2], os.path.abspath(sys.argv[3])
# The tables that the terminal emulator reads, as the probe's build wrote them.
os.environ.setdefault("PALLEROKAMU_PC_TABLES", os.path.join(os.path.dirname(os.path.dirname(PROBE)), "pc_tables.json"))
SECONDS = float(sys.argv[4]) if len(sys.argv) > 4 else 40
TERM = sys.argv[5] if len(sys.argv) > 5 else "xterm-256color"
PALETTE, CAPABILITIES = palette_of(os.path.join(os.path.dirname(GAME), "pc_tables.json")), capabilities(TERM)
BAUD_BYTES_PER_SECOND = 960
QUIET = 0.03  # between two pictures
# The stage of each weight the probe plays, and the order it plays them in.
STAGE_OF_WEIGHT = {"175": 4, "250": 5, "350": 6, "525": 8}


def read_stamped(t, until):
    """Every read of the program's output until `until()` holds, with its time."""
    reads = []
    while not until():
        if select.select([t.master], [], [], 0.1)[0]:
            try:
                reads.append((time.monotonic(), os.read(t.master, 65536)))
            except OSError:
                break
    return reads


def bursts_of(reads):
    """Reads after QUIET seconds without output begin a new picture: [start, end, bytes]."""
    bursts = []
    for stamp, data in reads:
        if bursts and stamp - bursts[-1][1] < QUIET:
            bursts[-1][1] = stamp
            bursts[-1][2] += data
        else:
            bursts.append([stamp, stamp, data])
    return bursts


def game_pictures():
    with tempfile.TemporaryDirectory() as directory:
        shutil.copy(SCORES, os.path.join(directory, "enkka.dat"))
        silent = dict(os.environ, PULSE_SERVER="unix:/nowhere",
                      PALLEROKAMU_LIST=os.path.join(directory, "enkka.dat"))
        with PtyTerminal([GAME], cwd=directory, env=silent, term=TERM) as t:
            t.wait_for_text("P A L L E R O K A M U", timeout=30)
            t.send("x")
            t.wait_for_text("R E S T A R T T E D", timeout=25)
            t.send("\r")
            t.send("k")
            t.wait_for(lambda s: "00" in s.text(), timeout=15, what="the first turn")
            t.pump(0.1)
            end = time.monotonic() + SECONDS
            reads = read_stamped(t, lambda: time.monotonic() >= end)
            return bytes(t.output), bursts_of(reads)


def probe_turns(t):
    t.wait_for_text("turns")
    t.pump(0.1)
    base = bytes(t.output)
    os.write(t.master, b"x")  # not t.send, which reads what has come meanwhile
    return base


def stage_pictures():
    with tempfile.TemporaryDirectory() as directory:
        with PtyTerminal([PROBE, "turns", os.path.join(directory, "results")], env=silent_env(), term=TERM) as t:
            base = probe_turns(t)
            reads = read_stamped(t, lambda: t.process.poll() is not None)
            return base, bursts_of(reads)


def silent_env():
    return dict(os.environ, PULSE_SERVER="unix:/nowhere")


def metered_stage_pictures():
    """The probe's turns through a line of 960 bytes a second: (pictures, late). A picture is
    what the program wrote at once (the bytes waiting on the terminal grew); it is late when
    bytes of it were still on the line when the next one was written."""
    with tempfile.TemporaryDirectory() as directory:
        with PtyTerminal([PROBE, "turns", os.path.join(directory, "results")], env=silent_env(), term=TERM) as t:
            probe_turns(t)
            taken = 0  # bytes read since the key
            written = 0  # bytes the program had written, as last seen
            ends = []  # where each picture ends in the output, and when it began
            late = 0
            allowance, last = 0.0, time.monotonic()
            while True:
                time.sleep(0.005)
                now = time.monotonic()
                # the line carries no more than its rate, and idling saves nothing up
                allowance = min(allowance + (now - last) * BAUD_BYTES_PER_SECOND, 16.0)
                last = now
                waiting = struct.unpack("i", fcntl.ioctl(t.master, termios.FIONREAD, b"\0\0\0\0"))[0]
                if taken + waiting > written:
                    if ends and now - ends[-1][1] < QUIET:
                        ends[-1][0] = taken + waiting
                    else:
                        if ends and taken < ends[-1][0]:
                            late += 1
                        ends.append([taken + waiting, now])
                    written = taken + waiting
                if waiting == 0 and t.process.poll() is not None:
                    break
                if waiting and allowance >= 1:
                    data = os.read(t.master, min(int(allowance), waiting))
                    allowance -= len(data)
                    taken += len(data)
            return len(ends), late


def measure(base, bursts, rows=25):
    """Bytes sent and the lower bound of each picture, and the pictures too late for the line."""
    bound = LowerBound(PALETTE, CAPABILITIES, colour_form(b"".join(data for _, _, data in bursts)))
    screen = XtermScreen(80, rows)
    stream = XtermStream(screen)
    stream.feed(SGR.sub(with_semicolons, base))
    before = snapshot(screen)
    shown = []  # (bytes, lower bound, the weight on row 1)
    late = 0
    for i, (start, _, data) in enumerate(bursts):
        pen, cursor = terminal_state(screen)
        stream.feed(SGR.sub(with_semicolons, data))
        after = snapshot(screen)
        weight = "".join(glyph for glyph, _, _ in after[0]).split("painaa ")[-1].split(" ")[0]
        least, _ = bound.picture(before, after, pen, cursor, terminal_state(screen)[1])
        shown.append((len(data), least, weight))
        before = after
        if i + 1 < len(bursts) and len(data) / BAUD_BYTES_PER_SECOND > bursts[i + 1][0] - start:
            late += 1
    return shown, late


def main():
    shown, late = measure(*game_pictures())
    sent = [s for s, _, _ in shown]
    least = [b for _, b, _ in shown]
    turns = len(shown) / 2
    print(f"the game's first turns, TERM={TERM}")
    print(f"{'pictures':32} {len(shown)}")
    print(f"{'bytes_per_turn':32} {round(sum(sent) / turns)}")
    print(f"{'lower_bound_per_turn':32} {round(sum(least) / turns)}")
    print(f"{'ratio_to_lower_bound':32} {sum(sent) / max(sum(least), 1):.2f}")
    print(f"{'largest_picture_bytes':32} {max(sent)}")
    print(f"{'pictures_late_at_9600_baud':32} {late}")

    shown, late = measure(*stage_pictures())
    print("\nturns of stages 4, 5, 6 and 8, two each: bytes of each picture (lower bound)")
    for weight, stage in STAGE_OF_WEIGHT.items():
        of_stage = [(s, b) for s, b, w in shown if w == weight]
        if not of_stage:
            continue
        sent = sum(s for s, _ in of_stage)
        least = sum(b for _, b in of_stage)
        pictures = " ".join(f"{s}({b})" for s, b in of_stage)
        print(f"stage {stage}: {pictures}; per turn {round(sent / 2)} ({round(least / 2)}), "
              f"ratio {sent / max(least, 1):.2f}")
    print(f"{'largest_picture_bytes':32} {max(s for s, _, _ in shown)}")
    print(f"{'pictures_late_at_9600_baud':32} {late}")
    pictures, late = metered_stage_pictures()
    print(f"{'metered_pictures':32} {pictures}")
    print(f"{'metered_pictures_late':32} {late}")


main()
