#!/usr/bin/python3
"""The memory a replay of the largest record takes: the catalog's thirty-menu game with a flood of
keys at the name entry, made as large as a record file may be (16 MiB), replayed by the terminal
edition through a pty, its peak resident set read from /usr/bin/time -v. Two floods: every key at
one moment (a paste, one run of keys), and every key a millisecond after the one before (key
repeat, a run and a line for each key, the costliest record per byte). The keys fill the name's
line, Esc clears it and the name is typed as before, so each replay ends as the game did.
Usage: record_memory.py BUILD_DIR [GAME] (GAME: another build's pallerokamu to compare; about a
minute)."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "terminal"))
from pty_terminal import PtyTerminal  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
GAME = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.join(BUILD, "pallerokamu")
os.environ.setdefault("PALLEROKAMU_PC_TABLES", os.path.join(BUILD, "pc_tables.json"))
RECORD = os.path.join(HERE, "..", "tests", "records", "thirty_menus.record")
SCORES = os.path.join(HERE, "..", "data", "enkka.dat")
LARGEST = 16 << 20  # console/game_record.hpp largest_record_bytes
NAME_STARTS = "\n1500 %8E\n"  # the first key of the name


def flooded(text, flood_of):
    """The record with as many keys as fit typed after the name's first key, then Esc and that key
    again."""
    head, tail = text.split(NAME_STARTS)
    tail = "1 %1B%8E\n" + tail
    flood = flood_of(LARGEST - len(head) - len(NAME_STARTS) - len(tail))
    return head + NAME_STARTS + flood + tail, flood.count("x")


def one_moment(room):
    return "0 " + "x" * (room - 3) + "\n"


def own_moments(room):
    return "1 x\n" * (room // 4)


def replay(path, folder):
    """(exit status, seconds, peak resident MB) of a replay at the highest speed."""
    env = dict(os.environ, PULSE_SERVER="unix:/nowhere", XDG_DATA_HOME=os.path.join(folder, "data"),
               PALLEROKAMU_LIST=os.path.join(folder, "enkka.dat"))
    start = time.monotonic()
    with PtyTerminal(["/usr/bin/time", "-v", GAME, "--mute", "--replay", path, "--speed", "100"], cwd=folder,
                     env=env) as t:
        status = t.finish(timeout=600)
        report = t.stderr()
    seconds = time.monotonic() - start
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", report)
    if not peak:
        raise SystemExit("no figure from /usr/bin/time:\n" + report)
    return status, seconds, int(peak.group(1)) / 1024


def main():
    with open(RECORD) as f:
        text = f.read()
    folder = tempfile.mkdtemp()
    try:
        shutil.copy(SCORES, os.path.join(folder, "enkka.dat"))
        print(f"{GAME}")
        for what, flood_of in (("keys at one moment", one_moment), ("a key a millisecond", own_moments)):
            path = os.path.join(folder, "flood.record")
            record, keys = flooded(text, flood_of)
            with open(path, "w") as f:
                f.write(record)
            status, seconds, mb = replay(path, folder)
            print(f"{what:20} {os.path.getsize(path):>9} bytes, {keys:>9} keys: status {status}, "
                  f"{seconds:5.1f} s, peak resident {mb:6.1f} MB")
    finally:
        shutil.rmtree(folder)


main()
