"""A terminal emulator on a pseudo-terminal for the terminal tests: runs a program on a pty of a
given size and TERM, feeds everything it writes into a pyte screen (with the few xterm controls
that ncurses uses and pyte lacks: REP, SU, SD, the alternate screen, the colon form of direct
colours and the palette set by OSC 4), and reads the screen back cell by cell. Every read has a deadline; nothing waits for ever."""

import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import termios
import time

import pyte

from pc_tables import pc_tables


# The ANSI colours by number, as pyte names them (it names 90-97 as 30-37).
ANSI_NAMES = ("black", "red", "green", "brown", "blue", "magenta", "cyan", "white")
PALETTE_ENTRY = re.compile(r"(\d+);rgb:([0-9a-f]{2})[0-9a-f]*/([0-9a-f]{2})[0-9a-f]*/([0-9a-f]{2})[0-9a-f]*", re.I)


class XtermScreen(pyte.Screen):
    """pyte's screen with repeat, scroll up/down, the alternate screen and the erase of xterm, and
    the sixteen palette entries that OSC 4 sets and OSC 104 gives back: a cell drawn in an entry
    that was set has its colour as six hex digits, as a colour given as RGB has; one drawn in an
    entry as the terminal had it keeps pyte's name (which tells 90-97 from 30-37 by "bright")."""

    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self.last_char = " "
        self.saved_main = None
        self.bells = 0
        self.palette = {}  # ANSI colour number -> "rrggbb", for the entries set

    def set_palette(self, body):
        """An OSC 4 or OSC 104 string, without its introducer and terminator."""
        if body == "104":
            self.palette.clear()
        for number, r, g, b in PALETTE_ENTRY.findall(body[2:] if body.startswith("4;") else ""):
            self.palette[int(number)] = (r + g + b).lower()

    def select_graphic_rendition(self, *attrs, private=False):
        attrs = list(attrs) or [0]
        i = 0
        while i < len(attrs):
            a = attrs[i]
            if a in (38, 48) and i + 1 < len(attrs):  # 38;5;N or 38;2;R;G;B, taken whole
                taken = 3 if attrs[i + 1] == 5 else 5
                super().select_graphic_rendition(*attrs[i:i + taken])
                i += taken
                continue
            bold = self.cursor.attrs.bold
            super().select_graphic_rendition(a)
            if 90 <= a <= 97 or 100 <= a <= 107:  # pyte makes them bold, which they are not
                self.cursor.attrs = self.cursor.attrs._replace(bold=bold)
            for first, plane in ((30, "fg"), (90, "fg"), (40, "bg"), (100, "bg")):
                if first <= a < first + 8:
                    number = a - first + (8 if first >= 90 else 0)
                    name = ("bright" if number >= 8 else "") + ANSI_NAMES[number & 7]
                    colour = self.palette.get(number, name)
                    self.cursor.attrs = self.cursor.attrs._replace(**{plane: colour})
            i += 1

    def draw(self, data):
        if data:
            self.last_char = data[-1]
        super().draw(data)

    def bell(self, *args):
        self.bells += 1

    def repeat_last(self, count=1, *args, **kwargs):
        super().draw(self.last_char * max(count, 1))

    def scroll_up(self, count=1, *args, **kwargs):
        top, bottom = (self.margins.top, self.margins.bottom) if self.margins else (0, self.lines - 1)
        saved = self.cursor.y
        for _ in range(max(count, 1)):
            self.cursor.y = bottom
            self.index()
        self.cursor.y = saved

    def scroll_down(self, count=1, *args, **kwargs):
        top = self.margins.top if self.margins else 0
        saved = self.cursor.y
        for _ in range(max(count, 1)):
            self.cursor.y = top
            self.reverse_index()
        self.cursor.y = saved

    def erase_in_display(self, how=0, *args, **kwargs):
        """As xterm: every cell erased takes the current background (pyte's own skips the cells
        never written)."""
        rows = {0: range(self.cursor.y + 1, self.lines), 1: range(self.cursor.y)}.get(how, range(self.lines))
        for y in rows:
            for x in range(self.columns):
                self.buffer[y][x] = self.cursor.attrs
        self.dirty.update(rows)
        if how in (0, 1):
            self.erase_in_line(how)

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private") and 1049 in modes:
            self.saved_main = ({y: dict(line) for y, line in self.buffer.items()}, self.cursor.x, self.cursor.y)
            self.erase_in_display(2)
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        if kwargs.get("private") and 1049 in modes and self.saved_main is not None:
            lines, x, y = self.saved_main
            self.buffer.clear()
            for row, line in lines.items():
                self.buffer[row].update(line)
            self.cursor.x, self.cursor.y = x, y
            self.saved_main = None
            self.dirty.update(range(self.lines))
        super().reset_mode(*modes, **kwargs)


# The palette strings, which pyte does not read: OSC 4 (set entries) and OSC 104 (give them back).
PALETTE_STRING = re.compile(rb"\x1b\]((?:4;|104)[^\x07\x1b]*)(?:\x07|\x1b\\)")


class XtermStream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last", S="scroll_up", T="scroll_down")

    def feed(self, data):
        at = 0
        for string in PALETTE_STRING.finditer(data):
            super().feed(data[at:string.start()])
            self.listener.set_palette(string.group(1).decode("ascii", "replace"))
            at = string.end()
        super().feed(data[at:])


# SGR colours in the ISO 8613-6 colon form ("38:2::170:85:0", as xterm-direct sends them), which
# pyte reads only with semicolons.
SGR = re.compile(rb"\x1b\[([0-9;:]*)m")
UNFINISHED_CSI = re.compile(rb"\x1b(\[[0-9;:?]*|\][^\x07\x1b]*\x1b?)?$")


def with_semicolons(match):
    params = re.sub(rb"([34]8):2::", rb"\1;2;", match.group(1))
    return b"\x1b[" + params.replace(b":", b";") + b"m"


def announcements():
    """What a terminal says of itself in the environment, beside TERM: the variables that the game
    reads of its terminal, from its own table (pc_tables.json). Each test says them, or nothing is
    said."""
    return [name for name in pc_tables()["terminal_environment"] if name != "TERM"]


def stty_settings(fd):
    return subprocess.run(["stty", "-g"], stdin=fd, capture_output=True, text=True, timeout=10,
                          check=True).stdout.strip()


def shell_child(shell, timeout=30.0):
    """The pid of the one process that the shell has started."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        with open(f"/proc/{shell}/task/{shell}/children") as children:
            pids = children.read().split()
        if pids:
            return int(pids[0])
        time.sleep(0.05)
    raise AssertionError("the shell started nothing")


def process_state(pid):
    """The state letter of /proc/<pid>/stat (R, S, T, Z, ...); None once the process is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


class PtyTerminal:
    # in_child: called in the child before the program starts (limits, signal dispositions).
    def __init__(self, argv, columns=80, rows=25, term="xterm-256color", cwd=None, env=None,
                 before=b"", announce=None, non_blocking=False, in_child=None):
        self.master, self.slave = os.openpty()
        if non_blocking:  # as another program can leave a terminal
            fcntl.fcntl(self.slave, fcntl.F_SETFL, fcntl.fcntl(self.slave, fcntl.F_GETFL) | os.O_NONBLOCK)
        self._set_size(columns, rows)
        self.screen = XtermScreen(columns, rows)
        self.stream = XtermStream(self.screen)
        self.output = bytearray()
        self._unfinished = b""
        if before:  # what the shell showed before the program started
            self.stream.feed(before)
        self.settings_before = stty_settings(self.slave)
        environment = dict(os.environ if env is None else env)
        environment["TERM"] = term
        for name in announcements():
            environment.pop(name, None)
        environment.update(announce or {})
        environment.pop("COLUMNS", None)
        environment.pop("LINES", None)
        self.process = subprocess.Popen(
            argv, stdin=self.slave, stdout=self.slave, stderr=subprocess.PIPE, cwd=cwd,
            env=environment, start_new_session=True,
            preexec_fn=lambda: (fcntl.ioctl(0, termios.TIOCSCTTY, 0), in_child and in_child()))

    def _set_size(self, columns, rows):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def resize(self, columns, rows):
        self.screen.resize(rows, columns)
        self._set_size(columns, rows)  # the kernel sends SIGWINCH

    def pump(self, timeout):
        """Reads what the program wrote for up to `timeout` seconds (returns early on a pause)."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            self.output += data
            self._feed(data)

    def _feed(self, data):
        data = self._unfinished + data
        unfinished = UNFINISHED_CSI.search(data)
        cut = unfinished.start() if unfinished else len(data)
        self._unfinished = data[cut:]
        self.stream.feed(SGR.sub(with_semicolons, data[:cut]))

    def wait_for(self, predicate, timeout=10.0, what="the expected screen"):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate(self):
                return
            self.pump(0.05)
        if predicate(self):
            return
        raise AssertionError(f"timed out waiting for {what}; the screen:\n" + self.text())

    def wait_for_text(self, text, timeout=10.0):
        self.wait_for(lambda t: text in t.text(), timeout, repr(text))

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        view = memoryview(data)
        while view:
            _, ready, _ = select.select([], [self.master], [], 10)
            if not ready:
                raise AssertionError("the program stopped reading its input")
            written = os.write(self.master, view[:4096])
            view = view[written:]
            self.pump(0)

    def row(self, y):
        return "".join(self.screen.buffer[y][x].data for x in range(self.screen.columns))

    def text(self):
        return "\n".join(self.row(y) for y in range(self.screen.lines))

    def cell(self, x, y):
        return self.screen.buffer[y][x]

    def finish(self, timeout=10.0):
        """Waits for the program to end, reading its output; returns its status (negative: the
        signal that killed it)."""
        end = time.monotonic() + timeout
        while self.process.poll() is None:
            if time.monotonic() > end:
                self.process.kill()
                self.process.wait(5)
                raise AssertionError("the program did not end; the screen:\n" + self.text())
            self.pump(0.05)
        self.pump(0.2)
        return self.process.returncode

    def stderr(self):
        return self.process.stderr.read().decode("utf-8", "replace")

    def settings_now(self):
        return stty_settings(self.slave)

    def kill(self, sig):
        os.kill(self.process.pid, sig)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(5)
        self.process.stderr.close()
        os.close(self.master)
        os.close(self.slave)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def cpu_seconds(pid):
    """The processor time that process `pid` has used, in seconds."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def running_threads_cpu_seconds(pid):
    """The processor time that the threads of process `pid` that still run have used, to the
    nanosecond (cpu_seconds counts in ticks of 10 ms, too coarse for a server at rest)."""
    total = 0
    for thread in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{thread}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except FileNotFoundError:
            pass  # the thread ended meanwhile
    return total / 1e9
