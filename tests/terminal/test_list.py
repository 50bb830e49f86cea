"""The high-score list as players on one machine meet it, through a terminal emulator: the list
named by the player or found in the player's own folder, never the current one; the warning before
a game whose list cannot take an entry; a lock another player holds, running or stopped, said on the
screen and ended by Ctrl-C at once; and, as root, the machine's list of a setgid program, shared by
two users in turn, that no link, hard link or chosen file gets past."""

import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from pty_terminal import PtyTerminal

PROBE = sys.argv.pop(1)
SHIPPED = b"Enkkalista\r\n"
# Plenty beside the tenth of a second that an end takes, for a loaded machine and the sanitizers.
PROMPT_END = 0.5
WARNING_FI = "nimesi ei jää listaan"
WARNING_EN = "your name will not be kept"
HELD = "Toinen pelaaja kirjoittaa listaa"


def plain_env(home, **more):
    env = {k: v for k, v in os.environ.items() if k not in ("PALLEROKAMU_LIST", "XDG_DATA_HOME")}
    return dict(env, HOME=home, PULSE_SERVER="unix:/nowhere", **more)


def play_entry(t, name):
    t.wait_for_text("Annahan nimes!:")
    t.send(name + "\r")
    t.wait_for_text("nimes!: " + name)
    t.pump(0.3)
    t.send("\r")
    return t.finish()


class OwnList(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.home = os.path.join(self.root, "home")
        os.makedirs(os.path.join(self.home, ".local/share/pallerokamu"))
        self.own = os.path.join(self.home, ".local/share/pallerokamu/enkka.dat")

    def tearDown(self):
        shutil.rmtree(self.root)

    def test_the_players_own_list_is_used_and_never_the_current_folders(self):
        with open(self.own, "wb") as f:
            f.write(SHIPPED)
        here = os.path.join(self.root, "here")
        os.makedirs(here)
        with open(os.path.join(here, "enkka.dat"), "wb") as f:
            f.write(SHIPPED)
        with PtyTerminal([PROBE, "entry"], cwd=here, env=plain_env(self.home)) as t:
            self.assertEqual(play_entry(t, "Oma"), 0)
        with open(self.own, "rb") as f:
            self.assertEqual(f.read(), SHIPPED + b"Oma Painolla 250\r\n")
        with open(os.path.join(here, "enkka.dat"), "rb") as f:
            self.assertEqual(f.read(), SHIPPED, "the current folder's file untouched")

    def test_a_chosen_list_by_option_or_variable(self):
        chosen = os.path.join(self.root, "chosen.dat")
        with open(chosen, "wb") as f:
            f.write(SHIPPED)
        env = plain_env(self.home, PALLEROKAMU_LIST=chosen)
        with PtyTerminal([PROBE, "entry"], cwd=self.root, env=env) as t:
            self.assertEqual(play_entry(t, "Valittu"), 0)
        with open(chosen, "rb") as f:
            self.assertEqual(f.read(), SHIPPED + b"Valittu Painolla 250\r\n")
        self.assertFalse(os.path.exists(self.own))

    def test_a_list_that_cannot_take_an_entry_is_said_before_the_game_and_the_player_chooses(self):
        # Missing, and (as an ordinary user) read-only: said in Finnish and English before anything
        # is drawn; Enter plays on, Ctrl-C or the end of input does not.
        def nobody():
            if os.geteuid() == 0:
                os.setgid(65534)
                os.setuid(65534)
        read_only = os.path.join(self.root, "read-only.dat")
        with open(read_only, "wb") as f:
            f.write(SHIPPED)
        os.chmod(read_only, 0o444)
        os.chmod(self.root, 0o755)
        os.chmod(self.home, 0o755)
        for what, env, said in (("missing", plain_env(self.home), "is missing"),
                                ("read-only", plain_env(self.home, PALLEROKAMU_LIST=read_only),
                                 "cannot be written to")):
            for answer in ("\r", "\x03", "\x04"):
                with self.subTest(what, answer=answer), \
                        PtyTerminal([PROBE, "entry"], cwd=self.root, env=env, in_child=nobody) as t:
                    t.wait_for_text("Press Enter to play anyway")
                    shown = t.text().replace("\n", "")  # the lines as wrapped at 80 columns
                    for text in (WARNING_FI, WARNING_EN, said):
                        self.assertIn(text, shown)
                    self.assertNotIn(b"\x1b[?1049h", t.output, "nothing drawn before the answer")
                    t.send(answer)
                    if answer == "\r":
                        t.wait_for_text("Annahan nimes!:")
                        t.send("Ei\r")
                        t.wait_for_text("Runtime error")
                        t.finish()
                    else:
                        status = t.finish()
                        self.assertIn(status, (1, -signal.SIGINT))
        with open(read_only, "rb") as f:
            self.assertEqual(f.read(), SHIPPED)

    def test_the_name_of_a_list_that_cannot_take_an_entry_is_shown_escaped(self):
        hostile = "\x1b[2J\x1b]0;pwned\x07\x1b]52;c;cm0gLXJmIH4=\x07\u009b6n\u009d0;x\u009c.dat"
        env = plain_env(self.home, PALLEROKAMU_LIST=os.path.join(self.root, hostile))
        with PtyTerminal([PROBE, "entry"], cwd=self.root, env=env) as t:
            t.wait_for_text("Press Enter to play anyway")
            said = bytes(t.output)
            t.send("\x04")
            self.assertEqual(t.finish(), 1)
        self.assertIn(b"\\x1b]0;pwned\\x07", said)
        self.assertEqual([byte for byte in said if byte < 0x20 and byte not in b"\r\n" or byte == 0x7f], [])
        self.assertNotIn(b"\xc2\x9b", said)

class HeldLock(unittest.TestCase):
    def test_a_lock_another_player_holds_is_said_and_ctrl_c_ends_the_wait_at_once(self):
        # Another player's `flock -x enkka.dat ...`, running or stopped with Ctrl-Z.
        for stopped in (False, True):
            with self.subTest(stopped=stopped), tempfile.TemporaryDirectory() as directory:
                path = os.path.join(directory, "enkka.dat")
                with open(path, "wb") as f:
                    f.write(SHIPPED)
                holder = subprocess.Popen(["flock", "-x", path, "sleep", "60"],
                                          start_new_session=True)  # flock and its sleep end together
                try:
                    while subprocess.run(["flock", "-n", path, "true"]).returncode == 0:
                        time.sleep(0.01)
                    if stopped:
                        holder.send_signal(signal.SIGSTOP)
                    env = plain_env(directory, PALLEROKAMU_LIST=path)
                    with PtyTerminal([PROBE, "entry"], cwd=directory, env=env) as t:
                        t.wait_for_text("Annahan nimes!:")
                        t.send("Odottaja\r")
                        t.wait_for_text(HELD, timeout=5)
                        start = time.monotonic()
                        t.send("\x03")
                        status = t.finish()
                        self.assertLess(time.monotonic() - start, PROMPT_END)
                        self.assertEqual(status, 255)
                        self.assertEqual(t.settings_now(), t.settings_before)
                finally:
                    os.killpg(holder.pid, signal.SIGKILL)
                    holder.wait()
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), SHIPPED, "the file untouched")

    def test_the_saying_goes_once_the_lock_is_let_go_and_the_entry_is_kept(self):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "enkka.dat")
            with open(path, "wb") as f:
                f.write(SHIPPED)
            with open(path, "rb") as other:
                fcntl.flock(other, fcntl.LOCK_EX)
                env = plain_env(directory, PALLEROKAMU_LIST=path)
                with PtyTerminal([PROBE, "entry"], cwd=directory, env=env) as t:
                    t.wait_for_text("Annahan nimes!:")
                    t.send("Karsiva\r")
                    t.wait_for_text(HELD, timeout=5)
                    fcntl.flock(other, fcntl.LOCK_UN)
                    t.wait_for(lambda t: HELD not in t.text() and "Painolla 250" in t.text())
                    t.send("\r")
                    self.assertEqual(t.finish(), 0)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), SHIPPED + b"Karsiva Painolla 250\r\n")


def private_mounts():
    """True where a private mount namespace can be had (root, and not refused by a container)."""
    if os.geteuid() != 0 or not shutil.which("unshare") or not shutil.which("setpriv"):
        return False
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                          capture_output=True).returncode == 0


@unittest.skipUnless(private_mounts(),
                     "a setgid program, other users and a private /var need root, unshare and setpriv")
class MachineList(unittest.TestCase):
    """The probe made setgid to a games group of the test's own, the machine's list in a /var of
    the test's own (a private mount namespace), and players that are users of no other use."""
    GAMES = 64190
    PLAYERS = (64191, 64192)

    def setUp(self):
        self.root = tempfile.mkdtemp()
        os.chmod(self.root, 0o755)
        self.var = os.path.join(self.root, "var")
        self.folder = os.path.join(self.var, "games/pallerokamu")
        os.makedirs(self.folder)
        self.list = os.path.join(self.folder, "enkka.dat")
        with open(self.list, "wb") as f:
            f.write(SHIPPED)
        os.chown(self.list, 0, self.GAMES)
        os.chmod(self.list, 0o664)
        self.lock = os.path.join(self.folder, "enkka.lock")
        with open(self.lock, "wb"):
            pass
        os.chown(self.lock, 0, self.GAMES)
        os.chmod(self.lock, 0o660)
        self.probe = os.path.join(self.root, "pallerokamu")
        shutil.copy(PROBE, self.probe)
        os.chown(self.probe, 0, self.GAMES)
        os.chmod(self.probe, 0o2755)
        self.home = os.path.join(self.root, "home")
        os.makedirs(self.home, mode=0o777)
        os.chmod(self.home, 0o1777)

    def tearDown(self):
        shutil.rmtree(self.root)

    def as_player(self, player, *arguments, env=None):
        script = 'mount --bind "$1" /var && shift && exec setpriv --reuid="$1" --regid="$1" --clear-groups "$2" entry'
        argv = ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh",
                self.var, str(player), self.probe, *arguments]
        return PtyTerminal(argv, cwd=self.home, env=env or plain_env(self.home))

    def test_two_players_in_turn_keep_both_entries_on_the_one_list(self):
        for player, name in zip(self.PLAYERS, ("Eka", "Toka")):
            with self.as_player(player) as t:
                self.assertEqual(play_entry(t, name), 0, t.stderr())
        with open(self.list, "rb") as f:
            self.assertEqual(f.read(), SHIPPED + b"Eka Painolla 250\r\nToka Painolla 250\r\n")
        info = os.stat(self.list)
        self.assertEqual((info.st_uid, info.st_gid, info.st_mode & 0o7777), (0, self.GAMES, 0o664))

    def test_no_link_second_name_or_chosen_file_lets_a_player_write_where_they_may_not(self):
        # A file of the group that the player may not read: the attacks aim at it.
        secret = os.path.join(self.root, "secret")
        with open(secret, "wb") as f:
            f.write(b"secret\r\n")
        os.chown(secret, 0, self.GAMES)
        os.chmod(secret, 0o660)
        evil = os.path.join(self.home, "evil")
        os.makedirs(evil)
        os.symlink(secret, os.path.join(evil, "enkka.dat"))
        # The player's own choice is opened with the player's own rights only.
        with self.as_player(self.PLAYERS[0], env=plain_env(self.home, PALLEROKAMU_LIST=secret)) as t:
            t.wait_for_text("Press Enter to play anyway")
            t.send("\x04")
            self.assertEqual(t.finish(), 1)
        # The current folder holds a link by the list's name: the machine's list takes the entry.
        with PtyTerminal(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                          'mount --bind "$1" /var && cd "$2" && exec setpriv --reuid="$3" --regid="$3" '
                          '--clear-groups "$4" entry', "sh", self.var, evil, str(self.PLAYERS[0]),
                          self.probe], env=plain_env(self.home)) as t:
            self.assertEqual(play_entry(t, "Kiltti"), 0)
        # A second name of the list made elsewhere, as any player can where hard links are not
        # protected, changes nothing: the list takes the entry.
        os.link(self.list, os.path.join(self.home, "second-name"))
        with self.as_player(self.PLAYERS[1]) as t:
            self.assertEqual(play_entry(t, "Toinen"), 0, t.stderr())
        # The machine's list replaced by a link, or its lock missing or open to anyone: said before
        # the game, and nothing written.
        os.rename(self.list, os.path.join(self.folder, "was"))
        os.symlink(secret, self.list)
        for broken in ("list a link", "lock missing", "lock open to anyone"):
            if broken == "lock missing":
                os.unlink(self.list)
                os.link(os.path.join(self.folder, "was"), self.list)
                os.rename(self.lock, self.lock + ".away")
            elif broken == "lock open to anyone":
                os.rename(self.lock + ".away", self.lock)
                os.chmod(self.lock, 0o664)
            with self.subTest(broken), self.as_player(self.PLAYERS[1]) as t:
                t.wait_for_text("Press Enter to play anyway")
                self.assertIn("cannot be written to", t.text().replace("\n", ""))
                t.send("\x04")
                self.assertEqual(t.finish(), 1)
        with open(secret, "rb") as f:
            self.assertEqual(f.read(), b"secret\r\n")
        with open(os.path.join(self.folder, "was"), "rb") as f:
            self.assertEqual(f.read(), SHIPPED + b"Kiltti Painolla 250\r\nToinen Painolla 250\r\n")

    def test_a_player_who_locks_the_list_holds_up_no_entry(self):
        # Anyone may read the machine's list and so flock it; the game locks the lock file, which
        # only the games group can open: an attacker's lock, running or stopped, holds up nothing.
        holder = subprocess.Popen(["setpriv", "--reuid", str(self.PLAYERS[1]), "--regid", str(self.PLAYERS[1]),
                                   "--clear-groups", "flock", "-x", self.list, "sleep", "60"],
                                  start_new_session=True)  # flock and its sleep end together
        try:
            while subprocess.run(["flock", "-n", self.list, "true"]).returncode == 0:
                time.sleep(0.01)
            holder.send_signal(signal.SIGSTOP)
            with self.as_player(self.PLAYERS[0]) as t:
                t.wait_for_text("Annahan nimes!:")
                t.send("Ohi\r")
                t.wait_for_text("Painolla 250", timeout=5)
                self.assertNotIn(HELD, t.text())
                t.send("\r")
                self.assertEqual(t.finish(), 0)
            # The player cannot open the lock file to hold it.
            attempt = subprocess.run(["setpriv", "--reuid", str(self.PLAYERS[1]), "--regid", str(self.PLAYERS[1]),
                                      "--clear-groups", "flock", "-n", "-x", self.lock, "true"],
                                     capture_output=True)
            self.assertNotEqual(attempt.returncode, 0)
        finally:
            os.killpg(holder.pid, signal.SIGKILL)
            holder.wait()
        with open(self.list, "rb") as f:
            self.assertEqual(f.read(), SHIPPED + b"Ohi Painolla 250\r\n")


@unittest.skipUnless(private_mounts(), "a file system of its own needs root and unshare")
class FullDisk(unittest.TestCase):
    def test_a_list_whose_disk_has_no_room_for_an_entry_is_said_before_the_game(self):
        # A list that fills its last block whole on a tmpfs of its own, which is then filled: the
        # entry could not be written, and the game says so before anything is drawn.
        header = b"Enkkalista\r\n"
        line = b"A Painolla 300\r\n"
        filler = b"B" * (4096 - len(header) - 254 * len(line) - len(" Painolla 300\r\n")) + b" Painolla 300\r\n"
        script = ('mount -t tmpfs -o size=64k tmpfs "$1" && cp "$2" "$1/enkka.dat" && '
                  '{ [ "$3" = full ] && cat /dev/zero >"$1/fill" 2>/dev/null; shift 3; exec "$@"; }')
        with tempfile.TemporaryDirectory() as directory:
            os.chmod(directory, 0o755)
            mount = os.path.join(directory, "disk")
            os.makedirs(mount)
            source = os.path.join(directory, "enkka.dat")
            with open(source, "wb") as f:
                f.write(header + line * 254 + filler)
            self.assertEqual(os.path.getsize(source), 4096)
            env = plain_env(directory, PALLEROKAMU_LIST=os.path.join(mount, "enkka.dat"))
            for disk in ("room", "full"):
                argv = ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh", mount, source,
                        disk, PROBE, "entry"]
                with self.subTest(disk), PtyTerminal(argv, cwd=directory, env=env) as t:
                    if disk == "full":
                        t.wait_for_text("Press Enter to play anyway")
                        shown = t.text().replace("\n", "")
                        for text in (WARNING_FI, WARNING_EN, "is on a full disk"):
                            self.assertIn(text, shown)
                        t.send("\r")
                        t.wait_for_text("Annahan nimes!:")
                        t.send("Ei\r")
                        t.wait_for_text("Runtime error 101")
                        t.finish()
                    else:
                        self.assertEqual(play_entry(t, "Mahtuu"), 0)
                        self.assertNotIn(WARNING_EN, t.text().replace("\n", ""))


if __name__ == "__main__":
    unittest.main()
