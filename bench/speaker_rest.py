#!/usr/bin/python3
"""What a silent game costs with a sound server running: the CPU of the program and of a
PulseAudio server of our own (a null sink) over 12 of the 15 s of silent turns after a beep and over 15 s of
an end screen's wait for a key, beside the server's own idle over as long before the program
starts. Usage: speaker_rest.py BUILD_DIR [RUNS] (about 50 s a run)."""

import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "terminal"))
from audio_recording import PulseServer  # noqa: E402
from pty_terminal import PtyTerminal, cpu_seconds  # noqa: E402

PROBE = os.path.join(sys.argv[1], "bench", "terminal_bench_probe")
os.environ.setdefault("PALLEROKAMU_PC_TABLES", os.path.join(sys.argv[1], "pc_tables.json"))
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 2
SPAN = 15.0
TURNS = 12.0  # of the 15 s of silent turns, from a second after the beep


def usage(pids):
    """The processor seconds of each of `pids` and the monotonic time."""
    return [cpu_seconds(pid) for pid in pids], time.monotonic()


def percents(before, after):
    """The CPU (% of a core) of each process between two usage() snapshots."""
    return [(b - a) / (after[1] - before[1]) * 100 for a, b in zip(before[0], after[0])]


def one_run():
    server = PulseServer()
    try:
        time.sleep(2)  # the server settles after its start
        start = usage([server.process.pid])
        time.sleep(SPAN)
        server_idle, = percents(start, usage([server.process.pid]))
        with tempfile.TemporaryDirectory() as directory:
            with PtyTerminal([PROBE, "rest", os.path.join(directory, "r")], env=server.env) as t:
                pids = [t.process.pid, server.process.pid]
                t.wait_for_text("rest", timeout=30)
                t.pump(1.0)  # the beep and the silence after it
                start = usage(pids)
                t.pump(TURNS)
                game_turns, server_turns = percents(start, usage(pids))
                t.wait_for_text("key", timeout=30)
                start = usage(pids)
                t.pump(SPAN)
                game_end, server_end = percents(start, usage(pids))
                t.send("k")
                t.finish(30)
        return {"game_silent_turns_pct": game_turns, "game_end_screen_pct": game_end,
                "server_silent_turns_above_idle_pct": server_turns - server_idle,
                "server_end_screen_above_idle_pct": server_end - server_idle, "server_idle_pct": server_idle}
    finally:
        server.close()


runs = [one_run() for _ in range(RUNS)]
for name in runs[0]:
    values = [run[name] for run in runs]
    print(f"{name:40} median {statistics.median(values):6.2f}  worst {max(values):6.2f}")
