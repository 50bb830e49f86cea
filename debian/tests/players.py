"""What the installed game's tests share: where the package puts the game and the machine's list,
the catalog record that they replay, ordinary users made for a test and removed after it, a command
line run as one of them, and a program on a terminal of its own, its screen read as it goes."""

import contextlib
import fcntl
import grp
import os
import pty
import pwd
import select
import struct
import subprocess
import sys
import termios
import time

import pyte

GAME = "/usr/lib/games/pallerokamu/pallerokamu"
LAUNCHER = "/usr/games/pallerokamu"
FOLDER = "/var/games/pallerokamu"
LIST = FOLDER + "/enkka.dat"
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RECORD = os.path.join(SOURCE, "tests/records/thirty_menus.record")
with open(os.path.join(SOURCE, "tests/records/thirty_menus.entry.txt"), encoding="utf-8") as entry_file:
    ENTRY = entry_file.read().strip()


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message, detail=""):
    if not condition:
        fail(message + detail)
    print("ok: " + message, flush=True)


def owner_group_mode(path):
    info = os.stat(path)
    return pwd.getpwuid(info.st_uid).pw_name, grp.getgrgid(info.st_gid).gr_name, oct(info.st_mode & 0o7777)


@contextlib.contextmanager
def ordinary_users(*names):
    """NAMES as ordinary users with homes of their own, for as long as the block runs."""
    for name in names:
        subprocess.run(["useradd", "--create-home", "--shell", "/bin/sh", name], check=True)
    try:
        yield names
    finally:
        for name in names:
            subprocess.run(["userdel", "--remove", name], capture_output=True)


def as_player(player, argv):
    """The command line that runs argv as the player, in an environment of the player's own (its
    clock in UTC, as a player's aim at the clock reckons)."""
    entry = pwd.getpwnam(player)
    return ["setpriv", f"--reuid={entry.pw_uid}", f"--regid={entry.pw_gid}", "--init-groups", "--",
            "env", "-i", f"HOME={entry.pw_dir}", f"USER={player}", "PATH=/usr/bin:/bin:/usr/games",
            "LANG=C.UTF-8", "TERM=xterm-256color", "TZ=UTC", "PULSE_SERVER=unix:/nowhere", *argv]


class Terminal:
    """A program on a pseudo-terminal of 80 by 25, its screen as pyte reads it, looked at after
    every block of output so that no picture between two others is missed. Not the pty suite's
    PtyTerminal (tests/terminal/pty_terminal.py): that one reads the game's tables from a build
    tree, and an autopkgtest has only the source and the installed package."""

    def __init__(self, argv):
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)

    def rows(self):
        return [row.rstrip() for row in self.screen.display]

    def shows(self, text):
        """Whether a row shows TEXT; blanks do not count, as a 40-column cell takes two columns."""
        wanted = text.replace(" ", "")
        return any(wanted in row.replace(" ", "") for row in self.screen.display)

    def wait_for(self, *texts, within=60):
        """The first of TEXTS that the screen shows, waiting for output at most WITHIN seconds."""
        end = time.monotonic() + within
        while True:
            for text in texts:
                if self.shows(text):
                    return text
            left = end - time.monotonic()
            if left <= 0 or not self._read(left):
                raise AssertionError(f"the game did not show any of {texts} within {within} s; it shows:\n"
                                     + "\n".join(self.rows()))

    def wait_gone(self, text, within=60):
        """Waits until the screen no longer shows TEXT."""
        end = time.monotonic() + within
        while self.shows(text):
            left = end - time.monotonic()
            if left <= 0 or not self._read(left):
                raise AssertionError(f"the game still shows {text!r} after {within} s")

    def _read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:  # the other side closed: the program has ended
            return False
        self.stream.feed(data)
        return bool(data)

    def type(self, keys):
        os.write(self.master, keys)

    def type_at(self, keys, moment):
        time.sleep(max(0.0, moment - time.time()))
        self.type(keys)

    def end(self, within=30):
        """The program's status once it ends, reading on until it does."""
        end = time.monotonic() + within
        while self.process.poll() is None and time.monotonic() < end:
            self._read(0.2)
        if self.process.poll() is None:
            self.process.kill()
            raise AssertionError(f"the game did not end within {within} s")
        while self._read(0.2):  # what it wrote before it ended
            pass
        os.close(self.master)
        return self.process.wait(timeout=10)


def in_terminal(argv, deadline=60):
    """Runs argv on a terminal of its own until it ends: (its status, the screen's rows)."""
    program = Terminal(argv)
    status = program.end(deadline)
    return status, program.rows()
