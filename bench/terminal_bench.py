#!/usr/bin/python3
"""Terminal-level figures of the console, through a pseudo-terminal: pause overshoot, CPU while
idle, bytes sent for a full-screen change, a one-cell change and a stage-style frame, time from
exec to the first drawn frame, and peak memory. Usage: terminal_bench.py BUILD_DIR (about 30 s)."""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "terminal"))
from pty_terminal import PtyTerminal  # noqa: E402

PROBE = os.path.join(sys.argv[1], "bench", "terminal_bench_probe")


def run(name, drive):
    with tempfile.TemporaryDirectory() as directory:
        out = os.path.join(directory, "results")
        with PtyTerminal([PROBE, name, out], env=dict(os.environ, PULSE_SERVER="unix:/nowhere")) as t:
            drive(t)
            t.finish(120)
        with open(out) as f:
            return dict(line.split() for line in f)


def bytes_for(t, key):
    t.pump(0.3)
    before = len(t.output)
    t.send(key)
    t.pump(0.5)
    return len(t.output) - before


def frames(t):
    t.wait_for_text("frames")
    t.pump(0.3)
    figures["bytes_full_screen_change"] = bytes_for(t, "k")  # 2000 cells changed
    figures["bytes_one_cell_change"] = bytes_for(t, "k")
    figures["bytes_stage_frame_300_cells"] = bytes_for(t, "k")
    t.send("k")


def first_frame():
    start = time.monotonic()
    with tempfile.TemporaryDirectory() as directory:
        with PtyTerminal([PROBE, "first-frame", os.path.join(directory, "r")]) as t:
            t.wait_for_text("first", timeout=30)
            figures["exec_to_first_frame_ms"] = round((time.monotonic() - start) * 1000, 1)
            t.send("k")
            t.finish(30)


figures = {}
figures.update(run("pauses", lambda t: t.wait_for_text("pauses")))
figures.update(run("idle", lambda t: (t.wait_for_text("key", timeout=30), time.sleep(10), t.send("k"))))
figures.update(run("frames", frames))
first_frame()
for name, value in figures.items():
    print(f"{name:32} {value}")
