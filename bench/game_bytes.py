#!/usr/bin/python3
"""Bytes the game sends over whole recorded games, against the least that would draw the same
pictures (least_bytes.py). terminal_bench_probe replays each record as fast as it can on a clock
of its own, its pictures painted as the terminal's drawing paints them for the TERM it runs
under (through a pty of 80 columns and ROWS rows), the blink edges of every wait included, and
writes the bytes of each picture; pyte builds each picture from them. For each record: the
pictures, the bytes sent, the bound and their ratio, apart for the pictures that the bound draws
from a clear (a menu after a turn, a turn after a menu) and for the rest; then all the records
together. Usage: game_bytes.py BUILD_DIR [--term TERM] [--rows ROWS] [RECORD...] (every record
of tests/records unless told; a few seconds a record)."""

import argparse
import glob
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "terminal"))
from pty_terminal import PtyTerminal, SGR, with_semicolons, XtermScreen, XtermStream  # noqa: E402
from least_bytes import LowerBound, capabilities, colour_form, palette_of, snapshot, terminal_state  # noqa: E402

arguments = argparse.ArgumentParser(description=__doc__.split("\n")[0])
arguments.add_argument("build")
arguments.add_argument("--term", default="xterm-256color")
arguments.add_argument("--rows", type=int, default=25)
arguments.add_argument("records", nargs="*")
ARGS = arguments.parse_intermixed_args()
BUILD = os.path.abspath(ARGS.build)
PROBE = os.path.join(BUILD, "bench", "terminal_bench_probe")
TABLES = os.path.join(BUILD, "pc_tables.json")
os.environ.setdefault("PALLEROKAMU_PC_TABLES", TABLES)
RECORDS = ARGS.records or sorted(glob.glob(os.path.join(HERE, "..", "tests", "records", "*.record")))
SCORES = os.path.join(HERE, "..", "data", "enkka.dat")
PALETTE, CAPABILITIES = palette_of(TABLES), capabilities(ARGS.term)


def pictures_of(record):
    """The bytes of each picture of `record`, in order."""
    with tempfile.TemporaryDirectory() as directory:
        shutil.copy(SCORES, os.path.join(directory, "enkka.dat"))
        results = os.path.join(directory, "pictures")
        with PtyTerminal([PROBE, "game", os.path.abspath(record), results], rows=ARGS.rows, term=ARGS.term,
                         cwd=directory, env=dict(os.environ, PULSE_SERVER="unix:/nowhere")) as t:
            status = t.finish(120)
            if status != 0:
                raise SystemExit(f"{record}: the probe ended with {status}: {t.stderr()}")
        with open(results, "rb") as f:
            data = f.read()
    pictures = []
    while data:
        head, data = data.split(b"\n", 1)
        size = int(head.split(b" ")[1])
        pictures.append(data[:size])
        data = data[size:]
    return pictures


def measure(pictures):
    """(bytes, bound, the bound is a clear) of each picture."""
    bound = LowerBound(PALETTE, CAPABILITIES, colour_form(b"".join(pictures)))
    screen = XtermScreen(80, ARGS.rows)
    stream = XtermStream(screen)
    before = snapshot(screen)
    shown = []
    for data in pictures:
        pen, cursor = terminal_state(screen)
        stream.feed(SGR.sub(with_semicolons, data))
        after = snapshot(screen)
        shown.append((len(data), *bound.picture(before, after, pen, cursor, terminal_state(screen)[1])))
        before = after
    return shown


def line(name, shown):
    sent = sum(s for s, _, _ in shown)
    least = sum(b for _, b, _ in shown)
    return f"{name:28} {len(shown):5} {sent:8} {least:8} {sent / max(least, 1):6.2f}"


def main():
    print(f"whole recorded games, TERM={ARGS.term}, 80x{ARGS.rows}")
    print(f"{'record':28} {'pics':>5} {'bytes':>8} {'bound':>8} {'ratio':>6}")
    everything = []
    for record in RECORDS:
        shown = measure(pictures_of(record))
        everything += shown
        name = os.path.basename(record).removesuffix(".record")
        print(line(name, shown))
        print(line("  from a clear", [s for s in shown if s[2]]))
        print(line("  the rest", [s for s in shown if not s[2]]))
    print(line("all records", everything))


main()
