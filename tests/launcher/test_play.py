"""The launcher as installed: the player's own high-score file in the XDG data folder, or the one
the player chose, seeded from the shipped one only when missing, all or nothing, and never
overwritten, and handed to the game with the launcher's arguments; a setgid game is left to the
machine's list; asked for its help, its version or with a wrong option, it touches nothing."""

import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

PLAY = sys.argv.pop(1)
GAME = sys.argv.pop(1)
SHIPPED = b"Enkkalista\r\n"

# Stands in for the game: tells which list it was given (the folder it was started in when none)
# and what that list held; where its files are, the real game tells.
FAKE_GAME = """#!/bin/sh
[ "${1:-}" != --where ] || exec "$GAME" "$@"
if [ -n "${PALLEROKAMU_LIST:-}" ]; then dirname "$PALLEROKAMU_LIST"; else pwd; fi > "$REPORT"
for a in "$@"; do printf '%s|' "$a"; done >> "$REPORT"
echo >> "$REPORT"
cat "${PALLEROKAMU_LIST:-/nonexistent}" >> "$REPORT" 2>/dev/null || true
"""


class Launcher(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        prefix = os.path.join(self.root, "prefix")
        for folder in ("games", "lib/games/pallerokamu", "share/games/pallerokamu"):
            os.makedirs(os.path.join(prefix, folder))
        self.play = os.path.join(prefix, "games", "pallerokamu")
        shutil.copy(PLAY, self.play)
        shutil.copy(os.path.join(os.path.dirname(PLAY), "packaging/seed-list"),
                    os.path.join(prefix, "lib/games/pallerokamu"))
        game = self.game = os.path.join(prefix, "lib/games/pallerokamu/pallerokamu")
        with open(game, "w") as f:
            f.write(FAKE_GAME)
        os.chmod(game, stat.S_IRWXU)
        self.shipped = os.path.join(prefix, "share/games/pallerokamu/enkka.dat")
        with open(self.shipped, "wb") as f:
            f.write(SHIPPED)
        self.home = os.path.join(self.root, "home of player")
        os.makedirs(self.home)
        self.report = os.path.join(self.root, "report")

    def tearDown(self):
        shutil.rmtree(self.root)

    def launch(self, *arguments, **env):
        environment = {"PATH": os.environ["PATH"], "HOME": self.home, "REPORT": self.report, "GAME": GAME, **env}
        environment = {name: value for name, value in environment.items() if value is not None}
        result = subprocess.run([self.play, *arguments], env=environment, cwd=self.root,
                                capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        with open(self.report, "rb") as f:
            folder, given, scores = f.read().split(b"\n", 2)
        self.assertEqual(given.decode(), "".join(a + "|" for a in arguments), "arguments passed on")
        return folder.decode(), scores

    def test_seeds_the_players_copy_once_and_hands_it_to_the_game(self):
        folder, scores = self.launch()
        self.assertEqual(folder, os.path.join(self.home, ".local/share/pallerokamu"))
        self.assertEqual(scores, SHIPPED)
        with open(os.path.join(folder, "enkka.dat"), "ab") as f:
            f.write(b"ABC Painolla 215\r\n")
        _, scores = self.launch()
        self.assertEqual(scores, SHIPPED + b"ABC Painolla 215\r\n", "never overwritten")

    def test_xdg_data_home_is_used_when_absolute_and_ignored_when_relative(self):
        data = os.path.join(self.root, "data")
        folder, _ = self.launch(XDG_DATA_HOME=data)
        self.assertEqual(folder, os.path.join(data, "pallerokamu"))
        folder, _ = self.launch(XDG_DATA_HOME="relative/data")
        self.assertEqual(folder, os.path.join(self.home, ".local/share/pallerokamu"))
        self.assertFalse(os.path.exists(os.path.join(self.root, "relative")))

    def test_a_relative_or_missing_home_gives_the_users_own(self):
        own = os.path.expanduser("~" + pwd.getpwuid(os.getuid()).pw_name)
        expected = os.path.join(own, ".local/share/pallerokamu")
        existed = os.path.exists(expected)
        try:
            for home in ("relative home", None):
                with self.subTest(home=home):
                    folder, _ = self.launch(HOME=home)
                    self.assertEqual(folder, expected)
                    self.assertFalse(os.path.exists(os.path.join(self.root, "relative home")))
        finally:
            if not existed:
                shutil.rmtree(expected, ignore_errors=True)

    def test_a_data_home_that_is_a_file_still_starts_the_game(self):
        data = os.path.join(self.root, "a file")
        with open(data, "wb"):
            pass
        folder, scores = self.launch(XDG_DATA_HOME=data)
        self.assertEqual(folder, os.path.join(data, "pallerokamu"), "the game is told, and says what it says")
        self.assertEqual(scores, b"")

    def test_the_game_tells_the_folder_its_own_files_are_in(self):
        data = os.path.join(self.root, "data")
        for arguments, env, lines in (
                ([], {}, [os.path.join(self.home, ".local/share/pallerokamu"),
                          os.path.join(self.home, ".local/share/pallerokamu/enkka.dat")]),
                ([], {"XDG_DATA_HOME": data}, [os.path.join(data, "pallerokamu"),
                                               os.path.join(data, "pallerokamu/enkka.dat")]),
                (["--mute", "--list", "mine.dat"], {}, [os.path.join(self.home, ".local/share/pallerokamu"),
                                                         "mine.dat"]),
                (["--help"], {}, [os.path.join(self.home, ".local/share/pallerokamu")]),
                (["--record", "--list"], {"PALLEROKAMU_LIST": "theirs.dat"},
                 [os.path.join(self.home, ".local/share/pallerokamu"), "theirs.dat"]),
                (["--list", "a\nb"], {}, [os.path.join(self.home, ".local/share/pallerokamu")])):
            with self.subTest(arguments, **env):
                result = subprocess.run([GAME, "--where", *arguments], capture_output=True, timeout=30,
                                        env={"PATH": os.environ["PATH"], "HOME": self.home, **env})
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.decode().split("\n"), [*lines, ""])
        refused = subprocess.run([GAME, "--where", "--bogus"], capture_output=True, timeout=30)
        self.assertEqual((refused.returncode, refused.stdout), (2, b""))

    def home_now(self):
        found = []
        for folder, folders, files in os.walk(self.home):
            for name in [".", *folders, *files]:
                info = os.lstat(os.path.join(folder, name))
                found.append((folder, name, info.st_mode, info.st_size, info.st_mtime_ns))
        return sorted(found)

    def test_arguments_reach_the_game_as_given(self):
        self.launch("--mute")
        self.launch("--mute", "two words", "")

    def test_a_record_and_a_replay_reach_the_game_as_given_with_the_players_list(self):
        with open(os.path.join(self.root, "report"), "w"):
            pass
        environment = {"PATH": os.environ["PATH"], "HOME": self.home, "REPORT": self.report, "GAME": GAME}
        for arguments in (["--replay", "a game.record", "--speed", "4"], ["--mute", "--record", "/tmp/x.record"],
                          ["--record", "sub/y"]):
            with self.subTest(arguments):
                subprocess.run([self.play, *arguments], env=environment, cwd=self.root, check=True, timeout=30)
                with open(self.report) as f:
                    folder, passed = f.read().split("\n")[:2]
                self.assertEqual(folder, os.path.join(self.home, ".local/share/pallerokamu"), "the list's folder")
                # The launcher stays where the player is, so a relative file is the player's own.
                self.assertEqual(passed, "".join(a + "|" for a in arguments))

    def test_help_version_and_a_wrong_option_touch_nothing(self):
        before = self.home_now()
        for arguments in (["--help"], ["-h"], ["--version"], ["--bogus"], ["--mute", "-h"],
                          ["--help", "two words", ""], ["--record"]):
            with self.subTest(arguments):
                folder, _ = self.launch(*arguments)
                self.assertEqual(folder, self.root, "started where the player is")
                self.assertEqual(self.home_now(), before)

        # Asked where, the game answers, and the launcher seeds nothing for it.
        result = subprocess.run([self.play, "--where"], env={"PATH": os.environ["PATH"], "HOME": self.home,
                                                             "GAME": GAME}, capture_output=True, timeout=30)
        self.assertEqual(result.stdout.decode().split("\n")[0], os.path.join(self.home, ".local/share/pallerokamu"))
        self.assertEqual(self.home_now(), before)

    def test_a_link_to_the_launcher_finds_the_installed_game(self):
        link = os.path.join(self.root, "pallerokamu")
        os.symlink(self.play, link)
        self.play = link
        folder, scores = self.launch()
        self.assertEqual(scores, SHIPPED)


    def test_a_chosen_list_by_option_or_variable_is_seeded_and_handed_on(self):
        for arguments, env in ((["--list", "chosen/enkka.dat"], {}), (["--list=chosen/enkka.dat"], {}),
                               ([], {"PALLEROKAMU_LIST": "chosen/enkka.dat"})):
            with self.subTest(arguments, **env):
                os.makedirs(os.path.join(self.root, "chosen"), exist_ok=True)
                folder, scores = self.launch(*arguments, **env)
                self.assertEqual(folder, "chosen", "relative to where the player is")
                self.assertEqual(scores, SHIPPED)
                os.unlink(os.path.join(self.root, "chosen/enkka.dat"))
        self.assertFalse(os.path.exists(os.path.join(self.home, ".local")))

    def test_a_failed_seeding_leaves_no_list(self):
        # A full disk, as a copy from a file that cannot be read fails halfway: no list, no leftovers.
        os.symlink("/proc/self/mem", self.shipped + ".mem")
        os.replace(self.shipped + ".mem", self.shipped)  # a read fails at once, even for root
        folder, scores = self.launch()
        self.assertEqual(scores, b"")
        self.assertEqual(os.listdir(folder), [], "nothing seeded, no copy left")

    def test_a_setgid_game_is_left_to_the_machines_list(self):
        if os.geteuid() != 0 and os.getegid() not in os.getgroups():
            self.skipTest("no group to make the game setgid to")
        # The game answers as it does setgid: its files' folder, and no list of the player's to seed.
        with open(self.game, "w") as f:
            f.write(FAKE_GAME.replace('exec "$GAME" "$@"', 'exec echo "$HOME/.local/share/pallerokamu"'))
        os.chmod(self.game, stat.S_IRWXU | stat.S_ISGID)
        before = self.home_now()
        folder, _ = self.launch("--mute")
        self.assertEqual(folder, self.root, "no list handed on")
        self.assertEqual(self.home_now(), before, "nothing made in the player's folder")


if __name__ == "__main__":
    unittest.main()
