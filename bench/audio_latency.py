#!/usr/bin/python3
"""The speaker's latency: the time from a tone change asked for to its first sample at a null
sink's recorder, and how long each note lasted, on a PulseAudio server of our own. The program
plays 30 notes of 150 ms and notes the moment it asks for each; a reader time-stamps every block
of the recording as it arrives, so a sample was recorded no later than its block arrived, and the
earliest block fixes the recording on the same monotonic clock. Usage: audio_latency.py
BUILD_DIR [RUNS] (about 15 s a run)."""

import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "terminal"))
from audio_recording import RATE, PulseServer, sounds  # noqa: E402
from pty_terminal import PtyTerminal  # noqa: E402

PROBE = os.path.join(sys.argv[1], "bench", "terminal_bench_probe")
# The tables that the terminal emulator reads, as this build wrote them.
os.environ.setdefault("PALLEROKAMU_PC_TABLES", os.path.join(sys.argv[1], "pc_tables.json"))
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
NOTE_MS = 150


def one_run():
    """[(latency ms, note ms)] of the 30 notes of one run."""
    server = PulseServer()
    try:
        recorder = subprocess.Popen(
            ["parec", "--device=recorder.monitor", f"--rate={RATE}", "--channels=1", "--format=s16le",
             "--latency-msec=5"], env=server.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        data = bytearray()
        # The monotonic time of sample 0, by the earliest block: its last sample was recorded no
        # later than the block arrived.
        start = [float("inf")]

        def read():
            while chunk := os.read(recorder.stdout.fileno(), 65536):
                arrived = time.monotonic()
                data.extend(chunk)
                start[0] = min(start[0], arrived - len(data) // 2 / RATE)

        reader = threading.Thread(target=read)
        reader.start()
        try:
            while len(data) < RATE // 2:  # a new server's monitor delivers nothing for a while
                time.sleep(0.05)
            with tempfile.TemporaryDirectory() as directory:
                results = os.path.join(directory, "results")
                with PtyTerminal([PROBE, "tones", results], env=server.env) as t:
                    if t.finish(timeout=60) != 0:
                        raise SystemExit("the probe failed:\n" + t.text())
                with open(results) as f:
                    figures = dict(line.split() for line in f)
            asked = [int(figures[f"asked_{n}"]) / 1e9 for n in range(30)]
            time.sleep(0.3)
        finally:
            recorder.terminate()
            reader.join(10)
            recorder.wait(10)
        samples = memoryview(bytes(data)).cast("h")
        runs = sounds(samples)
        if len(runs) != len(asked):
            raise SystemExit(f"{len(runs)} runs of sound recorded, not {len(asked)}")
        return [((start[0] + first / RATE - at) * 1000, (end - first) * 1000 / RATE)
                for (first, end), at in zip(runs, asked)]
    finally:
        server.close()


notes = [note for _ in range(RUNS) for note in one_run()]
latencies = [latency for latency, _ in notes]
errors = [abs(ms - NOTE_MS) for _, ms in notes]
print(f"{'notes':32} {len(notes)}")
print(f"{'latency_median_ms':32} {statistics.median(latencies):.1f}")
print(f"{'latency_worst_ms':32} {max(latencies):.1f}")
print(f"{'latency_best_ms':32} {min(latencies):.1f}")
print(f"{'note_length_worst_error_ms':32} {max(errors):.2f}")
