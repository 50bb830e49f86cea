"""The game's command line: --help (or -h) and --version answer on standard output with status 0 and
need no terminal; a wrong argument is one line on standard error and status 2 with nothing
drawn; --mute plays the same game without ever opening the audio device (an audio server of our
own, which the game calls on without --mute, hears nothing from it)."""

import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

from pc_tables import pc_tables
from pty_terminal import PtyTerminal

STATUS = pc_tables()["status"]

GAME = sys.argv.pop(1)
VERSION = sys.argv.pop(1)
SCORES = sys.argv.pop(1)


def run(*arguments):
    return subprocess.run([GAME, *arguments], capture_output=True, text=True, timeout=30,
                          stdin=subprocess.DEVNULL)


class Options(unittest.TestCase):
    def test_help_and_version_answer_on_standard_output_without_a_terminal(self):
        help = run("--help")
        self.assertEqual((help.returncode, help.stderr), (0, ""))
        self.assertTrue(help.stdout.startswith("Usage: pallerokamu [--mute] [--list FILE] [--record FILE]\n"), help.stdout)
        for needed in ("--version", "Ctrl-Z", "enkka.dat", "PALLEROKAMU_LIST", "/var/games/pallerokamu"):
            self.assertIn(needed, help.stdout)
        short = run("-h")
        self.assertEqual((short.returncode, short.stdout, short.stderr), (0, help.stdout, ""))
        version = run("--version")
        self.assertEqual((version.returncode, version.stdout, version.stderr),
                         (0, f"pallerokamu {VERSION}\n", ""))

    def test_a_wrong_argument_is_one_line_and_status_2_with_nothing_drawn(self):
        for arguments in (["--bogus"], ["-x"], ["enkka.dat"], ["--mute", "--vers"], ["--list"]):
            with self.subTest(arguments), PtyTerminal([GAME, *arguments]) as t:
                self.assertEqual(t.finish(), 2)
                error = t.stderr()
                self.assertEqual(error.count("\n"), 1, error)
                self.assertTrue(error.startswith("pallerokamu: "), error)
                self.assertIn(arguments[-1], error)
                self.assertEqual(bytes(t.output), b"", "nothing drawn")
                self.assertEqual(t.settings_now(), t.settings_before)

    def test_mute_is_the_same_game_without_the_audio_device(self):
        for arguments, calls_on_audio in (([], True), (["--mute"], False)):
            with self.subTest(arguments), tempfile.TemporaryDirectory() as directory, \
                    socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as server:
                shutil.copy(SCORES, os.path.join(directory, "enkka.dat"))
                server.bind(os.path.join(directory, "audio"))
                server.listen(8)
                env = dict(os.environ, PULSE_SERVER="unix:" + os.path.join(directory, "audio"),
                           PALLEROKAMU_LIST=os.path.join(directory, "enkka.dat"))
                with PtyTerminal([GAME, *arguments], cwd=directory, env=env) as t:
                    if calls_on_audio:  # the control: without --mute the game calls on the server
                        called, _, _ = select.select([server], [], [], 15)
                        self.assertTrue(called)
                        continue
                    t.wait_for_text("P A L L E R O K A M U")
                    t.wait_for_text("< B U T T O N I I >")  # the tune is playing
                    t.send("x")
                    t.wait_for_text("R E S T A R T T E D", timeout=25)
                    t.send("\x03")
                    self.assertEqual(t.finish(timeout=20), STATUS["ctrl_break"])
                    self.assertEqual(t.settings_now(), t.settings_before)
                    self.assertEqual(t.stderr(), "")
                    called, _, _ = select.select([server], [], [], 0)
                    self.assertFalse(called, "the audio server heard nothing from the game")

if __name__ == "__main__":
    unittest.main()
