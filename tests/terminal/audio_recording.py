"""Recordings of the speaker: a private PulseAudio server with a null sink, the program recorded
on it, and the tones and silences measured in what its monitor records, for the audio tests and
the audio benches."""

import array
import os
import shutil
import subprocess
import tempfile
import time

from pty_terminal import PtyTerminal

RATE = 48000
# Half periods (samples) this close are one tone: the fits are good to a hundredth of a sample, and
# the closest tones the game plays (230 and 225 Hz, 343 and 335 Hz) differ by more than 1.5.
SAME_TONE = 0.5


def edges(samples, first, end):
    """Sample positions of the sign changes of a recorded square wave in samples[first:end]."""
    return [i for i in range(first + 1, end)
            if (samples[i - 1] < 0) != (samples[i] < 0) and abs(samples[i - 1] - samples[i]) > 2000]


def sounds(samples):
    """[(first, end)] of the runs of sound in a recording: a square wave has no zero sample, so a
    zero is silence, if only for one sample."""
    runs, first = [], None
    for i, v in enumerate(samples):
        if v != 0 and first is None:
            first = i
        elif v == 0 and first is not None:
            runs.append((first, i))
            first = None
    if first is not None:
        runs.append((first, len(samples)))
    return runs


def fit_line(points):
    """Least squares (intercept, slope) of [(x, y)]."""
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    slope = sum((x - mx) * (y - my) for x, y in points) / sum((x - mx) ** 2 for x, _ in points)
    return my - slope * mx, slope


def mean_half_cycle(at, run):
    first, last = run
    return (at[last] - at[first]) / (last - first)


def tone_segments(samples):
    """[(hz, start ms, length ms)] of the tones in a recording.

    A tone is a run of equal half cycles (within 2 samples). Its edges lie on a line, sample =
    c + h * (edge number), h being the half period; the phase goes on across a retune, so the next
    tone's line continues the same edge numbering, and the two lines cross at the very moment of
    the change (to a fraction of a sample, wherever inside a half cycle it fell). A silence starts
    the wave afresh, so each run of sound is measured on its own: its first tone starts at its
    first sample, high, and its last ends at its last sample."""
    segments = []
    for first_sound, end_sound in sounds(samples):
        at = edges(samples, first_sound, end_sound)
        runs = []  # [first edge number, last edge number]
        for k in range(1, len(at)):
            length = at[k] - at[k - 1]
            # Edges fall on whole samples, so a half cycle is within a sample of its tone's mean;
            # tones as close as 225 and 230 Hz differ by more than two.
            if runs and runs[-1][1] == k - 1 and abs(length - mean_half_cycle(at, runs[-1])) <= 1.5:
                runs[-1][1] = k
            else:
                runs.append([k - 1, k])
        # The half cycle at a retune mixes both tones: the outer edges are left out of the fits.
        lines = [fit_line([(k, at[k]) for k in range(first + 1, last)])
                 for first, last in runs if last - first >= 6]
        # Two lines of one tone are one tone that lost or gained a few samples in between (a
        # sound server that drops some as it plays again after running dry): no retune lies
        # between them, and their crossing, where they run parallel, means nothing.
        tones = []
        for line in lines:
            if tones and abs(tones[-1][-1][1] - line[1]) < SAME_TONE:
                tones[-1].append(line)
            else:
                tones.append([line])
        bounds = [first_sound]
        for before, after in zip(tones, tones[1:]):
            (c1, h1), (c2, h2) = before[-1], after[0]
            bounds.append(c1 + h1 * (c2 - c1) / (h1 - h2))
        bounds.append(end_sound)
        segments += [(RATE / (2 * tone[0][1]), begin * 1000 / RATE, (end - begin) * 1000 / RATE)
                     for tone, begin, end in zip(tones, bounds, bounds[1:])]
    return segments


class PulseServer:
    """A private PulseAudio server with one null sink, for as long as the test runs; it can be
    killed and started again on the same socket, as a desktop restarts its server."""

    def __init__(self, modules=(), exit_idle_seconds=30):
        self.modules = list(modules)  # more modules for the server to load, as "name arguments"
        self.exit_idle_seconds = exit_idle_seconds  # a server left behind ends this long after its last client
        self.directory = tempfile.mkdtemp(prefix="pallerokamu-pulse-")
        self.socket = os.path.join(self.directory, "native")
        self.env = dict(os.environ, HOME=self.directory, XDG_RUNTIME_DIR=self.directory,
                        XDG_CONFIG_HOME=self.directory, PULSE_SERVER="unix:" + self.socket)
        self.env.pop("DISPLAY", None)
        self.log = open(os.path.join(self.directory, "log"), "w")
        self.start()

    def start(self):
        self.process = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", f"--exit-idle-time={self.exit_idle_seconds}", "-n", "--use-pid-file=no",
             "--disable-shm=yes", "--system=false", "--log-target=stderr", "--realtime=yes", "--high-priority=yes",
             "--load=module-null-sink sink_name=recorder rate=48000 channels=1",
             f"--load=module-native-protocol-unix socket={self.socket} auth-anonymous=1"]
            + [f"--load={module}" for module in self.modules],
            env=self.env, stdout=subprocess.DEVNULL, stderr=self.log)
        end = time.monotonic() + 30
        while subprocess.run(["pactl", "info"], env=self.env, capture_output=True, timeout=10).returncode:
            if time.monotonic() > end or self.process.poll() is not None:
                log = open(os.path.join(self.directory, "log")).read()
                self.close()
                raise AssertionError("PulseAudio did not start:\n" + log)
            time.sleep(0.1)

    def kill(self):
        self.process.kill()
        self.process.wait(10)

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


def wait_for_audio(path, size, seconds, deadline):
    """Waits until the recording at `path` holds `seconds` of audio more than `size` bytes; its size."""
    want = size + int(seconds * RATE) * 2
    while os.path.getsize(path) < want:
        if time.monotonic() > deadline:
            got = os.path.getsize(path) - size
            raise AssertionError(f"the recorder delivered {got} bytes, not {want - size}")
        time.sleep(0.05)
    return os.path.getsize(path)


class Recorder:
    """What the server's null sink plays, recorded to a file from the moment the recording runs."""

    def __init__(self, server, name="recording.raw"):
        self.path = os.path.join(server.directory, name)
        self.out = open(self.path, "wb")
        self.process = subprocess.Popen(
            ["parec", "--device=recorder.monitor", f"--rate={RATE}", "--channels=1",
             "--format=s16le", "--latency-msec=10"], env=server.env, stdout=self.out,
            stderr=subprocess.DEVNULL)
        # A new server's monitor delivers nothing for a second or two.
        self.size = wait_for_audio(self.path, 0, 0.25, time.monotonic() + 60)

    def wait(self, seconds):
        """Waits until `seconds` more of audio have been recorded."""
        wait_for_audio(self.path, os.path.getsize(self.path), seconds, time.monotonic() + 60)

    def close(self):
        """The samples recorded."""
        self.process.terminate()
        self.process.wait(10)
        self.out.close()
        samples = array.array("h")
        with open(self.path, "rb") as f:
            samples.frombytes(f.read())
        return samples


def record(argv, meddle=None, cwd=None, env=None):
    """Samples recorded from a null sink while `argv` runs on a terminal (and `meddle(terminal)`
    meanwhile), and how many bytes the recorder had delivered before the program started. The
    program must end with status 0 and nothing on standard error."""
    server = PulseServer()
    try:
        recorder = Recorder(server)
        try:
            # The program starts only once the recording runs.
            with PtyTerminal(argv, cwd=cwd, env=dict(server.env, **(env or {}))) as t:
                if meddle is not None:
                    meddle(t)
                if t.finish(timeout=60) != 0 or t.stderr() != "":
                    raise AssertionError("the program failed:\n" + t.text())
            # The tones end half a second before the program: that much more is recorded.
            recorder.wait(0.5)
        finally:
            samples = recorder.close()
        return samples, recorder.size
    finally:
        server.close()
