"""The speaker through the real audio path: a PulseAudio server of our own with a null sink,
recorded while the program plays 225 Hz for 300 ms and then 300 Hz for 200 ms; and with no audio
server at all the program runs silent with nothing on standard error."""

import array
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from pty_terminal import PtyTerminal

PROBE = sys.argv.pop(1)
RATE = 48000


def half_cycles(samples):
    """(start, length) of each half cycle of a recorded square wave, in samples."""
    edges = [i for i in range(1, len(samples))
             if (samples[i - 1] < 0) != (samples[i] < 0) and abs(samples[i - 1] - samples[i]) > 2000]
    return [(a, b - a) for a, b in zip(edges, edges[1:])]


def tone_segments(samples):
    """[(hz, start ms, length ms)] of the runs of equal half cycles (within 2 samples)."""
    runs = []
    for start, length in half_cycles(samples):
        if runs and abs(length - runs[-1][2]) <= 2:
            runs[-1][1].append(length)
        else:
            runs.append([start, [length], length])
    runs = [r for r in runs if len(r[1]) >= 4]
    first_sound = next(i for i, v in enumerate(samples) if v != 0)
    last_sound = max(i for i, v in enumerate(samples) if v != 0)
    segments = []
    for k, (start, lengths, _) in enumerate(runs):
        begin = first_sound if k == 0 else start
        end = runs[k + 1][0] if k + 1 < len(runs) else last_sound + 1
        hz = RATE / (2 * sum(lengths) / len(lengths))
        segments.append((hz, begin * 1000 / RATE, (end - begin) * 1000 / RATE))
    return segments


class PulseServer:
    """A private PulseAudio server with one null sink, for as long as the test runs."""

    def __init__(self):
        self.directory = tempfile.mkdtemp(prefix="pallerokamu-pulse-")
        self.socket = os.path.join(self.directory, "native")
        self.env = dict(os.environ, HOME=self.directory, XDG_RUNTIME_DIR=self.directory,
                        XDG_CONFIG_HOME=self.directory, PULSE_SERVER="unix:" + self.socket)
        self.env.pop("DISPLAY", None)
        self.log = open(os.path.join(self.directory, "log"), "w")
        self.process = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
             "--disable-shm=yes", "--system=false", "--log-target=stderr", "--realtime=no",
             "--load=module-null-sink sink_name=recorder rate=48000 channels=1",
             f"--load=module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=self.log)
        end = time.monotonic() + 30
        while subprocess.run(["pactl", "info"], env=self.env, capture_output=True, timeout=10).returncode:
            if time.monotonic() > end or self.process.poll() is not None:
                log = open(os.path.join(self.directory, "log")).read()
                self.close()
                raise AssertionError("PulseAudio did not start:\n" + log)
            time.sleep(0.1)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self.log.close()
        shutil.rmtree(self.directory, ignore_errors=True)


class Audio(unittest.TestCase):
    def test_tones_recorded_from_a_null_sink(self):
        server = PulseServer()
        try:
            recording = os.path.join(server.directory, "recording.raw")
            with open(recording, "wb") as out:
                recorder = subprocess.Popen(
                    ["parec", "--device=recorder.monitor", f"--rate={RATE}", "--channels=1",
                     "--format=s16le", "--latency-msec=10"], env=server.env, stdout=out,
                    stderr=subprocess.DEVNULL)
                try:
                    time.sleep(0.5)
                    with PtyTerminal([PROBE, "tones"], env=server.env) as t:
                        self.assertEqual(t.finish(timeout=60), 0)
                        self.assertEqual(t.stderr(), "")
                    time.sleep(0.5)
                finally:
                    recorder.terminate()
                    recorder.wait(10)
            samples = array.array("h")
            with open(recording, "rb") as f:
                samples.frombytes(f.read())
            segments = tone_segments(samples)
            self.assertEqual(len(segments), 2, segments)
            (hz1, _, ms1), (hz2, _, ms2) = segments
            self.assertAlmostEqual(hz1, 225, delta=225 * 0.01)
            self.assertAlmostEqual(hz2, 300, delta=300 * 0.01)
            self.assertAlmostEqual(ms1, 300, delta=10)
            self.assertAlmostEqual(ms2, 200, delta=10)
            peak = max(abs(v) for v in samples)
            self.assertLess(peak, 0.5 * 32767)  # a moderate volume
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


if __name__ == "__main__":
    unittest.main()
