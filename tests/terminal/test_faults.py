"""The game under faults, through a terminal emulator: a high-score file that is no regular file
or is locked by another game, signals and a closed terminal in the middle of a blocking call, a
terminal that takes no more output (non-blocking or stalled), a broken audio set-up, pasted
symbols, a terminal too small for the screen, and a paste of 20 MB."""

import fcntl
import os
import resource
import signal
import sys
import tempfile
import time
import unittest

from pty_terminal import PtyTerminal, cpu_seconds

PROBE = sys.argv.pop(1)
# Plenty beside the tenth of a second that an end takes, for a loaded machine and the sanitizers.
PROMPT_END = 0.5


def time_to_end(t, sig, pump=True):
    """Sends `sig` and returns the seconds until the program has ended, reading its output only
    when `pump`."""
    start = time.monotonic()
    t.kill(sig)
    while t.process.poll() is None:
        if time.monotonic() - start > 10:
            raise AssertionError("the program did not end")
        if pump:
            t.pump(0.002)
        else:
            time.sleep(0.002)
    return time.monotonic() - start


class HighScoreFile(unittest.TestCase):
    def test_a_fifo_or_a_device_is_runtime_error_5_at_once(self):
        for name, make in (("fifo", lambda path: os.mkfifo(path)),
                           ("zero", lambda path: os.symlink("/dev/zero", path)),
                           ("full", lambda path: os.symlink("/dev/full", path))):
            with self.subTest(name), tempfile.TemporaryDirectory() as directory:
                make(os.path.join(directory, "enkka.dat"))
                with PtyTerminal([PROBE, "append"], cwd=directory) as t:
                    t.wait_for_text("Runtime error 005 at open_append(enkka.dat).", timeout=5)
                    self.assertEqual(t.finish(), 5)

    def test_signals_and_a_closed_terminal_end_a_lock_wait_at_once(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, None):
            with self.subTest(sig), tempfile.TemporaryDirectory() as directory:
                path = os.path.join(directory, "enkka.dat")
                with open(path, "wb") as f:
                    f.write(b"Enkkalista\r\n")
                with open(path, "rb") as other:
                    # Another game's append, holding the lock from before this program starts, so that the
                    # program cannot take it first.
                    fcntl.flock(other, fcntl.LOCK_EX)
                    with PtyTerminal([PROBE, "append"], cwd=directory) as t:
                        t.pump(1.0)  # the program waits for the lock, and says so on the screen
                        self.assertIsNone(t.process.poll())
                        if sig is None:  # the terminal window closed
                            start = time.monotonic()
                            os.close(t.master)
                            t.master = os.open("/dev/null", os.O_RDONLY)
                            t.process.wait(10)
                            took, status = time.monotonic() - start, -signal.SIGHUP
                        else:
                            took, status = time_to_end(t, sig), -sig
                        self.assertLess(took, PROMPT_END)
                        self.assertEqual(t.process.returncode, status)
                        if sig is not None:
                            self.assertEqual(t.settings_now(), t.settings_before)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), b"Enkkalista\r\n")


    def test_a_file_size_limit_is_runtime_error_101_and_leaves_the_file_and_the_terminal_as_they_were(self):
        def limited():
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))  # ulimit -f 4
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)  # as a shell leaves it; Python ignores it
        for size in (4086, 4096):  # room for half the entry, and none
            with self.subTest(size=size), tempfile.TemporaryDirectory() as directory:
                path = os.path.join(directory, "enkka.dat")
                before = b"Enkkalista\r\n" + b"x" * (size - 14) + b"\r\n"
                with open(path, "wb") as f:
                    f.write(before)
                with PtyTerminal([PROBE, "append"], cwd=directory, in_child=limited) as t:
                    t.wait_for_text("Runtime error 101 at close_file(enkka.dat).", timeout=5)
                    self.assertEqual(t.finish(), 101)
                    self.assertEqual(t.settings_now(), t.settings_before)
                    self.assertTrue(t.output.endswith(b"\n") and b"\x1b[?1049l" in t.output)  # the screen given back
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), before)


class FewDescriptors(unittest.TestCase):
    def test_too_few_file_descriptors_are_named_as_such(self):
        # ulimit -n: the terminfo entry or the terminal cannot be opened. (At 4 the sanitizers' own
        # checks want a pipe that cannot be had, and report a fault that is theirs.)
        for limit in (5, 6, 7):
            def limited():
                resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
            with self.subTest(limit=limit), PtyTerminal([PROBE, "keys"], in_child=limited) as t:
                self.assertEqual(t.finish(), 1)
                self.assertEqual(t.stderr(), "pallerokamu: too many open files: the limit of open files "
                                             "(ulimit -n) is too low to start\n")
                self.assertEqual(t.settings_now(), t.settings_before)


class StalledTerminal(unittest.TestCase):
    def test_a_terminal_that_takes_no_more_costs_no_cpu_and_ends_at_once(self):
        for non_blocking in (True, False):  # left so by another program, and as usual
            with self.subTest(non_blocking=non_blocking), \
                    PtyTerminal([PROBE, "flood"], non_blocking=non_blocking) as t:
                t.pump(0.5)
                before = cpu_seconds(t.process.pid)
                time.sleep(2)  # nobody reads: the terminal takes no more
                self.assertLess(cpu_seconds(t.process.pid) - before, 0.2)
                read_before_the_end = len(t.output)
                self.assertLess(time_to_end(t, signal.SIGTERM, pump=False), PROMPT_END)
                self.assertEqual(t.process.returncode, -signal.SIGTERM)
                self.assertEqual(t.settings_now(), t.settings_before)
                # Read again, the terminal gets the way back at once, not the rest of a picture
                # that will never be finished: only the 4 KiB that the terminal's own side of the
                # pty had taken in already come before it.
                t.pump(1.0)
                after = bytes(t.output[read_before_the_end:])
                back = after.find(b"\x18")  # CAN: the sequence cut off halfway ends
                self.assertGreaterEqual(back, 0)
                self.assertLess(back, 8192, "what could not be sent was thrown away")
                self.assertIn(b"\x1b[?1049l", after[back:], "out of the alternate screen")
                self.assertIn(b"\x1b[?25h", after[back:], "the cursor shown")
                if b"\x1b]4;" in t.output:
                    self.assertIn(b"\x1b]104\x07", after[back:], "the palette given back")
                flags = fcntl.fcntl(t.slave, fcntl.F_GETFL)
                self.assertEqual(bool(flags & os.O_NONBLOCK), non_blocking)  # as found


class Audio(unittest.TestCase):
    def test_a_broken_audio_set_up_plays_silent_and_says_nothing(self):
        env = dict(os.environ, ALSA_CONFIG_PATH="/nonexistent", PULSE_SERVER="unix:/nowhere")
        with PtyTerminal([PROBE, "tones"], env=env) as t:
            self.assertEqual(t.finish(20), 0)
            self.assertIn("tones", t.text())
            self.assertEqual(t.stderr(), "")


class Keys(unittest.TestCase):
    def test_pasted_symbols_are_no_keys(self):
        with PtyTerminal([PROBE, "keys"]) as t:
            t.wait_for_text("keys")
            t.send("ab→cd◘e○f♪rest")
            codes = [str(ord(c)) for c in "abcdefrest"]
            t.wait_for(lambda t: [t.row(y).strip() for y in range(1, 11)] == codes, 5, "the letters only")
            t.pump(0.2)
            self.assertEqual(t.row(11).strip(), "")
            t.kill(signal.SIGTERM)
            t.finish()

    def test_a_paste_of_20_mb_is_read_in_large_blocks(self):
        size = 20 * 1024 * 1024
        text = (b"abcdefghijklmnopqrstuvwxyz0123456789 " * (size // 37 + 1))[:size]
        with PtyTerminal([PROBE, "count"]) as t:
            t.wait_for_text("counting")
            start = time.monotonic()
            t.send(text + b"\r")
            # Only a guard against a hang: the sanitizers' build on two busy processors takes two
            # minutes, keeping each of the 20 million keys in the record.
            t.wait_for_text(f"counted {size}", timeout=600)
            # The terminal hands over at most a few KiB a read; reads of a byte or a key at a time
            # would be millions.
            with open(f"/proc/{t.process.pid}/io", encoding="ascii") as io:
                reads = int(next(line for line in io if line.startswith("syscr:")).split()[1])
            print(f"20 MB paste: {time.monotonic() - start:.1f} s, {reads} reads", file=sys.stderr)
            self.assertLess(reads, size // 100, "reads of a few bytes each")
            t.send("q")
            self.assertEqual(t.finish(), 0)


class TooSmall(unittest.TestCase):
    MESSAGE = "Pääte on liian pieni"

    def test_an_80x24_terminal_is_asked_to_grow_and_given_its_size_back(self):
        with PtyTerminal([PROBE, "blue"], rows=24) as t:
            t.wait_for(lambda t: b"\x1b[8;25;80t" in t.output, 5, "the request to grow")
            t.resize(80, 25)  # as xterm does when allowed
            t.wait_for_text("bottom")
            self.assertEqual(t.row(24)[72:], "bottom  ")
            t.send("q")
            self.assertEqual(t.finish(), 0)
            self.assertTrue(t.output.endswith(b"\n") and b"\x1b[8;24;80t" in t.output)

    def test_a_terminal_that_stays_too_small_holds_the_game(self):
        with PtyTerminal([PROBE, "hold"], rows=19) as t:
            t.wait_for_text(self.MESSAGE)
            t.pump(1.5)  # longer than the pause
            t.send("x")
            t.pump(0.5)
            self.assertIn(self.MESSAGE, t.text())
            self.assertIsNone(t.process.poll())
            t.resize(80, 25)
            t.wait_for_text("start")
            shown = time.monotonic()
            self.assertNotIn("after", t.text())
            t.wait_for_text("start after", timeout=5)
            self.assertGreater(time.monotonic() - shown, 0.3)  # the pause went on where it was
            t.wait_for(lambda t: t.row(1).strip() == "120", 5, "the key typed meanwhile")
            t.send("q")
            self.assertEqual(t.finish(), 0)


if __name__ == "__main__":
    unittest.main()
