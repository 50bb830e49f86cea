"""The stop soak: a short game (the title tune twice, then a creature of 250 kg entered in the
high-score list) recorded from a null sink while it is stopped and continued at random moments,
by SIGSTOP and SIGCONT from outside or by Ctrl-Z and `fg` in a shell with job control. For the
audio test (a few stops) and the soak bench (many)."""

import os
import random
import signal
import tempfile
import time
from dataclasses import dataclass

from audio_recording import RATE, record, sounds, tone_segments
from pc_tables import pc_tables
from pty_terminal import process_state, shell_child

NAME = "Soak"
ENTRY = NAME.encode() + b" Painolla 250\r\n"
SCORES = b"ENKKA\r\nKalle Painolla 301\r\n"
# Only a shell with job control makes Ctrl-Z a real stop: a program started straight on the pty
# leads an orphaned process group, where the kernel drops SIGTSTP. Without line editing the shell
# keeps the terminal's settings as they are while it reads a line.
SHELL = ["sh", "-c", "exec bash --norc --noprofile --noediting -i 2>&1"]
SHELL_ENV = {"PS1": "$ ", "HISTFILE": ""}


def title_tune_notes():
    """[(hz, ms)] of the title tune, from the game's own table."""
    return [(hz, ms) for hz, ms in pc_tables()["title_tune"]]


class Soak:
    """One game under stops: `kind` is "signal" or "ctrl-z"; `stops` of them fall in the tune
    and one more right after the name's Enter, while the entry is written."""

    def __init__(self, probe, kind, stops, seed):
        self.probe, self.kind, self.count = probe, kind, stops
        self.randomness = random.Random(f"{seed}-{kind}")
        self.stops = []  # seconds, of the stops in the tune

    def run(self):
        """The recording, and the high-score file as the game left it."""
        with tempfile.TemporaryDirectory() as directory:
            scores = os.path.join(directory, "enkka.dat")
            with open(scores, "wb") as f:
                f.write(SCORES)
            if self.kind == "signal":
                samples, _ = record([self.probe, "tune-and-entry"], self.play, cwd=directory)
            else:
                samples, _ = record(SHELL, self.play_in_shell, cwd=directory, env=SHELL_ENV)
            with open(scores, "rb") as f:
                return samples, f.read()

    def play_in_shell(self, t):
        t.wait_for_text("$ ", timeout=30)
        t.send(f"{self.probe} tune-and-entry\r")
        self.play(t, shell_child(t.process.pid))
        t.wait_for(lambda t: process_state(self.pid) in (None, "Z"), 30, "the program's end")
        t.send("exit $?\r")

    def play(self, t, pid=None):
        self.t, self.pid = t, pid or t.process.pid
        t.wait_for_text("tune", timeout=30)
        t.pump(1.0)  # the second of silence before the tune
        # At most 0.9 s of running between stops: every stop falls inside the two playings.
        for _ in range(self.count):
            t.pump(self.randomness.uniform(0.1, 0.9))
            self.stops.append(self.stop(self.randomness.uniform(0.2, 0.6)))
        t.wait_for_text("Annahan nimes", timeout=30)
        t.send(NAME + "\r")
        time.sleep(self.randomness.uniform(0.0, 0.03))
        self.stop(0.2)
        t.wait_for_text(NAME + " Painolla 250", timeout=30)
        t.send("\r")

    def stop(self, seconds):
        """Stops the program for about `seconds`; how long it was stopped as far as we know."""
        if self.kind == "signal":
            self.t.kill(signal.SIGSTOP)
            began = time.monotonic()
            self.t.pump(seconds)
            self.t.kill(signal.SIGCONT)
            return time.monotonic() - began
        # The game gives the terminal back before it stops itself: the stop is timed from then.
        self.t.send("\x1a")
        self.wait_until_stopped(True)
        began = time.monotonic()
        self.t.pump(seconds)
        self.t.send("fg\r")
        self.wait_until_stopped(False)
        return time.monotonic() - began

    def wait_until_stopped(self, stopped):
        """Looks every millisecond, so the stop is timed as closely as the silence it leaves."""
        end = time.monotonic() + 30
        while (process_state(self.pid) == "T") != stopped:
            if time.monotonic() > end:
                raise AssertionError(f"the program {'did not stop' if stopped else 'stayed stopped'}")
            self.t.pump(0.001)


# What a sound server drops of a stream, at most, where it plays again after running dry in a
# stop (a few milliseconds, whatever the client: the samples written are whole): a note beside a
# stop may come out that much shorter for each stop it touches, and never longer.
DROPPED_MS_A_STOP = 3.0


@dataclass
class Note:
    hz: float
    ms: float
    begins_at_stop: bool  # its retune lay near a stop: its line with the note before is not known
    stops: int = 0  # the stops that split it or that it begins at


# A sound server on a loaded machine may run dry for a moment more as a stream stops or plays
# again (a silence of a few ms, a few tens of ms from the stop's own), or once in the middle of a
# tune, and plays on from the sample it stopped at: the player hears a click, not a pause, and a
# note that it splits is whole. Such a silence beside a stop's counts with it.
CLICK_MS = 5
CLICK_NEAR_MS = 50


def joined_silences(spans):
    """The silences (ms) of the silent [(first, end)] spans, in order, a click beside a longer
    silence joined to it."""
    joined = []  # [first, end, ms of silence]
    for first, end in spans:
        ms = (end - first) * 1000 / RATE
        if joined:
            _, before_end, before_ms = joined[-1]
            near = (first - before_end) * 1000 / RATE <= CLICK_NEAR_MS
            if near and min(ms, before_ms) <= CLICK_MS < max(ms, before_ms):
                joined[-1][1:] = [end, before_ms + ms]
                continue
        joined.append([first, end, ms])
    return [ms for _, _, ms in joined]


def heard(samples):
    """The silences (ms) between the runs of sound, and the notes heard, with the pieces of a note
    that a stop split added up. Each run of sound is measured on its own: the server drops a few
    samples as it plays again after running dry, so the wave's phase does not go on across a stop,
    and a piece of a note too short to measure (a cycle or two) is counted with its neighbour.
    Where a new note begins a run, the retune lay near the stop, and the line between that note and
    the one before it is not known to the millisecond."""
    runs = sounds(samples)
    silences = joined_silences([(end, first) for (_, end), (first, _) in zip(runs, runs[1:])])
    notes = []
    for first, end in runs:
        for n, (hz, _, ms) in enumerate(tone_segments(samples[first:end])):
            if n == 0 and notes and abs(notes[-1].hz - hz) < hz * 0.01:
                notes[-1].ms += ms
                notes[-1].stops += 1
            else:
                at_stop = n == 0 and bool(notes)
                notes.append(Note(hz, ms, at_stop, int(at_stop)))
    return silences, notes


def note_errors(notes, table):
    """[(note numbers, ms too long, stops)] of the notes heard against the table: a note that begins
    at a stop is judged together with the one before it, as their sum is known where their line is
    not."""
    groups = []
    for n, note in enumerate(notes[:len(table)]):
        if note.begins_at_stop and groups:
            groups[-1].append(n)
        else:
            groups.append([n])
    return [(group, sum(notes[n].ms - table[n][1] for n in group), sum(notes[n].stops for n in group))
            for group in groups]


# How far a note's length may stray from the table's before a listener could tell: the tests'
# limit, with room for a machine busy enough to hold the game up for a few milliseconds at a tone
# change (on a quiet one a note comes out within a fraction of a millisecond, which the
# benchmarks bench/audio_latency.py and bench/stop_soak.py measure).
NOTICED_MS = 10


def shortest_allowed(stops, slack_ms=NOTICED_MS):
    """The most (ms, negative) that notes touching `stops` stops may come out short."""
    return -slack_ms - DROPPED_MS_A_STOP * stops


def unmatched_silences(silences, stops):
    """The silences that are not as long as the stop they belong to (in order): the speaker goes
    quiet once the server has played what it holds of it (40 ms at most, where it grew after an
    underrun, and the server's own few), and plays again as the program goes on. A click far
    from every stop is a loaded server's, which the tune without stops allows too."""
    silences = [ms for ms in silences if ms > CLICK_MS]
    if len(silences) != len(stops):
        return list(zip(silences, stops)) + [("missing", s) for s in stops[len(silences):]]
    return [(ms, round(s * 1000)) for ms, s in zip(silences, stops) if not -60 <= ms - s * 1000 <= 30]
