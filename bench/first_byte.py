#!/usr/bin/python3
"""Start-up side by side: the time from exec to the first byte on the terminal, the libraries
mapped and the memory resident soon after, for the plainest ncurses program and for the game with no
sound server, with --mute beside a server, and with a server (PulseAudio of our own, null sink).
Usage: first_byte.py BUILD_DIR [RUNS] (about a second a run)."""

import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "terminal"))
from audio_recording import PulseServer  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 30
GAME = os.path.join(BUILD, "pallerokamu")
PLAIN = os.path.join(BUILD, "bench", "plain_ncurses")
SCORES = os.path.join(os.path.dirname(__file__), "..", "data", "enkka.dat")


def first_byte(argv, env, cwd):
    """(ms from exec to the first byte, and 0.3 s later the libraries mapped, their MB and the
    resident KiB) of one start."""
    master, slave = os.openpty()
    start = time.monotonic()
    process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env, cwd=cwd,
                               start_new_session=True)
    os.close(slave)
    try:
        if not select.select([master], [], [], 10)[0]:
            raise SystemExit(f"{argv[0]}: no output in 10 s")
        ms = (time.monotonic() - start) * 1000
        os.read(master, 65536)
        time.sleep(0.3)  # the game under way, its speaker connected where there is a server
        with open(f"/proc/{process.pid}/maps") as maps:
            libraries = {line.split()[-1] for line in maps if ".so" in line.split()[-1]}
        with open(f"/proc/{process.pid}/status") as status:
            rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
        size = sum(os.path.getsize(path) for path in libraries) / 1e6
        return ms, len(libraries), size, rss
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            while select.select([master], [], [], 2)[0] and os.read(master, 65536):
                pass
        except OSError:
            pass
        process.wait(10)
        os.close(master)


server = PulseServer()
folder = tempfile.mkdtemp(prefix="pallerokamu-first-byte-")
try:
    shutil.copy(SCORES, os.path.join(folder, "enkka.dat"))
    base = dict(os.environ, TERM="xterm-256color", LINES="25", COLUMNS="80")
    base.pop("PULSE_SERVER", None)
    silent = dict(base, XDG_RUNTIME_DIR=folder)
    cases = {"plain_ncurses": ([PLAIN], silent), "game_no_server": ([GAME], silent),
             "game_mute_beside_a_server": ([GAME, "--mute"], server.env),
             "game_with_a_server": ([GAME], server.env)}
    results = {name: [] for name in cases}
    for _ in range(RUNS):
        for name, (argv, env) in cases.items():  # side by side, run after run
            results[name].append(first_byte(argv, env, folder))
    for name, runs in results.items():
        ms = sorted(run[0] for run in runs)
        _, libraries, size, rss = runs[-1]
        print(f"{name:28} first byte median {statistics.median(ms):5.1f} ms, p90 {ms[len(ms) * 9 // 10]:5.1f} ms;"
              f" {libraries} libraries ({size:.1f} MB), {rss / 1024:.1f} MiB resident")
finally:
    shutil.rmtree(folder, ignore_errors=True)
    server.close()
