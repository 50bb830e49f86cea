"""The speaker through the real audio path: a PulseAudio server of our own with a null sink,
recorded while the program plays 225 Hz for 300 ms and then 300 Hz for 200 ms, the title tune,
and a short game stopped at random moments; the server killed and started again while the
program beeps, and stopped and continued while it plays; with no audio server at all the
program runs silent with nothing on standard error and no audio library loaded; and a continue
with no stop before it holds no pause."""

import array
import os
import signal
import sys
import tempfile
import time
import unittest

from audio_recording import RATE, PulseServer, Recorder, record, sounds, tone_segments
from pty_terminal import PtyTerminal
from stop_soak import (CLICK_MS, DROPPED_MS_A_STOP, NOTICED_MS, ENTRY, SCORES, Soak, heard, joined_silences, note_errors,
                       shortest_allowed, title_tune_notes, unmatched_silences)

PROBE = os.path.abspath(sys.argv.pop(1))
# Stops in each game of the soak (PALLEROKAMU_SOAK_STOPS=8 asks for more, 0 for none); many more in
# bench/stop_soak.py.
STOPS = int(os.environ.get("PALLEROKAMU_SOAK_STOPS", "3"))
SEED = os.environ.get("PALLEROKAMU_SOAK_SEED", "1")


def synthetic(tones, amplitude=6553):
    """Samples of [(hz, samples)] played as the speaker does, its phase going on across a retune
    and starting afresh after a silence (0 Hz), between half a second of silence on each side."""
    out, phase = [0] * (RATE // 2), 0.0
    for hz, count in tones:
        for _ in range(count):
            out.append(0 if hz == 0 else amplitude if phase < 0.5 else -amplitude)
            phase = 0.0 if hz == 0 else (phase + hz / RATE) % 1.0
    return out + [0] * (RATE // 2)


class Measurement(unittest.TestCase):
    def test_tone_lengths_to_a_sample_wherever_a_retune_falls_in_a_half_cycle(self):
        # The first tone's length in samples puts the retune at every part of its half cycle.
        for first in (14400, 14410, 14427, 14453, 14480, 14500):
            samples = synthetic([(225, first), (300, 9600)])
            (hz1, start, ms1), (hz2, _, ms2) = tone_segments(samples)
            self.assertAlmostEqual(start, 500, delta=0.03)
            self.assertAlmostEqual(hz1, 225, delta=0.05)
            self.assertAlmostEqual(hz2, 300, delta=0.05)
            self.assertAlmostEqual(ms1, first * 1000 / RATE, delta=0.1, msg=first)
            self.assertAlmostEqual(ms2, 200, delta=0.1, msg=first)

    def test_tones_as_close_as_230_and_225_hz_are_told_apart(self):
        samples = synthetic([(230, 9600), (225, 11040), (300, 5760)])
        segments = tone_segments(samples)
        self.assertEqual([round(hz) for hz, _, _ in segments], [230, 225, 300])
        for (_, _, ms), want in zip(segments, (200, 230, 120)):
            self.assertAlmostEqual(ms, want, delta=0.5)

    # Half a millisecond of silence between two playings of a tune, wherever it falls in a half
    # cycle: both tones keep their lengths, and the silence shows.
    def test_a_silence_between_two_tones_is_measured_apart(self):
        for first in (9600, 9611, 9627):
            samples = synthetic([(343, first), (0, 24), (225, 14400)])
            self.assertEqual(sounds(samples), [(24000, 24000 + first), (24024 + first, 38424 + first)])
            (hz1, _, ms1), (hz2, start2, ms2) = tone_segments(samples)
            self.assertAlmostEqual(hz1, 343, delta=0.1)
            self.assertAlmostEqual(hz2, 225, delta=0.05)
            self.assertAlmostEqual(ms1, first * 1000 / RATE, delta=0.1, msg=first)
            self.assertAlmostEqual(start2, 500.5 + first * 1000 / RATE, delta=0.03)
            self.assertAlmostEqual(ms2, 300, delta=0.1, msg=first)


def stopped(samples, stops):
    """`samples` as a stopped program's stream is recorded: at each (ms into the sound, ms
    stopped, samples dropped) the server runs dry, is silent, and plays the rest with the phase it
    had, less the samples it dropped as it played again."""
    out, at = [], 0
    for ms, silence_ms, dropped in stops:
        cut = RATE // 2 + ms * RATE // 1000
        out += samples[at:cut] + [0] * (silence_ms * RATE // 1000)
        at = cut + dropped
    return array.array("h", out + samples[at:])


class StopMeasurement(unittest.TestCase):
    TUNE = [(125, 300), (100, 200), (335, 300)]

    def test_a_tone_that_lost_samples_is_one_tone(self):
        samples = synthetic([(300, 9700)])
        del samples[RATE // 2 + 4800:RATE // 2 + 4900]
        (hz, _, ms), = tone_segments(samples)
        self.assertAlmostEqual(hz, 300, delta=0.1)
        self.assertAlmostEqual(ms, 200, delta=0.1)

    # Stops anywhere in a tune: inside a note, a few milliseconds before or after a retune (a piece
    # of a note too short to measure on its own), twice in one note; each silence is its stop, the
    # notes come in the table's order, and a note that a stop split is whole but for the samples
    # dropped, judged with its neighbour where the retune lay beside the stop.
    def test_notes_split_by_stops(self):
        wave = synthetic([(hz, ms * RATE // 1000) for hz, ms in self.TUNE])
        cases = [  # stops, the groups judged together
            ([(150, 400, 0)], [[0], [1], [2]]),
            ([(150, 400, 60)], [[0], [1], [2]]),
            ([(295, 250, 40)], [[0, 1], [2]]),
            ([(304, 250, 40)], [[0, 1], [2]]),
            ([(420, 300, 20), (495, 200, 50)], [[0], [1, 2]]),
            ([(298, 300, 20), (360, 300, 10), (497, 200, 30)], [[0, 1, 2]]),
        ]
        for stops, groups in cases:
            with self.subTest(stops=stops):
                silences, notes = heard(stopped(wave, stops))
                self.assertEqual([round(ms) for ms in silences], [ms for _, ms, _ in stops])
                self.assertEqual([round(note.hz) for note in notes], [hz for hz, _ in self.TUNE])
                errors = note_errors(notes, self.TUNE)
                self.assertEqual([group for group, _, _ in errors], groups)
                dropped_ms = sum(dropped for _, _, dropped in stops) * 1000 / RATE
                self.assertAlmostEqual(sum(ms for _, ms, _ in errors), -dropped_ms, delta=0.2)
                self.assertEqual(sum(count for _, _, count in errors), len(stops))
                for group, ms, _ in errors:
                    self.assertLessEqual(ms, 0.2, group)

    # A click of a loaded server beside a stop's silence counts with it; far from one, or as long
    # as a stop, it is a silence of its own.
    def test_a_click_beside_a_stop_counts_with_it(self):
        ms = RATE // 1000
        cases = [  # silent spans (ms), the silences heard
            ([(0, 300), (320, 322)], [302]),
            ([(0, 2), (30, 330)], [302]),
            ([(0, 2), (30, 330), (340, 343)], [305]),
            ([(0, 300), (400, 402)], [300, 2]),
            ([(0, 300), (320, 330)], [300, 10]),
            ([(0, 2), (20, 22)], [2, 2]),
        ]
        for spans, silences in cases:
            with self.subTest(spans=spans):
                joined = joined_silences([(first * ms, end * ms) for first, end in spans])
                self.assertEqual([round(s) for s in joined], silences)


    # Each stop has its silence, as long as the stop; a click between them is none of theirs, and
    # a silence longer than a click where no stop was, or a stop without its silence, is a fault.
    def test_each_stop_has_a_silence_as_long_as_it(self):
        cases = [  # silences (ms), stops (s), what does not match
            ([215, 420], [0.223, 0.429], []),
            ([462, 312, 262, 2], [0.47, 0.323, 0.267], []),
            ([215, 3, 420], [0.223, 0.429], []),
            ([215, 40, 420], [0.223, 0.429], [(215, 0.223), (40, 0.429)]),
            ([215], [0.223, 0.429], [(215, 0.223), ("missing", 0.429)]),
            ([215, 520], [0.223, 0.429], [(520, 429)]),
        ]
        for silences, stops, unmatched in cases:
            with self.subTest(silences=silences, stops=stops):
                self.assertEqual(unmatched_silences(silences, stops), unmatched)


def report(segments, columns="Hz, from ms, ms"):
    print(f"recorded tones ({columns}):",
          ", ".join(f"{hz:.2f} {at:.1f} {ms:.2f}" for hz, at, ms in segments), file=sys.stderr)


# What the speaker plays, recorded from the sound server: the audio lane, which times tones and
# silences to a few milliseconds and so runs alone.
class Recorded(unittest.TestCase):
    def test_tones_recorded_from_a_null_sink(self):
        samples, size = record([PROBE, "tones"])
        segments = tone_segments(samples)
        report(segments)
        self.assertEqual(len(segments), 2, segments)
        (hz1, start, ms1), (hz2, _, ms2) = segments
        # Silence before the first tone (the program waits a second) and after the last: the
        # recording holds both tones whole.
        self.assertGreater(start, 500 + size * 1000 / 2 / RATE)
        self.assertGreater(len(samples) * 1000 / RATE - (start + ms1 + ms2), 100)
        self.assertAlmostEqual(hz1, 225, delta=225 * 0.01)
        self.assertAlmostEqual(hz2, 300, delta=300 * 0.01)
        self.assertAlmostEqual(ms1, 300, delta=10)
        self.assertAlmostEqual(ms2, 200, delta=10)
        peak = max(abs(v) for v in samples)
        self.assertLess(peak, 0.5 * 32767)  # a moderate volume

    # The first playing after the stream starts is as exact as the next: every note, the short
    # eighth (300 Hz, 120 ms) of the first playing included, as long as the table says.
    def test_two_whole_playings_of_the_title_tune(self):
        samples, _ = record([PROBE, "title-tune"])
        segments = tone_segments(samples)
        report(segments)
        notes = title_tune_notes() * 2
        silences, heard_notes = heard(samples)
        # The silence at the end of the first playing and the first note of the second fall on
        # the same sample: one run of sound from the first note to the last, but for a click where
        # a loaded server ran dry, which splits a note into pieces of its whole length.
        self.assertEqual([ms for ms in silences if ms > CLICK_MS], [], "a silence inside the tune")
        self.assertEqual([round(note.hz / 5) for note in heard_notes], [round(hz / 5) for hz, _ in notes])
        for group, too_long, clicks in note_errors(heard_notes, notes):
            with self.subTest(playing=group[0] // 12 + 1, notes=[n % 12 + 1 for n in group]):
                self.assertLessEqual(too_long, NOTICED_MS)
                self.assertGreaterEqual(too_long, shortest_allowed(clicks))
        # After the last note, silence to the end of the recording: not one sample more.
        _, at, ms = segments[-1]
        end = round((at + ms) * RATE / 1000)
        self.assertGreater(len(samples) - end, RATE // 4)
        self.assertFalse(any(samples[end + 1:]), "sound after the last note")

    # Stopped at random moments of the tune, by SIGSTOP (which cannot be caught) from outside or by
    # Ctrl-Z and `fg` in a shell: silence for as long as each stop, then the tune goes on from
    # where it was, every note as long as the table says and none lost; and the entry written
    # while the game is stopped once more is whole in the file.
    @unittest.skipUnless(STOPS, "no stops asked for (PALLEROKAMU_SOAK_STOPS=0)")
    def test_the_tune_goes_on_after_stops_at_random_moments_and_the_entry_is_whole(self):
        notes = title_tune_notes() * 2
        for kind in ("signal", "ctrl-z"):
            with self.subTest(kind):
                soak = Soak(PROBE, kind, STOPS, SEED)
                samples, scores = soak.run()
                silences, heard_notes = heard(samples)
                print(f"{kind}: stops (s):", [round(s, 3) for s in soak.stops], "silences (ms):",
                      [round(ms) for ms in silences], file=sys.stderr)
                report([(note.hz, note.stops, note.ms) for note in heard_notes], "Hz, stops, ms")
                self.assertEqual(scores, SCORES + ENTRY)
                self.assertEqual(unmatched_silences(silences, soak.stops), [], "a silence that is no stop")
                self.assertEqual([round(note.hz / 5) for note in heard_notes], [round(hz / 5) for hz, _ in notes])
                for group, too_long, stops in note_errors(heard_notes, notes):
                    with self.subTest(kind, playing=group[0] // 12 + 1, notes=[n % 12 + 1 for n in group]):
                        self.assertLessEqual(too_long, NOTICED_MS, "the tone outlasted its pause")
                        self.assertGreaterEqual(too_long, shortest_allowed(stops), "the note was cut short")

    # The server goes away (SIGKILL) while the program beeps, and comes back on the same socket, as
    # a desktop restarts its server: the program plays on silent meanwhile, the beeps after the
    # server is back are heard whole, and a key still ends the program at once.
    def test_the_beeps_after_the_server_restarts_on_its_socket_are_heard(self):
        server = PulseServer()
        try:
            with PtyTerminal([PROBE, "beeps"], env=server.env) as t:
                t.wait_for_text("beeps")
                t.pump(1.0)
                server.kill()
                t.pump(1.5)
                self.assertIsNone(t.process.poll(), "the program plays on without its server")
                server.start()
                recorder = Recorder(server, "after.raw")
                try:
                    recorder.wait(2.5)
                    t.send("k")
                    self.assertEqual(t.finish(timeout=10), 0)
                    self.assertEqual(t.stderr(), "")
                finally:
                    samples = recorder.close()
            beeps = [(hz, ms) for hz, _, ms in tone_segments(samples)]
            report(tone_segments(samples))
            self.assertGreaterEqual(len(beeps), 3, "the beeps after the restart")
            for hz, ms in beeps[1:-1]:  # the first and last may be cut by the recording
                self.assertAlmostEqual(hz, 896, delta=896 * 0.01)
                self.assertAlmostEqual(ms, 150, delta=NOTICED_MS)
        finally:
            server.close()

    # The server hangs (SIGSTOP) while the game plays on and continues (SIGCONT) seconds later, as a
    # desktop's server may: mid-trill for a hundred notes, more than the speaker queues, and the
    # trill ended meanwhile; and mid-tone, the game asking for silence and then another tone
    # meanwhile. After each continue the speaker plays what the game asks for now: silence, or the
    # new tone from the moment of the continue, and nothing of what it asked during the hang.
    def test_a_hung_server_plays_what_the_game_asks_now_when_it_continues(self):
        server = PulseServer()
        stopped = False

        def hang(seconds, *shown_after_keys):
            nonlocal stopped
            server.process.send_signal(signal.SIGSTOP)
            stopped = True
            t.pump(seconds)
            for shown in shown_after_keys:
                t.send("k")
                t.wait_for_text(shown)
            server.process.send_signal(signal.SIGCONT)
            stopped = False
            return time.monotonic()

        try:
            recorder = Recorder(server, "hung.raw")
            try:
                with PtyTerminal([PROBE, "stall"], env=server.env) as t:
                    t.wait_for_text("trill")
                    began = time.monotonic()
                    t.pump(1.0)
                    trill = time.monotonic() - began
                    hang(3.0, "trill quiet")
                    t.pump(1.0)
                    t.send("k")
                    t.wait_for_text("high")
                    began = time.monotonic()
                    t.pump(0.6)
                    high = time.monotonic() - began
                    continued = hang(0.3, "high quiet", "low")
                    t.pump(1.0)
                    t.send("k")
                    low = time.monotonic() - continued
                    self.assertEqual(t.finish(timeout=10), 0)
                    self.assertEqual(t.stderr(), "")
                recorder.wait(0.5)
            finally:
                samples = recorder.close()
        finally:
            if stopped:
                server.process.send_signal(signal.SIGCONT)
            server.close()
        segments = tone_segments(samples)
        report(segments)

        parts = {"the trill": (430, 560), "700 Hz": (690, 710), "350 Hz": (345, 355)}

        def part(hz):
            return next((name for name, (low, high) in parts.items() if low <= hz <= high), f"{hz:.0f} Hz")

        def heard_ms(name):
            return sum(ms for hz, _, ms in segments if part(hz) == name)

        # Every tone is one the game asked for, in its order; each lasts as long as the game asked
        # for it while the server played, give or take what the server held (40 ms at most), a
        # note of the trill and a loaded machine's moment: far less than the seconds of a hang.
        kinds = [part(hz) for hz, _, _ in segments]
        self.assertEqual([kind for n, kind in enumerate(kinds) if n == 0 or kinds[n - 1] != kind], list(parts))
        for name, asked in zip(parts, (trill, high, low)):
            ms = heard_ms(name)
            with self.subTest(name):
                self.assertLess(abs(ms - asked * 1000), 150, f"{ms:.0f} ms heard of {asked * 1000:.0f}")

class Server(unittest.TestCase):
    # A server that hangs (SIGSTOP), before the program connects or while it beeps, holds nothing:
    # an end signal ends the program at once.
    def test_an_end_signal_ends_the_program_at_once_whatever_the_server_does(self):
        for frozen_before_start in (True, False):
            with self.subTest(frozen_before_start=frozen_before_start):
                server = PulseServer()
                try:
                    if frozen_before_start:
                        server.process.send_signal(signal.SIGSTOP)
                    with PtyTerminal([PROBE, "beeps"], env=server.env) as t:
                        t.wait_for_text("beeps")
                        t.pump(1.0)
                        server.process.send_signal(signal.SIGSTOP)
                        t.pump(0.5)
                        start = time.monotonic()
                        t.process.send_signal(signal.SIGTERM)
                        t.finish(timeout=10)
                        self.assertLess(time.monotonic() - start, 1.0)
                        self.assertEqual(t.settings_now(), t.settings_before)
                finally:
                    server.process.send_signal(signal.SIGCONT)
                    server.close()

    def test_no_audio_library_is_loaded_without_a_server_and_one_is_with_it(self):
        server = PulseServer()
        try:
            for name, env, loaded in [("a server", server.env, True),
                                      ("a socket that is not there", dict(server.env, PULSE_SERVER="unix:/nowhere"), False),
                                      ("no server named and none in the runtime folder",
                                       dict(server.env, PULSE_SERVER="", XDG_RUNTIME_DIR="/nowhere"), False)]:
                with self.subTest(name), PtyTerminal([PROBE, "pause"], env=env) as t:
                    t.wait_for_text("pause")
                    t.pump(0.3)
                    with open(f"/proc/{t.process.pid}/maps") as maps:
                        self.assertEqual("libpulse" in maps.read(), loaded)
                    t.process.terminate()
                    t.finish(timeout=10)
        finally:
            server.close()

    def test_no_audio_server_means_silence_and_an_empty_standard_error(self):
        with tempfile.TemporaryDirectory() as directory:
            env = dict(os.environ, HOME=directory, XDG_RUNTIME_DIR=directory,
                       PULSE_SERVER="unix:" + os.path.join(directory, "nobody-here"))
            with PtyTerminal([PROBE, "tones"], env=env) as t:
                self.assertEqual(t.finish(timeout=60), 0)
                self.assertEqual(t.stderr(), "")
                self.assertIn("tones", t.text())


class Continues(unittest.TestCase):
    # kill -CONT twice in a silent pause of 3 s, with no stop before either: the pause ends on time.
    def test_a_continue_with_no_stop_before_it_holds_no_pause(self):
        with PtyTerminal([PROBE, "pause"], env=dict(os.environ, PULSE_SERVER="unix:/nowhere")) as t:
            t.wait_for_text("pause")
            start = time.monotonic()
            for at in (1.0, 2.0):
                t.pump(start + at - time.monotonic())
                os.kill(t.process.pid, signal.SIGCONT)
            t.wait_for_text("over", timeout=10)
            self.assertLess(time.monotonic() - start, 3.5)
            t.send("k")
            self.assertEqual(t.finish(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
