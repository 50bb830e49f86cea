"""The game's terminal on other kinds of terminal than the usual one: a vt100, whose terminfo
strings carry padding marks, gets none of them written out and is given back as found, on every
way out; and the PC colours come from what the terminal says of itself (COLORTERM, XTERM_VERSION)
as well as from its TERM, except inside tmux or screen; where its palette is set (through screen
too), the cells show the PC colours themselves (screen's bright ones through bold)."""

import sys
import tempfile
import unittest

from pty_terminal import PtyTerminal

PROBE = sys.argv.pop(1)

BROWN_ROW, YELLOW_ROW = 6, 14  # the probe's colour lines "fg6 ..." and "fg14 ..."

#  TERM              what the terminal says                       brown      yellow     yellow bold
COLOURS = [
    ("xterm",          {},                                          "aa5500",  "ffff55",  False),
    ("xterm",          {"XTERM_VERSION": "XTerm(379)"},             "aa5500",  "ffff55",  False),
    ("xterm",          {"COLORTERM": "truecolor"},                  "aa5500",  "ffff55",  False),
    ("xterm-256color", {"COLORTERM": "24bit"},                      "aa5500",  "ffff55",  False),
    ("xterm-256color", {},                                          "aa5500",  "ffff55",  False),
    ("xterm-256color", {"TERM_PROGRAM": "Apple_Terminal"},          "af5f00",  "ffff5f",  False),
    ("xterm",          {"COLORTERM": "truecolor", "TMUX": "/tmp/t"}, "af5f00",  "ffff5f",  False),
    ("screen",         {"XTERM_VERSION": "XTerm(379)"},             "aa5500",  "aa5500",  True),
]


class Terminals(unittest.TestCase):
    def test_a_vt100_gets_no_padding_marks_and_is_given_back_as_found(self):
        for name, key in (("exit 0", "q"), ("Ctrl-C", "\x03"), ("crash", "c")):
            with self.subTest(name), tempfile.TemporaryDirectory() as directory, \
                    PtyTerminal([PROBE, "ways-out"], term="vt100", cwd=directory) as t:
                t.wait_for_text("toinen rivi")
                t.send(key)
                t.finish()
                self.assertNotIn(b"$<", bytes(t.output))
                self.assertEqual(t.settings_now(), t.settings_before)
                if name != "crash":
                    self.assertIn("Elukkasi painaa 250 kg", t.text(), "the last picture stays")

    def test_colours_follow_what_the_terminal_says_of_itself(self):
        for term, announce, brown, yellow, bold in COLOURS:
            with self.subTest(term=term, announce=announce), \
                    PtyTerminal([PROBE, "colours"], term=term, announce=announce) as t:
                t.wait_for_text("BLINK")
                self.assertEqual(t.row(BROWN_ROW)[:3], "fg6")
                self.assertEqual(t.cell(0, BROWN_ROW).fg, brown)
                self.assertEqual(t.cell(0, YELLOW_ROW).fg, yellow)
                self.assertEqual(t.cell(0, YELLOW_ROW).bold, bold)
                t.send("q")
                self.assertEqual(t.finish(), 0)
                self.assertEqual(t.settings_now(), t.settings_before)


if __name__ == "__main__":
    unittest.main()
