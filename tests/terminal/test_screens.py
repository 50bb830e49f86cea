"""Scripted screens read back cell by cell through a terminal emulator: glyphs, columns, colours
by terminal type, blinking, centring, the too-small message and file lines full of escapes."""

import os
import sys
import tempfile
import time
import unittest

from pc_tables import pc_tables
from pty_terminal import PtyTerminal

STATUS = pc_tables()["status"]
BLINK = pc_tables()["blink"]

PROBE = sys.argv.pop(1)

# The PC colour -> what an xterm-256color terminal shows: the PC's own, in palette entries set to
# them; and where the palette is not set (GNU screen's 256-colour entry) the nearest fixed entry.
PC = [colour[1:] for colour in pc_tables()["palette"]]
XTERM256 = ["000000", "0000af", "00af00", "00afaf", "af0000", "af00af", "af5f00", "a8a8a8",
            "585858", "5f5fff", "5fff5f", "5fffff", "ff5f5f", "ff5fff", "ffff5f", "ffffff"]
# The PC colour -> an 8-colour terminal's colour name and bold.
ANSI8 = [(name, bright) for bright in (False, True)
         for name in ("black", "blue", "green", "cyan", "red", "magenta", "brown", "white")]


def probe(script, **kwargs):
    return PtyTerminal([PROBE, script], **kwargs)


class Colours(unittest.TestCase):
    def check_rows(self, t, foreground, background, solid):
        """Each colour's row of glyphs; a █ that `solid` says is drawn as a blank in its colour
        shows that colour as its background."""
        for fg in range(16):
            label = f"fg{fg} ░▒▓█▀▄"
            block = label.index("█")
            shown = label.replace("█", " ") if solid(fg) else label
            self.assertEqual(t.row(fg)[:len(label)], shown)
            for x in range(len(label)):
                if x == block and solid(fg):
                    self.assertEqual(background(t.cell(x, fg)), background_of(fg), (fg, x))
                    continue
                self.assertEqual(foreground(t.cell(x, fg)), foreground_of(fg), (fg, x))
                self.assertEqual(background(t.cell(x, fg)), background_of(0), (fg, x))
        for bg in range(8):
            label = f"bg{bg} ░▒▓█"
            shown = label.replace("█", " ") if solid(15) else label
            self.assertEqual(t.row(16 + bg)[:len(label)], shown)
            for x in range(len(label) - 1):
                self.assertEqual(background(t.cell(x, 16 + bg)), background_of(bg), (bg, x))
                self.assertEqual(foreground(t.cell(x, 16 + bg)), foreground_of(15), (bg, x))

    def test_every_colour_exact_where_the_palette_is_set(self):
        global foreground_of, background_of
        foreground_of = background_of = lambda c: PC[c]
        for term in ("xterm-256color", "xterm"):
            with self.subTest(term), probe("colours", term=term) as t:
                t.wait_for_text("still")
                self.check_rows(t, lambda c: c.fg, lambda c: c.bg, solid=lambda c: True)
                self.assertTrue(all(not t.cell(x, 0).bold for x in range(10)))
                t.send("q")
                self.assertEqual(t.finish(), 0)
                self.assertEqual(t.screen.palette, {}, "the palette is given back")

    def test_every_colour_on_a_256_colour_terminal(self):
        global foreground_of, background_of
        foreground_of = background_of = lambda c: XTERM256[c]
        with probe("colours", term="screen-256color") as t:
            t.wait_for_text("still")
            self.check_rows(t, lambda c: c.fg, lambda c: c.bg, solid=lambda c: True)
            self.assertTrue(all(not t.cell(x, 0).bold for x in range(10)))
            t.send("q")
            self.assertEqual(t.finish(), 0)

    def test_every_colour_on_an_8_colour_terminal(self):
        global foreground_of, background_of
        foreground_of = lambda c: ANSI8[c]
        background_of = lambda c: ANSI8[c][0]
        with probe("colours", term="linux") as t:
            t.wait_for_text("still")
            self.check_rows(t, lambda c: (c.fg, c.bold), lambda c: c.bg, solid=lambda c: c < 8)
            t.send("q")
            self.assertEqual(t.finish(), 0)

    def test_blinking_is_done_by_the_program_at_the_vga_rate(self):
        with probe("colours") as t:
            t.wait_for_text("still")
            # The rate is what a player sees. A machine loaded twice over may hold the game or this
            # test past an edge or two (the game then draws the phase of the moment, so the rate
            # stays): the test looks until it has seen six half periods, for up to ten seconds.
            shown, changes, start = None, [], time.monotonic()
            while len(changes) < 8 and time.monotonic() - start < 10.0:
                t.pump(0.01)
                row = t.row(24)
                self.assertEqual(row[5:11], " still")
                now = row[:5] == "BLINK"
                if now != shown:
                    self.assertIn(row[:5], ("BLINK", "     "))
                    changes.append(time.monotonic())
                    shown = now
            halves = [b - a for a, b in zip(changes[1:], changes[2:])]
            self.assertGreaterEqual(len(halves), 5, changes)
            median = sorted(halves)[len(halves) // 2]
            self.assertAlmostEqual(median, BLINK["text_frames"] / BLINK["frame_hz"], delta=0.05)
            self.assertEqual(t.cell(0, 24).fg, PC[14])
            t.send("q")
            self.assertEqual(t.finish(), 0)


class Geometry(unittest.TestCase):
    def test_forty_columns_doubled_and_centred_in_a_larger_terminal(self):
        with probe("forty", columns=100, rows=30) as t:
            t.wait_for_text("Z")
            left, top = 10, 2
            self.assertEqual(t.row(top)[left:left + 20], "A b ░░▒▒▓▓  ▀▀▄▄ä   ")  # █ as yellow blanks
            self.assertEqual((t.cell(left + 10, top).bg, t.cell(left + 11, top).bg), (PC[14],) * 2)
            self.assertEqual(t.row(top)[:left], " " * left)
            self.assertEqual(t.row(top + 24)[left + 76:left + 80], "Z   ")
            for x in [*range(left, left + 10), *range(left + 12, left + 80)]:
                self.assertEqual(t.cell(x, top).bg, PC[1], x)
                self.assertEqual(t.cell(x, top + 24).bg, PC[1], x)
            self.assertEqual(t.cell(left, top).fg, PC[14])
            for x, y in ((left - 1, top), (left + 80, top), (left, top - 1), (left, top + 25)):
                self.assertEqual(t.cell(x, y).bg, "default", (x, y))
            # the cursor at column 3 of row 2, in terminal columns
            self.assertEqual((t.screen.cursor.x, t.screen.cursor.y), (left + 4, top + 1))
            t.send("q")
            self.assertEqual(t.finish(), 0)

    def test_too_small_a_terminal_shows_a_message_while_the_game_holds(self):
        message = "Pääte on liian pieni: tarvitaan vähintään 80×20 merkkiä."
        with probe("blue", columns=70, rows=20) as t:
            t.wait_for_text(message)
            self.assertEqual(t.row(9), " " * 7 + message + " " * 7)
            t.resize(100, 30)
            t.wait_for_text("bottom")
            self.assertNotIn("Pääte", t.text())
            self.assertEqual(t.row(2)[10:18], "top left")
            self.assertEqual(t.row(26)[82:90], "bottom  ")
            self.assertTrue(all(t.cell(x, y).bg == PC[1] for x in range(10, 90) for y in range(2, 27)))
            t.resize(60, 24)
            t.wait_for(lambda t: "80×20 merkkiä." in t.text(), what="the message again")
            t.send("q")  # the key waits while the picture cannot be seen
            t.pump(0.5)
            self.assertIsNone(t.process.poll())
            t.resize(80, 25)
            self.assertEqual(t.finish(), 0)

    def test_ctrl_c_ends_the_game_at_once_while_the_terminal_is_too_small(self):
        with probe("blue", columns=79, rows=24) as t:
            t.wait_for_text("Pääte on liian pieni")
            t.send("\x03")
            self.assertEqual(t.finish(), STATUS["ctrl_break"])
            self.assertEqual(t.settings_now(), t.settings_before)

    def test_fewer_rows_leave_out_blank_edge_rows_then_the_row_farthest_from_the_cursor(self):
        # "top left" on row 1, the cursor on row 2, "bottom" on row 25 and blank rows above it
        for rows in (24, 23, 20):
            with self.subTest(rows=rows), probe("blue", columns=80, rows=rows) as t:
                t.wait_for_text("top left")
                self.assertNotIn("Pääte", t.text())
                self.assertNotIn("bottom", t.text())
                self.assertEqual(t.row(0)[:8], "top left")
                self.assertEqual((t.screen.cursor.x, t.screen.cursor.y), (0, 1))
                self.assertTrue(all(t.cell(x, rows - 1).bg == PC[1] for x in range(80)))
                t.send("q")
                self.assertEqual(t.finish(), 0)
        with probe("blue", columns=80, rows=19) as t:
            t.wait_for_text("Pääte on liian pieni")
            t.send("q")
            t.resize(80, 20)
            self.assertEqual(t.finish(), 0)

    def test_80_columns_fill_an_80x25_terminal_with_the_cursor_where_the_screen_has_it(self):
        with probe("blue") as t:
            t.wait_for_text("bottom")
            self.assertEqual(t.row(0)[:8], "top left")
            self.assertEqual(t.row(24)[72:], "bottom  ")
            self.assertEqual((t.screen.cursor.x, t.screen.cursor.y), (0, 1))
            t.send("q")
            self.assertEqual(t.finish(), 0)


class FileLines(unittest.TestCase):
    def test_escape_sequences_in_a_file_show_as_glyphs(self):
        with tempfile.TemporaryDirectory() as directory:
            with open(os.path.join(directory, "escapes.txt"), "wb") as f:
                f.write(b"\x1b[2J\x1b[H\x1b]0;title\x07\x1b[31mred\x1b[0m\x0e\x9b2J\x1bc end\r\n")
            with probe("file", cwd=directory) as t:
                t.wait_for_text("END")
                self.assertEqual(t.row(0).rstrip(), "MARKER")
                self.assertEqual(t.row(1).rstrip(), "←[2J←[H←]0;title←[31mred←[0m♫¢2J←c end")
                self.assertEqual(t.row(2).rstrip(), "END")
                self.assertEqual(t.screen.bells, 1)  # byte 7 rings the bell and shows nothing
                self.assertEqual(t.cell(0, 1).fg, PC[7])
                t.send("q")
                self.assertEqual(t.finish(), 0)


if __name__ == "__main__":
    unittest.main()
