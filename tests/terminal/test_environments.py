"""The game's terminal in odd environments: LINES and COLUMNS that say more than the terminal has,
a TERM full of escapes, a terminfo entry whose strings ask for long padding, and control strings
typed or pasted into the input."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from pty_terminal import PtyTerminal

PROBE = sys.argv.pop(1)


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))


class Environments(unittest.TestCase):
    def test_the_terminals_own_size_wins_over_lines_and_columns(self):
        with PtyTerminal([PROBE, "blue"], announce={"LINES": "10000", "COLUMNS": "10000"}) as t:
            t.wait_for_text("bottom", timeout=5)
            self.assertEqual(t.row(0)[:8], "top left")
            self.assertEqual(t.row(24)[72:], "bottom  ")
            self.assertLess(peak_memory_kib(t.process.pid), 64 * 1024, "no room kept for 10000x10000")
            t.send("q")
            self.assertEqual(t.finish(), 0)

    def test_a_term_of_escapes_is_named_escaped_and_cut_short(self):
        for term in ("\x1b]0;owned\x07", "x" * 100_000):
            with self.subTest(term=term[:10]), PtyTerminal([PROBE, "blue"], term=term) as t:
                self.assertEqual(t.finish(), 1)
                said = t.stderr()
                self.assertNotIn("\x1b", said)
                self.assertLess(len(said), 200, said)
                self.assertIn("unknown terminal type", said)
        with PtyTerminal([PROBE, "blue"], term="\x1b]0;owned\x07") as t:
            t.finish()
            self.assertIn('"\\x1b]0;owned\\x07"', t.stderr())

    def test_padding_in_the_terminfo_entry_never_holds_the_game(self):
        with tempfile.TemporaryDirectory() as terminfo:
            entry = subprocess.run(["infocmp", "-x", "xterm-256color"], capture_output=True, text=True,
                                   check=True).stdout
            padded = []
            for line in entry.splitlines():
                if line.startswith("xterm-256color|"):
                    line = "padded|" + line.split("|", 1)[1]
                # mandatory padding ("/") too, but in what curses sends as it starts
                for capability in ("cup", "clear", "smcup", "rmcup", "sgr0", "cnorm", "civis"):
                    form = "$<3000>" if capability in ("smcup", "sgr0") else "$<3000>$<2000*/>"
                    line = line.replace(f"\t{capability}=", f"\t{capability}={form}", 1)
                padded.append(line)
            source = os.path.join(terminfo, "padded.src")
            with open(source, "w") as f:
                f.write("\n".join(padded) + "\n")
            subprocess.run(["tic", "-x", "-o", terminfo, source], check=True, capture_output=True)
            env = dict(os.environ, TERMINFO=terminfo)
            start = time.monotonic()
            with PtyTerminal([PROBE, "blue"], term="padded", env=env) as t:
                t.wait_for_text("bottom", timeout=10)
                self.assertLess(time.monotonic() - start, 2.0, "no padding slept at the start")
                self.assertNotIn(b"$<", bytes(t.output))
                t.kill(signal.SIGTERM)
                ended = time.monotonic()
                self.assertEqual(t.finish(), -signal.SIGTERM)
                self.assertLess(time.monotonic() - ended, 1.5, "an end signal ends it at once")
                self.assertEqual(t.settings_now(), t.settings_before)

    def test_control_strings_typed_or_pasted_are_dropped_whole(self):
        with PtyTerminal([PROBE, "keys"]) as t:
            t.wait_for_text("keys")
            t.send("ab\x1b]0;NAMETITLE\x07c\x1bP1$r0m\x1b\\d\x1b]52;c;")
            t.pump(0.005)  # the rest of the string in a read of its own
            t.send("QQ==\x07e\x1b_app\x1b\\\x1b^pm\x1b\\f")
            t.wait_for(lambda t: t.row(6).strip() == "102", timeout=5, what="the six keys")
            self.assertEqual([t.row(y).strip() for y in range(1, 8)], ["97", "98", "99", "100", "101", "102", ""])
            t.kill(signal.SIGTERM)
            t.finish()

if __name__ == "__main__":
    unittest.main()
