#!/usr/bin/python3
"""The game in thirteen terminals from Debian (and in tmux, GNU screen and ssh from xterm), each
at its default settings and the size it opens with, under a virtual X server: screenshots of the
title, the splash, a scene and the menu; the colours seen at known cells against the PC palette;
the picture or the "too small" message; gaps in the block figures; whether Ctrl-C ends the game.
Writes docs/TERMINALS.md. Usage:

    bench/terminal_matrix.py [--source TREE] [--jobs N] [--only NAME,...] [--out FILE]

TREE (default: this tree) is built with cmake into TREE/build/matrix (Release); the screenshots
go to TREE/build/matrix/shots. Each job has an X server of its own and shows one terminal at a
time; with the default 4 jobs the matrix takes about three minutes. Run as root, it installs the
packages it needs (scripts/setup.sh's matrix_packages)."""

import argparse
import collections
import concurrent.futures
import fcntl
import json
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "terminal"))
import pty_terminal  # noqa: E402
from pty_terminal import PtyTerminal  # noqa: E402


class ErasingScreen(pty_terminal.XtermScreen):
    """pyte's erase of the display leaves rows that were never written in the default colours:
    here every cell erased takes the erase's colours, as in a terminal with back colour erase."""

    def erase_in_display(self, how=0, *args, **kwargs):
        for y in range(self.lines):
            line = self.buffer[y]
            for x in range(self.columns):
                line[x] = line[x]
        super().erase_in_display(how, *args, **kwargs)


pty_terminal.XtermScreen = ErasingScreen

PC_NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey", "dark grey",
            "light blue", "light green", "light cyan", "light red", "light magenta", "yellow",
            "white"]
TOO_SMALL = "Pääte on liian pieni"
# A colour is seen right when each channel is within this of the wanted one (screenshots are exact;
# this only forgives a terminal's rounding).
TOLERANCE = 6
# Block characters, whose cells are neither blank nor text.
BLOCKS = set("█▀▄▌▐░▒▓")

# The moments (s after the game started) of each step; every picture is still for seconds around
# its screenshot. The title is whole after 2.5 s and takes the key after its tune (5.41 s); the
# splash ends 12.3 s later and waits for one more key; the first scene's first frame stands for 5 s,
# and a key in it opens the menu when the scene ends, 10 s after it began.
TIMELINE = [(3.5, "shot", "title"), (3.6, "key", "Return"), (19.0, "shot", "splash"),
            (19.1, "key", "x"), (21.1, "shot", "scene"), (21.2, "key", "x"),
            (31.0, "shot", "menu")]
SHOTS = ["title", "splash", "scene", "menu"]


def xterm_256():
    levels = [0, 95, 135, 175, 215, 255]
    table = [(r, g, b) for r in levels for g in levels for b in levels]
    table += [(8 + 10 * i,) * 3 for i in range(24)]
    return table


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def nearest(rgb, table):
    return min(table, key=lambda c: sum((a - b) ** 2 for a, b in zip(rgb, c)))


XTERM_256 = xterm_256()
# The PC's colours, from the tables the build writes (set by use_palette once it has built), and
# what counts as right for each: the colour itself or its nearest 256-colour entry.
PC_RGB = []
ACCEPTED = []


def use_palette(build_dir):
    os.environ.setdefault("PALLEROKAMU_PC_TABLES", os.path.join(build_dir, "pc_tables.json"))  # for PtyTerminal
    with open(os.path.join(build_dir, "pc_tables.json"), encoding="utf-8") as f:
        PC_RGB[:] = [hex_rgb(c.lstrip("#")) for c in json.load(f)["palette"]]
    ACCEPTED[:] = [(rgb, nearest(rgb, XTERM_256)) for rgb in PC_RGB]


def close(a, b):
    return all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))


def pc_index(rgb):
    for i, accepted in enumerate(ACCEPTED):
        if any(close(rgb, a) for a in accepted):
            return i
    return None


def describe(rgb):
    index = pc_index(rgb)
    name = f" ({PC_NAMES[index]})" if index is not None else ""
    return "#%02X%02X%02X" % rgb + name


def run(argv, timeout, **kwargs):
    return subprocess.run(argv, timeout=timeout, capture_output=True, text=True, **kwargs)


def package_version(package):
    try:
        out = run(["dpkg-query", "-W", "-f=${Version}", package], 10).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        out = ""
    return out.split(":")[-1].split("+")[0].split("-")[0] if out else "not installed"


# ---------------------------------------------------------------------------------------------
# Set-up: packages, the build, the ssh server.

def ensure_packages():
    script = f"source '{ROOT}/scripts/setup.sh'; echo \"${{matrix_packages[@]}}\""
    packages = run(["bash", "-c", script], 30).stdout.split()
    missing = [p for p in packages if package_version(p) == "not installed"]
    if not missing:
        return
    if os.geteuid() != 0:
        sys.exit("Missing packages. Install them with:\n  sudo apt-get install " + " ".join(missing))
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                    "-o", "DPkg::Lock::Timeout=600"] + missing, env=env, check=True, timeout=1800)


def build(source, build_dir):
    subprocess.run(["cmake", "-S", source, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                    "-DPALLEROKAMU_TESTS=OFF", "-DPALLEROKAMU_BENCH=OFF"],
                   check=True, timeout=300, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", "6"], check=True, timeout=900,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "pallerokamu")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class SshServer:
    """An sshd on 127.0.0.1 only, on a free port, with a host key and an authorised key of its
    own, Debian's AcceptEnv of the locale, stopped by stop()."""

    def __init__(self, folder):
        self.folder = folder
        self.key = os.path.join(folder, "client_key")
        self.port = free_port()
        for name in ("host_key", "client_key"):
            run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(folder, name)], 30)
        shutil.copy(self.key + ".pub", os.path.join(folder, "authorized_keys"))
        config = os.path.join(folder, "sshd_config")
        with open(config, "w") as f:
            f.write(f"ListenAddress 127.0.0.1\nPort {self.port}\nHostKey {folder}/host_key\n"
                    f"AuthorizedKeysFile {folder}/authorized_keys\nStrictModes no\nUsePAM no\n"
                    "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                    "PermitRootLogin prohibit-password\nAcceptEnv LANG LC_*\nPidFile none\n")
        if os.geteuid() == 0:
            os.makedirs("/run/sshd", mode=0o755, exist_ok=True)  # its privilege separation
        self.log = open(os.path.join(folder, "sshd.log"), "w")
        self.process = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config],
                                        stdout=self.log, stderr=subprocess.STDOUT)
        end = time.monotonic() + 10
        while time.monotonic() < end and self.process.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.5).close()
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("sshd did not start: see " + self.log.name)

    def client(self, command):
        return ["ssh", "-F", "/dev/null", "-i", self.key, "-p", str(self.port), "-o", "BatchMode=yes",
                "-o", "StrictHostKeyChecking=no", "-o", f"UserKnownHostsFile={self.folder}/known_hosts",
                "-o", "AddressFamily=inet", "-o", "SendEnv=LANG", "-t", "localhost"] + command

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


# ---------------------------------------------------------------------------------------------
# The rows: a terminal and the command line that runs a script in it.

def terminals(ssh):
    """(name, Debian package, notes, argv for a script path and a run folder)."""
    xterm = ["xterm", "-e"]
    return [
        ("xterm", "xterm", "", lambda s, d: xterm + ["sh", s]),
        ("kitty", "kitty", "", lambda s, d: ["kitty", "sh", s]),
        ("alacritty", "alacritty", "", lambda s, d: ["alacritty", "-e", "sh", s]),
        ("rxvt-unicode", "rxvt-unicode", "", lambda s, d: ["urxvt", "-e", "sh", s]),
        ("st", "stterm", "", lambda s, d: ["stterm", "-e", "sh", s]),
        ("mlterm", "mlterm", "", lambda s, d: ["mlterm", "-e", "sh", s]),
        ("konsole", "konsole", "", lambda s, d: ["konsole", "-e", "sh", s]),
        ("gnome-terminal", "gnome-terminal", "", lambda s, d: ["gnome-terminal", "--wait", "--", "sh", s]),
        ("xfce4-terminal", "xfce4-terminal", "", lambda s, d: ["xfce4-terminal", "--disable-server", "-x", "sh", s]),
        ("tilix", "tilix", "", lambda s, d: ["tilix", "-e", f"sh {s}"]),
        ("lxterminal", "lxterminal", "", lambda s, d: ["lxterminal", "-e", f"sh {s}"]),
        ("qterminal", "qterminal", "", lambda s, d: ["qterminal", "-e", f"sh {s}"]),
        ("cool-retro-term", "cool-retro-term", "its own monochrome screen with curvature and glow",
         lambda s, d: ["cool-retro-term", "-e", "sh", s]),
        ("tmux in xterm", "tmux", "",
         lambda s, d: xterm + ["tmux", "-L", "matrix", "-f", "/dev/null", "new-session", "sh", s]),
        ("screen in xterm", "screen", "", lambda s, d: xterm + ["screen", "-S", "matrix", "sh", s]),
        ("ssh localhost from xterm", "openssh-client", "", lambda s, d: xterm + ssh.client(["sh", s])),
    ]


# ---------------------------------------------------------------------------------------------
# The X side: a server and window manager per job, the terminal's window, keys, screenshots.

class Display:
    def __init__(self, folder):
        self.folder = folder
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24",
                                      "-nolisten", "tcp"], pass_fds=[write],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        end = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < end:
            if select.select([read], [], [], 0.5)[0]:
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read)
        if not number.strip():
            self.xvfb.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 10
        while time.monotonic() < end and "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in self.x(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]):
            time.sleep(0.2)
        self.x(["xdotool", "mousemove", "0", "0"])

    def x(self, argv, timeout=5):
        try:
            return run(argv, timeout, env=self.env).stdout
        except subprocess.TimeoutExpired:
            return ""

    def windows(self):
        out = self.x(["xprop", "-root", "_NET_CLIENT_LIST"])
        return [w.strip() for w in out.split("#")[1].split(",")] if "#" in out else []

    def stop(self):
        for p in (self.wm, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def read_image(path):
    """(width, height, RGB bytes) of an image, through ImageMagick."""
    size = run(["identify", "-format", "%w %h", path], 30).stdout.split()
    pixels = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], timeout=30,
                            capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), pixels


def processes_with(token):
    found = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if token in f.read():
                        found.append(int(pid))
            except OSError:
                pass
    return found


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def tty_size(pid):
    """(columns, rows) of the terminal the process reads, from outside."""
    try:
        fd = os.open(f"/proc/{pid}/fd/0", os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError:
        return None
    try:
        rows, columns = struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))[:2]
        return columns, rows
    finally:
        os.close(fd)


# The size is read once the terminal has one (some give their pty its size a moment late).
RUN_SCRIPT = """\
for i in 1 2 3 4 5 6 7 8 9 10; do [ "$(stty size)" = "0 0" ] && sleep 0.2; done
stty size > {d}/first_size
env > {d}/env
sh -c 'echo $$ > {d}/pid; exec "$0" --mute' {game}
echo $? > {d}/status
sleep 60
"""


def wait_file(path, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            with open(path) as f:
                return f.read()
        time.sleep(0.1)
    return None


def play_in_terminal(display, row, game, work, folder, reference):
    """Runs the game in one terminal; returns what was seen (a dict)."""
    name, package, notes, command = row
    d = tempfile.mkdtemp(prefix="run.", dir=work)
    os.chmod(d, 0o700)
    home = os.path.join(d, "home")
    runtime = os.path.join(d, "runtime")
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    shutil.copy(os.path.join(ROOT, "data", "enkka.dat"), d)
    script = os.path.join(d, "run.sh")
    with open(script, "w") as f:
        f.write(f"cd {d}\n" + RUN_SCRIPT.format(d=d, game=game))
    token = "PALLEROKAMU_MATRIX=" + uuid.uuid4().hex
    env = dict(display.env, HOME=home, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", TMUX_TMPDIR=d,
               SCREENDIR=d, PALLEROKAMU_MATRIX=token.split("=")[1],
               PALLEROKAMU_LIST=os.path.join(d, "enkka.dat"))
    for variable in ("TERM", "COLORTERM", "TMUX", "STY", "XTERM_VERSION", "VTE_VERSION",
                     "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(variable, None)
    result = {"name": name, "version": package_version(package), "notes": [notes] if notes else [],
              "shots": {}}
    before = set(display.windows())
    log = open(os.path.join(d, "terminal.log"), "w")
    terminal = subprocess.Popen(["dbus-run-session", "--"] + command(script, d), env=env, cwd=home,
                                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        window = None
        end = time.monotonic() + 25
        while window is None and time.monotonic() < end:
            new = [w for w in display.windows() if w not in before]
            window = new[0] if new else None
            time.sleep(0.2)
        text = wait_file(os.path.join(d, "pid"), 20 if window else 1)
        if window is None or text is None:
            log.flush()
            with open(log.name) as f:
                tail = f.read().strip().splitlines()[-1:] or ["no window"]
            result["failed"] = "did not start: " + tail[0][:120]
            return result
        pid = int(text)
        started = time.monotonic()
        first = open(os.path.join(d, "first_size")).read().split()
        result["first_size"] = f"{first[1]}x{first[0]}"
        seen_env = dict(line.split("=", 1) for line in open(os.path.join(d, "env")).read().splitlines()
                        if "=" in line)
        result["env"] = {k: seen_env.get(k, "") for k in ("TERM", "COLORTERM")}
        display.x(["xdotool", "windowactivate", "--sync", window])
        for moment, action, what in TIMELINE:
            time.sleep(max(0.0, started + moment - time.monotonic()))
            if not alive(pid):
                result["notes"].append(f"the game ended before the {what}")
                break
            if action == "key":
                display.x(["xdotool", "windowactivate", window])
                display.x(["xdotool", "key", what])
            else:
                if what == "title":
                    result["size"] = tty_size(pid)
                    result["reference"] = reference(result["size"])
                path = os.path.join(folder, f"{slug(name)}-{what}.png")
                display.x(["import", "-window", window, path], timeout=20)
                result["shots"][what] = path
        display.x(["xdotool", "windowactivate", window])
        display.x(["xdotool", "key", "ctrl+c"])
        pressed = time.monotonic()
        while alive(pid) and time.monotonic() < pressed + 1.0:
            time.sleep(0.02)
        result["ctrl_c"] = None if alive(pid) else time.monotonic() - pressed
        if alive(pid):
            os.kill(pid, signal.SIGTERM)
        return result
    finally:
        # Asked to end first, then made to: each time what still carries the run's token.
        for sig, extra in ((signal.SIGTERM, [terminal.pid]), (signal.SIGKILL, [])):
            for p in processes_with(token.encode()) + extra:
                try:
                    os.kill(p, sig)
                except OSError:
                    pass
            try:
                terminal.wait(3)
            except subprocess.TimeoutExpired:
                pass
        log.close()
        shutil.copy(log.name, os.path.join(folder, slug(name) + ".log"))
        end = time.monotonic() + 5
        while time.monotonic() < end and set(display.windows()) - before:
            time.sleep(0.1)


def slug(name):
    return name.split()[0] if " " not in name else name.replace(" ", "-")


# ---------------------------------------------------------------------------------------------
# The reference: the same keys at the same moments on a pseudo-terminal of the same size, read
# back by pyte in direct colour, give every cell's character and PC colours.

class Reference:
    def __init__(self, game, folder):
        self.game = game
        self.folder = folder
        self.pool = concurrent.futures.ThreadPoolExecutor(4)
        self.runs = {}
        self.lock = threading.Lock()

    def __call__(self, size):
        with self.lock:
            if size not in self.runs:
                self.runs[size] = self.pool.submit(self._play, size)
            return self.runs[size]

    def _play(self, size):
        columns, rows = size
        d = tempfile.mkdtemp(prefix="reference.", dir=self.folder)
        shutil.copy(os.path.join(ROOT, "data", "enkka.dat"), d)
        env = dict(os.environ, LANG="C.UTF-8", PULSE_SERVER="unix:/nowhere",
                   PALLEROKAMU_LIST=os.path.join(d, "enkka.dat"))
        keys = {"Return": "\r", "x": "x"}
        shots = {}
        with PtyTerminal([self.game, "--mute"], columns=columns, rows=rows, term="xterm-256color",
                         cwd=d, env=env, announce={"COLORTERM": "truecolor"}) as t:
            started = time.monotonic()
            for moment, action, what in TIMELINE:
                while time.monotonic() < started + moment:
                    t.pump(started + moment - time.monotonic())
                if action == "key":
                    t.send(keys[what])
                else:
                    first = grid(t)
                    t.pump(0.3)  # half a blink later: what changed is not sampled
                    second = grid(t)
                    shots[what] = {"cells": [[a if a == b else None for a, b in zip(r1, r2)]
                                             for r1, r2 in zip(first, second)],
                                   "cursor": (t.screen.cursor.x, t.screen.cursor.y),
                                   "text": t.text()}
            t.send("\x03")
            try:
                t.finish(5)
            except AssertionError:
                pass
        return shots


def grid(t):
    rows = []
    for y in range(t.screen.lines):
        row = []
        for x in range(t.screen.columns):
            c = t.cell(x, y)
            fg = hex_rgb(c.fg) if len(c.fg) == 6 else None
            bg = hex_rgb(c.bg) if len(c.bg) == 6 else None
            if c.reverse:
                fg, bg = bg, fg
            row.append((c.data, fg, bg))
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------------------------
# Reading a screenshot against the reference.

class Image:
    def __init__(self, path):
        self.width, self.height, self.pixels = read_image(path)

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def mode(self, x0, y0, x1, y1, step=1):
        counts = collections.Counter(self.at(x, y) for y in range(y0, y1, step)
                                     for x in range(x0, x1, step))
        return counts.most_common(1)[0][0] if counts else None


def game_area(cells):
    """The cells the game paints: (first column, first row, columns, rows) of those with a PC
    background."""
    painted = [(x, y) for y, row in enumerate(cells) for x, c in enumerate(row) if c and c[2]]
    if not painted:
        return None
    xs = [p[0] for p in painted]
    ys = [p[1] for p in painted]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def longest_run(flags):
    best, start = (0, 0), None
    for i, flag in enumerate(flags + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            best = max(best, (i - start, start))
            start = None
    return best[1], best[0]


def pixel_area(image, colour):
    """The rectangle (x, y, width, height) that the screen's background colour fills."""
    w, h = image.width, image.height
    columns = [sum(image.at(x, y) == colour for y in range(0, h, 2)) > h / 4 for x in range(w)]
    x0, width = longest_run(columns)
    rows = [sum(image.at(x, y) == colour for x in range(x0, x0 + width, 2)) > width / 4
            for y in range(h)]
    y0, height = longest_run(rows)
    return x0, y0, width, height


class Grid:
    def __init__(self, area, pixels):
        self.c0, self.r0, self.columns, self.rows = area
        self.x0, self.y0, width, height = pixels
        self.cw = width / self.columns
        self.ch = height / self.rows

    def box(self, column, row, inner=1.0):
        """The pixel box of a cell, or its middle part."""
        x = self.x0 + (column - self.c0) * self.cw
        y = self.y0 + (row - self.r0) * self.ch
        mx, my = self.cw * (1 - inner) / 2, self.ch * (1 - inner) / 2
        return (int(round(x + mx)), int(round(y + my)),
                max(int(round(x + self.cw - mx)), int(round(x + mx)) + 1),
                max(int(round(y + self.ch - my)), int(round(y + my)) + 1))


def solid_colour(cell):
    char, fg, bg = cell
    if char == " ":
        return bg
    if char == "█":
        return fg
    return None


def sample(image, grid, shot, tally):
    """Adds to tally[PC colour] the colours seen where the reference has it: blank and full-block
    cells by their middle, text by the commonest pixel unlike its background."""
    cells, cursor = shot["cells"], shot["cursor"]
    text_pixels = collections.defaultdict(collections.Counter)
    text_distance = collections.defaultdict(dict)
    backgrounds = collections.defaultdict(collections.Counter)
    for y, row in enumerate(cells):
        for x, cell in enumerate(row):
            if cell is None or abs(x - cursor[0]) <= 1 and y == cursor[1] or cell[2] is None:
                continue
            solid = solid_colour(cell)
            if solid is not None:
                tally[solid].append(image.mode(*grid.box(x, y, 0.5)))
                continue
            elif cell[0] not in BLOCKS and cell[1] is not None and cell[1] != cell[2]:
                x0, y0, x1, y1 = grid.box(x, y)
                background = image.mode(x0, y0, x1, y1)
                backgrounds[cell[1]][background] += 1
                for py in range(y0, y1):
                    for px in range(x0, x1):
                        seen = image.at(px, py)
                        away = sum(abs(a - b) for a, b in zip(seen, background))
                        if away > 90:
                            text_pixels[cell[1]][seen] += 1
                            text_distance[cell[1]][seen] = away
    for colour, counts in text_pixels.items():
        # Smoothed glyphs blend into their background at the edges: the strokes' cores, the
        # pixels farthest from it, carry the colour.
        far = max(text_distance[colour].values())
        cores = collections.Counter({p: n for p, n in counts.items()
                                     if text_distance[colour][p] >= 0.9 * far})
        tally[colour].append(unblended(cores.most_common(1)[0][0], backgrounds[colour].most_common(1)[0][0],
                                        colour))


def unblended(seen, background, wanted):
    """The colour whose stroke, smoothed into the background, gives the pixel seen (a thin font
    never shows its full colour): the wanted one where it does, as colours on one line from the
    background cannot be told apart."""
    def residual(colour):
        span = [c - b for c, b in zip(colour, background)]
        length = sum(d * d for d in span)
        if not length:
            return float("inf")
        alpha = sum((s - b) * d for s, b, d in zip(seen, background, span)) / length
        alpha = min(1.0, max(0.35, alpha))
        return sum(abs(b + alpha * d - s) for b, d, s in zip(background, span, seen))

    best = min(ACCEPTED[pc_index(wanted)], key=residual)
    if residual(best) > 3 * TOLERANCE:
        best = min(PC_RGB + XTERM_256, key=residual)
    return best if residual(best) <= 3 * TOLERANCE else seen


def gaps(image, grid, shot, background):
    """The widest run of pixel rows (and columns) unlike the block colour between two solid cells
    of one colour, other than the screen's background, that stand one above (beside) the other."""
    cells = shot["cells"]
    worst = {"rows": 0, "columns": 0}
    for y, row in enumerate(cells):
        for x, cell in enumerate(row):
            colour = cell and cell[2] and solid_colour(cell)
            if not colour or colour == background:
                continue
            for dx, dy, what in ((0, 1, "rows"), (1, 0, "columns")):
                if y + dy >= len(cells) or x + dx >= len(row):
                    continue
                other = cells[y + dy][x + dx]
                if not other or not other[2] or solid_colour(other) != colour:
                    continue
                a = grid.box(x, y)
                b = grid.box(x + dx, y + dy)
                block = image.mode(*grid.box(x, y, 0.4))
                if what == "rows":  # the band from the middle of one cell to the next's
                    xs = range(a[0] + (a[2] - a[0]) // 4, a[2] - (a[2] - a[0]) // 4)
                    lines = [[image.at(px, py) for px in xs]
                             for py in range((a[1] + a[3]) // 2, (b[1] + b[3]) // 2)]
                else:
                    ys = range(a[1] + (a[3] - a[1]) // 4, a[3] - (a[3] - a[1]) // 4)
                    lines = [[image.at(px, py) for py in ys]
                             for px in range((a[0] + a[2]) // 2, (b[0] + b[2]) // 2)]
                odd = [sum(not close(p, block) for p in line) * 2 > len(line) for line in lines]
                worst[what] = max(worst[what], longest_run(odd)[1])
    return worst


def judge(result):
    """Turns the screenshots and the reference into the row's verdicts."""
    if "failed" in result:
        return result
    shots = {k: Image(v) for k, v in result["shots"].items()}
    reference = result["reference"].result(timeout=120)
    result["size_seen"] = "%dx%d" % result["size"] if result.get("size") else "?"
    title = shots.get("title")
    if title is None:
        result["seen"] = "nothing"
        return result
    dominant = title.mode(0, 0, title.width, title.height, 2)
    splash = shots.get("splash")
    pictures = splash is not None and splash.mode(0, 0, splash.width, splash.height, 2) != dominant
    game_shows_message = TOO_SMALL in reference["title"]["text"]
    result["seen"] = "picture" if pictures else "message"
    if pictures == game_shows_message:
        result["notes"].append("the game drew the " + ("message" if game_shows_message else "picture"))
    if not pictures:
        return result
    area = game_area(reference["title"]["cells"])
    grid = Grid(area, pixel_area(title, dominant))
    if not 0.3 < grid.cw / grid.ch < 0.8:
        result["notes"].append("the screen's cells could not be found in the screenshot")
        return result
    tally = collections.defaultdict(list)
    worst = {"rows": 0, "columns": 0}
    for name, image in shots.items():
        shot = reference[name]
        sample(image, grid, shot, tally)
        if name in ("splash", "scene"):
            screen_colour = collections.Counter(
                c[2] for row in shot["cells"] for c in row if c and c[2]).most_common(1)[0][0]
            for k, v in gaps(image, grid, shot, screen_colour).items():
                worst[k] = max(worst[k], v)
    result["colours"] = {}
    for colour, seen in tally.items():
        index = pc_index(colour)
        if index is None:
            continue
        commonest = collections.Counter(seen).most_common(1)[0][0]
        result["colours"][index] = commonest
    result["gaps"] = worst
    return result


# ---------------------------------------------------------------------------------------------
# The page.

def colours_cell(result):
    colours = result.get("colours")
    if not colours:
        return "—"
    wrong = [f"{PC_NAMES[i]} as {describe(seen)}" for i, seen in sorted(colours.items())
             if not any(close(seen, a) for a in ACCEPTED[i])]
    right = len(colours) - len(wrong)
    return f"{right} of {len(colours)}" + (": " + "; ".join(wrong) if wrong else "")


def gaps_cell(result):
    g = result.get("gaps")
    if g is None:
        return "—"
    parts = [f"{g[k]} px between {k}" for k in ("rows", "columns") if g[k]]
    return ", ".join(parts) if parts else "none"


def ctrl_c_cell(result):
    if "ctrl_c" not in result:
        return "—"
    return "yes (%.2f s)" % result["ctrl_c"] if result["ctrl_c"] is not None else "no"


def notes_cell(result):
    notes = list(result["notes"])
    env = result.get("env")
    if env:
        notes.insert(0, "TERM=" + env["TERM"] + (", COLORTERM=" + env["COLORTERM"] if env["COLORTERM"] else ""))
    if result.get("size_seen") and result.get("first_size") and result["size_seen"] != result["first_size"]:
        notes.append("grew to " + result["size_seen"])
    return "; ".join(notes)


def page(results, source, seconds):
    commit = run(["git", "-C", source, "log", "-1", "--format=%h %s"], 10).stdout.strip()
    lines = [
        "# The game in Debian's terminals",
        "",
        "Made by `bench/terminal_matrix.py`; do not edit by hand. Each terminal was started with its",
        "default settings (a fresh home folder) under Xvfb with the openbox window manager and a D-Bus",
        "session of its own (`dbus-run-session`), at the size it opens with; tmux, GNU screen and",
        "`ssh localhost` (an sshd on 127.0.0.1, Debian's `AcceptEnv LANG LC_*`) ran inside xterm;",
        "gnome-terminal ran with `--wait` and xfce4-terminal with `--disable-server`, so that their",
        "window stays in that session. The game was built from `" + commit[:60] + "` (Release)",
        "and driven by keys from xdotool; the screenshots are in `build/matrix/shots`.",
        "",
        "- **First size**: columns x rows the terminal opened with (the game may ask it to grow).",
        "- **Seen**: the game's picture, or its message that the terminal is too small.",
        "- **Colours right**: of the PC colours on the title, the splash, a scene and the menu, those",
        "  seen exact or as their nearest xterm-256 entry (blank and block cells by their middle,",
        "  text by its strokes' cores, told from their smoothing into the background).",
        "- **Gaps**: the widest line of pixels unlike the block colour between two solid blocks of the",
        "  splash logo and the creature.",
        "- **Ctrl-C ends**: the game gone within a second of Ctrl-C, at the menu or under the message.",
        "",
        "| Terminal | Version | First size | Seen | Colours right | Gaps | Ctrl-C ends | Notes |",
        "| --- | --- | --- | --- | --- | --- | --- | --- |",
    ]
    for r in results:
        if "failed" in r:
            lines.append(f"| {r['name']} | {r['version']} | — | {r['failed']} | — | — | — | |")
            continue
        lines.append(f"| {r['name']} | {r['version']} | {r.get('first_size', '?')} | {r.get('seen', '?')} | "
                     f"{colours_cell(r)} | {gaps_cell(r)} | {ctrl_c_cell(r)} | {notes_cell(r)} |")
    lines += ["", f"The matrix took {seconds / 60:.1f} minutes.", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", default=ROOT, help="the tree to build and play")
    parser.add_argument("--jobs", type=int, default=4, help="X servers side by side")
    parser.add_argument("--only", default="", help="comma-separated terminal names")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "TERMINALS.md"))
    args = parser.parse_args()
    began = time.monotonic()
    ensure_packages()
    source = os.path.abspath(args.source)
    build_dir = os.path.join(source, "build", "matrix")
    game = build(source, build_dir)
    use_palette(build_dir)
    shots = os.path.join(build_dir, "shots")
    shutil.rmtree(shots, ignore_errors=True)
    os.makedirs(shots)
    work = tempfile.mkdtemp(prefix="pallerokamu-matrix.")
    ssh = SshServer(tempfile.mkdtemp(prefix="ssh.", dir=work))
    reference = Reference(game, work)
    rows = terminals(ssh)
    if args.only:
        wanted = args.only.split(",")
        rows = [r for r in rows if r[0] in wanted]
    queue = list(enumerate(rows))
    results = [None] * len(rows)
    lock = threading.Lock()

    def worker():
        display = Display(work)
        try:
            while True:
                with lock:
                    if not queue:
                        return
                    i, row = queue.pop(0)
                try:
                    results[i] = judge(play_in_terminal(display, row, game, work, shots, reference))
                except Exception as e:  # one terminal's fault is its row, never the matrix's end
                    results[i] = {"name": row[0], "version": package_version(row[1]),
                                  "failed": f"failed: {type(e).__name__}: {e}"[:150], "notes": []}
                print(f"{row[0]}: done", file=sys.stderr)
        finally:
            display.stop()

    try:
        threads = [threading.Thread(target=worker) for _ in range(max(1, min(args.jobs, len(rows))))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        ssh.stop()
        reference.pool.shutdown(wait=True)
        shutil.rmtree(work, ignore_errors=True)
    with open(os.path.join(shots, "results.json"), "w") as f:
        json.dump([{k: v for k, v in r.items() if k != "reference"} for r in results], f, indent=1,
                  default=str)
    text = page(results, source, time.monotonic() - began)
    with open(args.out, "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
