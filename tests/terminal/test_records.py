"""Recorded games on a terminal: records of the catalog (made by the sim and by the page) replay
through a pty to the sim's pictures in their order and ends as the record did, never writing the list or keeping a record; a game
played on the terminal is kept as a record in the player's data folder, and with --record where the
player says, and its replay ends on the picture the game ended on; a replay that parts from its
record stops there with one line and its own status; Ctrl-C ends a replay at once; a record that
cannot be replayed is one line and status 1, before anything is drawn."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from pc_tables import pc_tables
from pty_terminal import PtyTerminal

STATUS = pc_tables()["status"]

GAME = sys.argv.pop(1)
SCORES = sys.argv.pop(1)
RECORDS = sys.argv.pop(1)

# The glyphs that a 40-column cell shows twice (block graphics and shades), else followed by a blank.
DOUBLED = set(bytes(range(176, 224)).decode("cp437"))


def golden_pictures(name):
    """The pictures of a catalog record, in the order shown, each as its 25 rows of text as a
    terminal of 80 columns shows them (a solid block is a blank in its colour)."""
    with open(os.path.join(RECORDS, name + ".screens.txt"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    pictures, by_moment, at = [], {}, 0
    while at < len(lines) and lines[at]:
        head = re.match(r"@ (\d+) ms: (?:as at (\d+) ms|(\d+) columns)", lines[at])
        if head.group(2):
            picture = by_moment[head.group(2)]
            at += 1
        else:
            rows = lines[at + 1:at + 26]
            if head.group(3) == "40":
                rows = ["".join(c * 2 if c in DOUBLED else c + " " for c in row) for row in rows]
            picture = [row.replace("█", " ").rstrip() for row in rows]
            at += 26
        by_moment[head.group(1)] = picture
        pictures.append(picture)
    return pictures


def shown(t):
    return [t.row(y).rstrip() for y in range(25)]


def fits(seen, picture):
    """A picture the terminal showed is the sim's where it shows anything: a blinking cell in its
    dark phase, or a picture half sent, shows blanks."""
    return all(all(s == " " or (i < len(g) and g[i] == s) for i, s in enumerate(row))
               for row, g in zip(seen, picture))


class Records(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        shutil.copy(SCORES, os.path.join(self.folder, "enkka.dat"))
        self.data_home = os.path.join(self.folder, "data")
        self.env = dict(os.environ, PULSE_SERVER="unix:/nowhere", XDG_DATA_HOME=self.data_home,
                        PALLEROKAMU_LIST=os.path.join(self.folder, "enkka.dat"))

    def tearDown(self):
        shutil.rmtree(self.folder)

    def kept(self):
        folder = os.path.join(self.data_home, "pallerokamu", "records")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def replay(self, record, speed, watch=None, term="xterm-256color"):
        """Replays `record` and returns its status, its last picture and every byte it wrote;
        `watch` is given each picture the terminal shows on the way."""
        with PtyTerminal([GAME, "--replay", record, "--speed", str(speed)], cwd=self.folder, env=self.env,
                         term=term) as t:
            end = time.monotonic() + 120
            while t.process.poll() is None and time.monotonic() < end:
                t.pump(0.02)
                if watch:
                    watch(shown(t))
            status = t.finish(timeout=10)
            self.assertEqual(t.stderr(), "")
            return status, shown(t), bytes(t.output)

    def replay_to_the_sims_pictures(self, name, term="xterm-256color"):
        """Replays the catalog's record `name`, each picture seen checked against the sim's in
        order; returns every byte the replay wrote."""
        pictures = golden_pictures(name)
        with open(os.path.join(RECORDS, name + ".record")) as f:
            status = int(re.search(r"^end \d+ (\d+)$", f.read(), re.M).group(1))
        matched = []  # the place in the sim's pictures of each picture seen

        def watch(seen):
            if sum(len(row.strip()) for row in seen) < 20:
                return  # a blank or all but blank screen fits anything
            start = matched[-1] if matched else 0
            place = next((i for i in range(start, len(pictures)) if fits(seen, pictures[i])), None)
            self.assertIsNotNone(place, "a picture the sim never showed after picture %d:\n%s"
                                 % (start, "\n".join(seen)))
            matched.append(place)

        got, last, output = self.replay(os.path.join(RECORDS, name + ".record"), 20, watch, term)
        self.assertEqual(got, status)
        self.assertGreater(len(set(matched)), 10, "the replay was seen picture by picture")
        # The last picture (up to the cursor's row) stays above the prompt.
        self.assertIn("\n".join(last).strip("\n"), "\n".join(pictures[-1]))
        return output

    def test_catalog_records_show_the_sims_pictures_in_order_and_end_as_recorded(self):
        for name in ("thirst", "want_of_meat", "page_chicken_and_ctrl_c"):
            with self.subTest(name):
                self.replay_to_the_sims_pictures(name)
        with open(os.path.join(self.folder, "enkka.dat"), "rb") as f, open(SCORES, "rb") as shipped:
            self.assertEqual(f.read(), shipped.read(), "a replay never writes the list")
        self.assertEqual(self.kept(), [], "a replay is not kept as a record")

    def test_terminals_with_fewer_controls_show_the_same_pictures_without_them(self):
        """An entry without the erase of characters, the erase to the row's end, the column move
        and the repeat, and GNU screen's, which has neither the erase of characters nor the repeat
        nor the erase in colour: each gets only the controls its entry has, and xterm's the repeat
        too."""
        controls = {"ech": b"X", "el": b"K", "hpa": b"G", "rep": b"b"}
        terminfo = os.path.join(self.folder, "terminfo")
        source = os.path.join(self.folder, "fewer.src")
        with open(source, "w") as f:
            f.write("fewer|xterm-256color with fewer controls,\n\tech@, el@, hpa@, rep@, use=xterm-256color,\n")
        subprocess.run(["tic", "-x", "-o", terminfo, source], check=True, capture_output=True)
        self.env["TERMINFO"] = terminfo
        for term in ("fewer", "screen", "xterm-256color"):
            with self.subTest(term):
                entry = subprocess.run(["infocmp", "-1", term], capture_output=True, text=True, check=True,
                                       env=self.env).stdout
                has = {controls[name] for name in controls if re.search(r"^\s%s=" % name, entry, re.M)}
                output = self.replay_to_the_sims_pictures("thirst", term)
                used = set(re.findall(rb"\x1b\[[0-9;]*([XKGb])", output))
                self.assertLessEqual(used, has)
                if term == "xterm-256color":
                    self.assertIn(b"b", used, "the repeat is used where the entry has it")

    def test_a_game_played_here_is_kept_and_replays_to_its_last_picture(self):
        asked = os.path.join(self.folder, "mine.record")
        with PtyTerminal([GAME, "--mute", "--record", asked], cwd=self.folder, env=self.env) as t:
            t.wait_for_text("P A L L E R O K A M U")
            t.send("x")
            t.wait_for_text("R E S T A R T T E D", timeout=25)
            t.send("\rk")
            t.wait_for(lambda s: "  00  " in s.text(), timeout=10, what="the stage 1 creature")
            t.send("\x03")
            self.assertEqual(t.finish(timeout=20), STATUS["ctrl_break"])
            played = shown(t)
        kept = self.kept()
        self.assertEqual(len(kept), 1)
        with open(asked) as f, open(os.path.join(self.data_home, "pallerokamu", "records", kept[0])) as k:
            record = f.read()
            self.assertEqual(record, k.read())
        # The start names its date and offset from UTC; the first turn's weight is a checkpoint.
        self.assertRegex(record, r"\Apallerokamu record 2\nversion \S+\n"
                                 r"start \d\d:\d\d:\d\d\.\d\d \d{4}-\d\d-\d\d [+-]\d\d:\d\d\n")
        self.assertRegex(record, r"\nturn \d+ 20\n")
        self.assertRegex(record, r"\nbreak \d+\nend 0 255\n\Z")
        self.assertLess(len(record), 300)
        status, last, _ = self.replay(asked, 10)
        self.assertEqual(status, STATUS["ctrl_break"])
        self.assertEqual(last, played)

    def test_only_the_last_twenty_records_are_kept(self):
        folder = os.path.join(self.data_home, "pallerokamu", "records")
        os.makedirs(folder)
        for day in range(1, 21):
            with open(os.path.join(folder, "2020-01-%02d_10-00-00.record" % day), "w") as f:
                f.write("old")
        with PtyTerminal([GAME, "--mute"], cwd=self.folder, env=self.env) as t:
            t.wait_for_text("P A L L E R O K A M U")
            t.send("\x03x")
            self.assertEqual(t.finish(timeout=20), STATUS["ctrl_break"])
        kept = self.kept()
        self.assertEqual(len(kept), 20)
        self.assertNotIn("2020-01-01_10-00-00.record", kept, "the oldest went")
        self.assertIn("2020-01-02_10-00-00.record", kept)

    def test_a_record_the_game_parts_from_ends_there_with_one_line_and_a_status_of_its_own(self):
        parted = os.path.join(RECORDS, "parted", "heavier_at_turn_3.record")
        with open(parted) as f:
            says = int(re.findall(r"^turn \d+ (\d+)$", f.read(), re.M)[2])  # 5 kg more than the game's
        with PtyTerminal([GAME, "--mute", "--replay", parted, "--speed", "50"], cwd=self.folder, env=self.env) as t:
            self.assertEqual(t.finish(timeout=60), STATUS["out_of_step"])
            self.assertEqual(t.stderr(), "pallerokamu: the record and the game part at turn 3: "
                                         "the record says %d kg, the game %d kg\n" % (says, says - 5))
            self.assertIn("Elukkasi painaa %d kg" % (says - 5), "\n".join(shown(t)),
                          "the game's picture stays where it parted")

    def test_ctrl_c_ends_a_replay_at_once(self):
        with PtyTerminal([GAME, "--replay", os.path.join(RECORDS, "thirty_menus.record")], cwd=self.folder,
                         env=self.env) as t:
            t.wait_for_text("P A L L E R O K A M U")
            time.sleep(1)  # the tune plays: a pause of the game
            sent = time.monotonic()
            t.send("1\x03")
            self.assertEqual(t.finish(timeout=10), STATUS["ctrl_break"])
            self.assertLess(time.monotonic() - sent, 1.5)

    def test_a_record_that_cannot_be_replayed_is_one_line_and_status_1(self):
        bad = os.path.join(self.folder, "bad.record")
        newer = os.path.join(self.folder, "newer.record")
        with open(bad, "w") as f:
            f.write("pallerokamu record 1\nversion 1.0.0\nstart 10:00:00.00\n5 %4\nend 0 0\n")
        with open(newer, "w") as f:
            f.write("pallerokamu record 7\n")
        for path, says in ((bad, bad + ": line 4: a % is followed by two hexadecimal digits"),
                           (newer, newer + ": line 1: a record of format 7, from a newer pallerokamu"),
                           (self.folder, self.folder + ": Is a directory"),
                           (os.path.join(self.folder, "none"), "No such file or directory")):
            with self.subTest(path):
                result = subprocess.run([GAME, "--replay", path], capture_output=True, text=True, timeout=10,
                                        env=self.env, stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertIn(says, result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)


    def test_no_byte_of_a_file_name_reaches_the_terminal(self):
        # A record dropped in a shared folder under a name that clears the screen, sets the title,
        # writes the clipboard (OSC 52) and holds a bell and C1 controls; and --record aimed at such
        # a name in a folder that is not there. Standard error, which is the terminal, gets each
        # name escaped.
        hostile = b"\x1b[2J\x1b]0;pwned\x07\x1b]52;c;cm0gLXJmIH4=\x07\xc2\x9b6n\x9d0;x\x9c.record"
        dropped = os.path.join(os.fsencode(self.folder), hostile)
        with open(dropped, "w") as f:
            f.write("pallerokamu record 1\nversion 1.0.0\nstart 10:00:00.00\n\x1b]0;owned\x07 x\nend 0 0\n")
        missing = os.path.join(os.fsencode(self.folder), b"missing", hostile)
        replayed = subprocess.run([os.fsencode(GAME), b"--replay", dropped], capture_output=True, timeout=10,
                                  env=self.env, stdin=subprocess.DEVNULL)
        with PtyTerminal([os.fsencode(GAME), b"--mute", b"--record", missing], cwd=self.folder, env=self.env) as t:
            t.wait_for_text("P A L L E R O K A M U")
            t.send("\x03x")
            t.finish(timeout=20)
            recorded = t.process.stderr.read()
        for what, said in (("--replay", replayed.stderr), ("--record", recorded)):
            with self.subTest(what):
                self.assertIn(b"\\x1b]0;pwned\\x07", said)
                self.assertEqual([byte for byte in said if byte < 0x20 and byte != 0x0a or byte >= 0x7f], [])
        self.assertIn(b"line 4", replayed.stderr)
        self.assertNotIn(b"owned\x07", replayed.stderr)

if __name__ == "__main__":
    unittest.main()
