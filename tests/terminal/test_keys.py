"""The key table through a terminal emulator: what an xterm sends for each key arrives as the PC
key codes, Esc alone within the escape delay, and a long paste whole and in order."""

import os
import re
import random
import subprocess
import sys
import time
import unittest

from pty_terminal import PtyTerminal

PROBE = sys.argv.pop(1)

# what the terminal sends      the PC codes the program reads
KEYS = [
    ("ä",         "132"),
    ("Ä",         "142"),
    ("ö",         "148"),
    ("a",         "97"),
    ("\x1bOA",    "0 72"),   # up, in the keypad mode that curses asks for
    ("\x1bOB",    "0 80"),   # down
    ("\x1bOD",    "0 75"),   # left
    ("\x1bOC",    "0 77"),   # right
    ("\x1bOP",    "0 59"),   # F1
    ("\x1b[21~",  "0 68"),   # F10
    ("\x1bOH",    "0 71"),   # Home
    ("\x1bOF",    "0 79"),   # End
    ("\x1b[1~",   "0 71"),   # Home as tmux and PuTTY send it
    ("\x1b[4~",   "0 79"),   # End, likewise
    ("\x1b[7~",   "0 71"),   # Home as rxvt sends it
    ("\x1b[8~",   "0 79"),   # End, likewise
    ("\x1b[H",    "0 71"),   # Home in the normal cursor mode
    ("\x1b[F",    "0 79"),   # End, likewise
    ("\x1b[5~",   "0 73"),   # Page Up
    ("\x1b[3~",   "0 83"),   # Delete
    ("\x1b[23~",  "0 133"),  # F11
    ("\x1b[24~",  "0 134"),  # F12: no Esc, no [24~ typed into a name, no meal ordered
    ("\x1b[1;5C", "0 116"),  # Ctrl-Right
    ("\x1b[1;5D", "0 115"),  # Ctrl-Left
    ("\x1b[1;2P", "0 84"),   # Shift-F1
    ("\x1bq",     "0 16"),   # Alt-Q
    ("\x1b[200~", None),     # the marks around a bracketed paste
    ("\x1b[201~", None),
    ("\x1b[<0;3;4M", None),  # a mouse report
    ("\x1b[?99;99;99;99;99;99;99;99;99;99;99;99;99;99;99;99;99x", None),  # unknown, and long
    ("\x7f",      "8"),      # Backspace as most terminals send it
    ("\x08",      "8"),      # and as some do
    ("\r",        "13"),     # Enter
    ("\t",        "9"),
    ("€",         None),     # no CP437 code: dropped
]


def last_code_line(t):
    lines = [line.rstrip() for line in t.text().split("\n") if line.strip()]
    return lines[-1]


class Keys(unittest.TestCase):
    def test_each_key_arrives_as_its_pc_codes(self):
        with PtyTerminal([PROBE, "keys"]) as t:
            t.wait_for_text("keys")
            for sent, codes in KEYS:
                t.send(sent)
                if codes is None:
                    t.pump(0.2)
                    continue
                t.wait_for(lambda t: last_code_line(t) == codes, 5, f"{codes} for {sent!r}")
                t.send("z")  # a separator, so the same codes twice are seen twice
                t.wait_for(lambda t: last_code_line(t) == "122", 5, "the separator")
            self.assertNotIn("8364", t.text())
            self.assertNotIn("27", [line.strip() for line in t.text().split("\n")])
            t.kill(15)
            t.finish()

    def test_no_eight_bit_input_mode_is_asked_for(self):
        # xterm's meta mode would outlive the program: nothing at the end turns it off
        with PtyTerminal([PROBE, "keys"]) as t:
            t.wait_for_text("keys")
            t.send("ä")
            t.wait_for(lambda t: last_code_line(t) == "132", 5, "ä")
            t.kill(15)
            t.finish()
            self.assertNotIn(b"\x1b[?1034h", t.output)

    def test_a_character_whose_bytes_come_apart_arrives_whole(self):
        with PtyTerminal([PROBE, "keys"]) as t:
            t.wait_for_text("keys")
            t.send(b"\xc3")
            t.pump(0.1)  # the program reads the lead byte alone
            t.send(b"\xa4")
            t.wait_for(lambda t: last_code_line(t) == "132", 5, "ä from two reads")
            t.kill(15)
            t.finish()

    def test_escape_alone_arrives_within_the_escape_delay(self):
        with PtyTerminal([PROBE, "keys"]) as t:
            t.wait_for_text("keys")
            start = time.monotonic()
            t.send("\x1b")
            t.wait_for(lambda t: last_code_line(t) == "27", 5, "Esc")
            self.assertLess(time.monotonic() - start, 0.5)
            t.kill(15)
            t.finish()

    def test_a_paste_of_100000_characters_arrives_whole_and_in_order(self):
        # ASCII among two- and three-byte characters, sent in chunks of an odd size with gaps, so
        # that the program reads many characters in two parts
        alphabet = "abcdefghijklmnopqrstuvwxyz 0123456789.,äöÄÖåÅéü½ß░▒█▀"
        generator = random.Random(7)
        text = "".join(generator.choice(alphabet) for _ in range(100_000))
        cp437 = text.encode("cp437")
        digest = 2166136261
        for byte in cp437:
            digest = ((digest ^ byte) * 16777619) & 0xFFFFFFFF
        high = sum(1 for byte in cp437 if byte >= 0x80)
        utf8 = text.encode("utf-8")
        chunk = 997
        split = sum(1 for at in range(chunk, len(utf8), chunk) if utf8[at] & 0xC0 == 0x80)
        self.assertGreater(split, 20)
        with PtyTerminal([PROBE, "paste"]) as t:
            t.wait_for_text("ready")
            for at in range(0, len(utf8), chunk):
                t.send(utf8[at:at + chunk])
                time.sleep(0.002)
            t.wait_for_text(f"100000 {digest} {high}", timeout=120)
            t.send("q")
            self.assertEqual(t.finish(), 0)

LATIN_1 = "fi_FI.ISO-8859-1"


def latin_1_environment(test):
    """The environment of a Finnish Latin-1 locale, made with localedef where it is missing (as
    root; otherwise the test is skipped)."""
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    if "fi_FI.iso88591" not in listed:
        if os.geteuid() != 0:
            test.skipTest(f"the locale {LATIN_1} is missing, and only root can make it (localedef)")
        made = subprocess.run(["localedef", "-i", "fi_FI", "-f", "ISO-8859-1", LATIN_1], capture_output=True)
        if made.returncode not in (0, 1):  # 1: made, with warnings
            test.skipTest(f"localedef cannot make {LATIN_1} (the package locales has its sources)")
    environment = {name: value for name, value in os.environ.items() if not name.startswith("LC_")}
    return dict(environment, LANG=LATIN_1)


class Latin1Locale(unittest.TestCase):
    def test_keys_are_read_and_the_screen_written_in_the_locales_own_character_set(self):
        env = latin_1_environment(self)
        with PtyTerminal([PROBE, "keys"], env=env) as t:
            t.stream.use_utf8 = False  # the terminal of this locale reads and writes Latin-1
            t.wait_for_text("keys")
            t.send(b"P\xf6r\xe4")  # Pörä
            t.wait_for(lambda t: [t.row(y).strip() for y in range(1, 5)] == ["80", "148", "114", "132"], 5,
                       "ö and ä as their CP437 codes")
            t.kill(15)
            t.finish()
        with PtyTerminal([PROBE, "forty"], env=env) as t:
            t.stream.use_utf8 = False
            t.wait_for_text("Z")
            # A b, the shades, the full, upper and lower blocks, ä: each cell twice as wide; the full
            # block is a blank in its yellow, as in every character set
            self.assertEqual(t.row(0)[:18], "A b ..::%%  ¯¯__ä ")
            self.assertEqual([t.cell(x, 0).bg for x in (10, 11)], [t.cell(0, 0).fg] * 2)
            self.assertNotIn(b"\xc3", t.output)  # no UTF-8
            t.send("q")
            self.assertEqual(t.finish(), 0)
            last_picture = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", t.output.decode("latin-1"))
            self.assertIn("A b ..::%%  ¯¯__ä", last_picture)  # the last picture too


if __name__ == "__main__":
    unittest.main()
