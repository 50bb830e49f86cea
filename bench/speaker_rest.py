#!/usr/bin/python3
"""What a silent game costs the sound server over a muted one. A PulseAudio server of our own
with a null sink that suspends when idle (module-suspend-on-idle, which a desktop's configuration
loads: the sink stays awake 5 s after its last stream), and the program beeping once, then 15 s
of silent turns and 15 s of an end screen's wait for a key; then the same with the program muted
(no server for it, as with --mute: the sound library is never loaded). The CPU of the program
and of the server, to the nanosecond, over 12 s of the turns from a second after the beep, over
their last 6 s (after the sink's suspend) and over the end screen; the server's as the sounding
run's less the muted run's. Usage: speaker_rest.py BUILD_DIR [RUNS] (about 70 s a run)."""

import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "terminal"))
from audio_recording import PulseServer  # noqa: E402
from pty_terminal import PtyTerminal, running_threads_cpu_seconds  # noqa: E402

PROBE = os.path.join(sys.argv[1], "bench", "terminal_bench_probe")
os.environ.setdefault("PALLEROKAMU_PC_TABLES", os.path.join(sys.argv[1], "pc_tables.json"))
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 2
SPAN = 15.0
SUSPENDED = 6.0  # into the turns, a second after the beep: the sink has suspended by then
TURNS = 12.0


def usage(pids):
    """The processor seconds of each of `pids` and the monotonic time."""
    return [running_threads_cpu_seconds(pid) for pid in pids], time.monotonic()


def percents(before, after):
    """The CPU (% of a core) of each process between two usage() snapshots."""
    return [(b - a) / (after[1] - before[1]) * 100 for a, b in zip(before[0], after[0])]


def one_game(muted):
    """{figure: % of a core} of one game, with its sound or muted."""
    # The muted game never connects: the server must not end for want of clients meanwhile.
    server = PulseServer(modules=["module-suspend-on-idle"], exit_idle_seconds=120)
    try:
        time.sleep(2)  # the server settles after its start
        env = dict(server.env, PULSE_SERVER="unix:/nowhere") if muted else server.env
        with tempfile.TemporaryDirectory() as directory:
            with PtyTerminal([PROBE, "rest", os.path.join(directory, "r")], env=env) as t:
                pids = [t.process.pid, server.process.pid]
                t.wait_for_text("rest", timeout=30)
                t.pump(1.0)  # the beep and the silence after it
                turns = usage(pids)
                t.pump(SUSPENDED)
                suspended = usage(pids)
                t.pump(TURNS - SUSPENDED)
                (game_turns, server_turns), (_, server_suspended) = (percents(turns, usage(pids)),
                                                                     percents(suspended, usage(pids)))
                t.wait_for_text("key", timeout=30)
                end = usage(pids)
                t.pump(SPAN)
                game_end, server_end = percents(end, usage(pids))
                t.send("k")
                t.finish(30)
        return {"game_silent_turns": game_turns, "game_end_screen": game_end, "server_silent_turns": server_turns,
                "server_turns_after_suspend": server_suspended, "server_end_screen": server_end}
    finally:
        server.close()


def one_run():
    sounding, muted = one_game(False), one_game(True)
    figures = {name + "_pct": sounding[name] for name in ("game_silent_turns", "game_end_screen")}
    for name in ("server_silent_turns", "server_turns_after_suspend", "server_end_screen"):
        figures[name + "_over_mute_pct"] = sounding[name] - muted[name]
    figures["server_silent_turns_muted_pct"] = muted["server_silent_turns"]
    return figures


runs = [one_run() for _ in range(RUNS)]
for name in runs[0]:
    values = [run[name] for run in runs]
    print(f"{name:40} median {statistics.median(values):6.3f}  worst {max(values):6.3f}")
