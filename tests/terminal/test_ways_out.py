"""Every way out of a program on the terminal: the exit status, the terminal settings (stty -g)
exactly as found, and the last picture left in the ordinary output above the prompt (not after
a hangup); a crash gives the terminal back at least. Ctrl-Z suspends and the screen returns."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from pc_tables import pc_tables
from pty_terminal import PtyTerminal, process_state, shell_child

STATUS = pc_tables()["status"]

PROBE = sys.argv.pop(1)
PROMPT = b"$ ./pallerokamu\r\n"
PICTURE = ["Elukkasi painaa 250 kg", "toinen rivi"]

#  name          action                  status                                  last row shown
WAYS = [
    ("exit 0",   ("key", "q"),           {0},                                    None),
    ("error 2",  ("key", "f"),           {2},                                    "Runtime error 002 at open_read(no-such-file.dat)."),
    ("Ctrl-C",   ("key", "\x03"),        {STATUS["ctrl_break"]},                 "^C"),
    ("SIGTERM",  ("signal", signal.SIGTERM), {-signal.SIGTERM},                  None),
    ("SIGQUIT",  ("signal", signal.SIGQUIT), {-signal.SIGQUIT},                  None),
    ("SIGHUP",   ("signal", signal.SIGHUP),  {-signal.SIGHUP},                   None),
    ("crash",    ("key", "c"),           {-signal.SIGSEGV, -signal.SIGABRT},     None),
    ("overflow", ("key", "o"),           {-signal.SIGSEGV, -signal.SIGABRT},     None),
]


class WaysOut(unittest.TestCase):
    def test_each_way_out(self):
        for name, (kind, what), statuses, last_row in WAYS:
            with self.subTest(name), tempfile.TemporaryDirectory() as directory, \
                    PtyTerminal([PROBE, "ways-out"], cwd=directory, before=PROMPT) as t:
                t.wait_for_text("toinen rivi")
                self.assertNotEqual(t.settings_now(), t.settings_before)  # the program's own
                if kind == "key":
                    t.send(what)
                else:
                    t.kill(what)
                self.assertIn(t.finish(), statuses)
                self.assertEqual(t.settings_now(), t.settings_before)
                self.assertFalse(t.screen.cursor.hidden)
                rows = [t.row(y).rstrip() for y in range(t.screen.lines)]
                self.assertEqual(rows[0], PROMPT.decode().strip())
                if name in ("SIGHUP", "crash", "overflow"):
                    self.assertEqual(rows[1:], [""] * (len(rows) - 1))
                    continue
                self.assertEqual(rows[1:3], PICTURE)
                # after the palette is given back, in the fixed xterm-256 entries, which stay
                self.assertEqual(t.screen.palette, {})
                self.assertEqual(t.cell(0, 1).fg, "ffff5f")
                self.assertEqual(t.cell(0, 1).bg, "0000af")
                self.assertEqual(t.cell(0, 2).fg, "a8a8a8")
                if last_row is not None:
                    self.assertEqual(rows[3], last_row)
                self.assertEqual(t.stderr(), "")

    def test_a_ctrl_c_that_comes_while_the_program_is_busy_ends_the_next_key_read(self):
        # the probe is busy when the Ctrl-C comes, and its next key read is the first to see it:
        # that read must not sleep on as if nothing had been typed
        with PtyTerminal([PROBE, "late-break"]) as t:
            t.wait_for_text("ready")
            t.send("x")
            time.sleep(0.2)
            t.send("\x03")
            self.assertEqual(t.finish(timeout=10), STATUS["ctrl_break"])
            self.assertEqual(t.settings_now(), t.settings_before)

    def test_an_internal_error_gives_the_terminal_back_then_one_line_and_status_70(self):
        with tempfile.TemporaryDirectory() as directory, \
                PtyTerminal([PROBE, "ways-out"], cwd=directory, before=PROMPT) as t:
            t.wait_for_text("toinen rivi")
            t.send("t")
            self.assertEqual(t.finish(), STATUS["internal_error"])
            self.assertEqual(t.settings_now(), t.settings_before)
            self.assertEqual([t.row(y).rstrip() for y in range(1, 3)], PICTURE)
            self.assertEqual(t.stderr(), "pallerokamu: internal error: a fault of the probe\n")

    def test_not_a_terminal_is_one_line_on_standard_error_and_status_1(self):
        import subprocess
        result = subprocess.run([PROBE, "ways-out"], stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(len(result.stderr.decode().splitlines()), 1)

    def test_a_terminal_that_cannot_place_its_cursor_is_one_line_on_standard_error_and_status_1(self):
        with PtyTerminal([PROBE, "ways-out"], term="dumb") as t:
            self.assertEqual(t.finish(), 1)
            self.assertEqual(t.settings_now(), t.settings_before)
            self.assertEqual(len(t.stderr().splitlines()), 1)
            self.assertEqual(t.output, b"")

    def test_ctrl_z_stops_the_program_under_a_shell_and_fg_brings_the_screen_back_whole(self):
        # Only a shell with job control makes the stop real: a program started straight on the
        # pty leads an orphaned process group, where the kernel drops SIGTSTP. Without line
        # editing the shell keeps the terminal's settings as they are while it reads a line.
        env = dict(os.environ, PS1="$ ", HISTFILE="")
        shell = "exec bash --norc --noprofile --noediting -i 2>&1"  # its prompt on the terminal
        with PtyTerminal(["sh", "-c", shell], env=env) as t:
            t.wait_for_text("$ ", timeout=30)
            found = t.settings_now()
            t.send(f"{PROBE} blue\r")
            t.wait_for_text("bottom", timeout=30)
            probe = shell_child(t.process.pid)
            self.assertNotEqual(t.settings_now(), found)
            t.send("\x1a")
            t.wait_for(lambda t: process_state(probe) == "T", 30, "the program stopped")
            t.wait_for_text("Stopped", timeout=30)
            self.assertEqual(t.settings_now(), found)
            self.assertFalse(t.screen.cursor.hidden)
            t.send("fg\r")
            t.wait_for(lambda t: "bottom" in t.text() and t.row(0)[:8] == "top left", 30, "the picture again")
            self.assertEqual(t.cell(40, 12).bg, "0000aa")
            self.assertNotIn("Stopped", t.text())
            self.assertNotEqual(process_state(probe), "T")
            self.assertNotEqual(t.settings_now(), found)
            t.send("q")
            t.wait_for(lambda t: process_state(probe) in (None, "Z"), 30, "the program's end")
            t.wait_for(lambda t: t.settings_now() == found, 30, "the shell's settings")
            t.send("exit\r")
            self.assertEqual(t.finish(30), 0)

    def test_a_stop_from_outside_gives_back_the_programs_settings_and_picture(self):
        with PtyTerminal([PROBE, "blue"]) as t:
            t.wait_for_text("bottom")
            own = t.settings_now()
            t.kill(signal.SIGSTOP)
            # what a shell does while the program is stopped: its own settings, its own output
            subprocess.run(["stty", t.settings_before], stdin=t.slave, check=True, timeout=10)
            t.stream.feed(b"\x1b[2J\x1b[H[1]+  Stopped\r\n$ fg\r\n")
            t.kill(signal.SIGCONT)
            t.wait_for(lambda t: t.settings_now() == own, 10, "the program's settings again")
            t.wait_for_text("bottom")
            self.assertEqual(t.row(0)[:8], "top left")
            self.assertEqual(t.cell(40, 12).bg, "0000aa")
            t.send("q")  # a key arrives alone, not waiting for a line
            self.assertEqual(t.finish(), 0)
            self.assertEqual(t.settings_now(), t.settings_before)


if __name__ == "__main__":
    unittest.main()
