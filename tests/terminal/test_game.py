"""The game itself on a terminal, as a player starts it: the title in its colours, a key, the
splash, Enter and one more key, the first turn at 20 kg, and Ctrl-C ending the game with the
terminal given back. Runs in real time (about half a minute), silent."""

import os
import shutil
import sys
import tempfile
import unittest

from pc_tables import pc_tables
from pty_terminal import PtyTerminal, cpu_seconds

STATUS = pc_tables()["status"]

GAME = sys.argv.pop(1)
SCORES = sys.argv.pop(1)

LIGHT_MAGENTA = "ff55ff"  # the PC colours, in the palette entries that the game sets
BLUE = "0000aa"
CYAN = "00aaaa"
BROWN = "aa5500"


class Game(unittest.TestCase):
    def test_from_the_title_to_the_first_turn_and_out_by_ctrl_c(self):
        with tempfile.TemporaryDirectory() as directory:
            shutil.copy(SCORES, os.path.join(directory, "enkka.dat"))
            silent = dict(os.environ, PULSE_SERVER="unix:/nowhere",
                          PALLEROKAMU_LIST=os.path.join(directory, "enkka.dat"))
            with PtyTerminal([GAME], cwd=directory, env=silent) as t:
                # 40 columns on 80: every character followed by a blank in its cell.
                t.wait_for_text("P A L L E R O K A M U")
                title_row = next(y for y in range(25) if "P A L L E R O K A M U" in t.row(y))
                x = t.row(title_row).index("P")
                self.assertEqual((t.cell(x, title_row).fg, t.cell(x, title_row).bg), (LIGHT_MAGENTA, BLUE))

                t.send("x")  # ends the tune after its playing; becomes the first key of the line
                t.wait_for_text("R E S T A R T T E D", timeout=25)
                self.assertEqual(t.cell(0, 0).bg, CYAN)
                self.assertIn("x", t.row(15), "the title's key is echoed below the logo")

                t.send("\r")
                t.send("k")
                # the creature's solid blocks are blanks in brown
                t.wait_for(lambda s: "  00  " in s.text(), timeout=10, what="the stage 1 creature")
                creature_row = next(y for y in range(25) if "  00  " in t.row(y))
                self.assertEqual(creature_row, 16, "row 17 of the PC screen")
                self.assertEqual(t.cell(33, creature_row).bg, BLUE)
                self.assertEqual(t.cell(34, creature_row).bg, BROWN, "column 35 in its first frame")
                self.assertEqual(t.cell(36, creature_row).bg, BLUE)
                self.assertNotIn("Elukkasi", t.text(), "stage 1 scrolls the weight line away")

                t.send("\x03")  # Ctrl-Break: acted on at the scene's next output
                self.assertEqual(t.finish(timeout=20), STATUS["ctrl_break"])
                self.assertEqual(t.settings_now(), t.settings_before)
                self.assertIn("^C", t.text())
                self.assertEqual(t.stderr(), "")

    def test_23_rows_as_tmux_in_an_80x24_terminal_show_the_title_whole(self):
        with tempfile.TemporaryDirectory() as directory:
            shutil.copy(SCORES, os.path.join(directory, "enkka.dat"))
            silent = dict(os.environ, PULSE_SERVER="unix:/nowhere",
                          PALLEROKAMU_LIST=os.path.join(directory, "enkka.dat"))
            with PtyTerminal([GAME], cwd=directory, env=silent, rows=23) as t:
                t.wait_for_text("< B U T T O N I I >")
                self.assertNotIn("Pääte", t.text())
                # rows 24 and 25 are blank: the title stands where it stands on 25 rows, the
                # cursor on the row beneath the prompt
                self.assertIn("P A L L E R O K A M U", t.row(5))
                prompt = next(y for y in range(23) if "< B U T T O N I I >" in t.row(y))
                self.assertEqual(t.screen.cursor.y, prompt + 1)
                t.send("\x03")
                t.send("x")  # ends the tune; the splash's first output acts on the break
                self.assertEqual(t.finish(timeout=20), 255)
                self.assertEqual(t.settings_now(), t.settings_before)

    def test_ctrl_c_during_the_tune_sleeps_until_the_next_output(self):
        with tempfile.TemporaryDirectory() as directory:
            shutil.copy(SCORES, os.path.join(directory, "enkka.dat"))
            silent = dict(os.environ, PULSE_SERVER="unix:/nowhere",
                          PALLEROKAMU_LIST=os.path.join(directory, "enkka.dat"))
            with PtyTerminal([GAME], cwd=directory, env=silent) as t:
                t.wait_for_text("< B U T T O N I I >")  # the build-up is over: the tune plays
                t.send("\x03")
                before = cpu_seconds(t.process.pid)
                t.pump(3.0)
                self.assertLess(cpu_seconds(t.process.pid) - before, 0.3,
                                "a pending Ctrl-Break must not make the pauses spin")
                self.assertIsNone(t.process.poll(), "the tune loop writes nothing, so the game goes on")
                t.send("x")  # ends the tune; the splash's first output acts on the break
                self.assertEqual(t.finish(timeout=20), STATUS["ctrl_break"])
                self.assertEqual(t.settings_now(), t.settings_before)


if __name__ == "__main__":
    unittest.main()
