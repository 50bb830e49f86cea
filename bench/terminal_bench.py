#!/usr/bin/python3
"""Terminal-level figures of the console, through a pseudo-terminal: pause overshoot, CPU while
idle, bytes sent for a full-screen change, a one-cell change and a stage-style frame, time from
exec to the first drawn frame, peak memory, and the splash's timing (drift over its 12300 ms and
its worst single pause, median and worst of 10 splashes) beside the same schedule slept the naive
way. Usage: terminal_bench.py BUILD_DIR (about 6 minutes)."""

import os
import select
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "terminal"))
from pc_tables import pc_tables  # noqa: E402
from pty_terminal import PtyTerminal  # noqa: E402

PROBE = os.path.join(sys.argv[1], "bench", "terminal_bench_probe")
# The tables that the terminal emulator reads, as this build wrote them.
os.environ.setdefault("PALLEROKAMU_PC_TABLES", os.path.join(sys.argv[1], "pc_tables.json"))
NAIVE = os.path.join(sys.argv[1], "bench", "naive_pauses")
# The splash's 25 pauses, in order: 12300 ms in all.
SPLASH_PAUSES_MS = pc_tables(os.path.join(sys.argv[1], "pc_tables.json"))["splash_pauses_ms"]
SPLASH_RUNS = 10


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


def bursts(argv):
    """The moments (s) at which each burst of the program's output arrived: a reader on a
    real-time thread time-stamps every read; a burst is output after 50 ms of quiet."""
    stamps = []
    with PtyTerminal(argv, env=dict(os.environ, PULSE_SERVER="unix:/nowhere")) as t:
        def read():
            try:
                os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(10))  # this thread only
            except OSError:
                pass  # not allowed: an ordinary thread reads nearly as well on an idle machine
            while True:
                if not select.select([t.master], [], [], 0.2)[0]:
                    if t.process.poll() is not None:
                        return
                    continue
                try:
                    data = os.read(t.master, 65536)
                except OSError:
                    return
                stamps.append(time.monotonic())
        reader = threading.Thread(target=read)
        reader.start()
        reader.join(120)
    starts = [stamps[0]] + [b for a, b in zip(stamps, stamps[1:]) if b - a > 0.05]
    return starts


def splash_timing(prefix, argv):
    drifts, worst = [], []
    for _ in range(SPLASH_RUNS):
        with tempfile.TemporaryDirectory() as directory:
            starts = bursts([arg.replace("RESULTS", os.path.join(directory, "r")) for arg in argv])
        starts = starts[1:-1]  # the start-up and a picture before the splash; the way out after it
        if len(starts) != len(SPLASH_PAUSES_MS) + 1:
            raise SystemExit(f"{prefix}: {len(starts)} pictures, not {len(SPLASH_PAUSES_MS) + 1}")
        lengths = [(b - a) * 1000 for a, b in zip(starts, starts[1:])]
        drifts.append((starts[-1] - starts[0]) * 1000 - sum(SPLASH_PAUSES_MS))
        worst.append(max(abs(got - want) for got, want in zip(lengths, SPLASH_PAUSES_MS)))
    # The median of the runs: a busy machine now and then holds any process up for milliseconds.
    figures[f"{prefix}_drift_12300ms_median_ms"] = round(statistics.median(drifts), 2)
    figures[f"{prefix}_drift_12300ms_worst_ms"] = round(max(drifts, key=abs), 2)
    figures[f"{prefix}_worst_pause_error_median_ms"] = round(statistics.median(worst), 2)
    figures[f"{prefix}_worst_pause_error_max_ms"] = round(max(worst), 2)


figures = {}
figures.update(run("pauses", lambda t: t.wait_for_text("pauses")))
figures.update(run("idle", lambda t: (t.wait_for_text("key", timeout=30), time.sleep(10), t.send("k"))))
figures.update(run("frames", frames))
first_frame()
splash_timing("splash_game", [PROBE, "splash", "RESULTS"])
splash_timing("splash_naive_sleeps", [NAIVE] + [str(ms) for ms in SPLASH_PAUSES_MS])
for name, value in figures.items():
    print(f"{name:32} {value}")
