"""The Debian package made from the build tree by cpack: its name, its files where a Debian game
keeps them with their owners and modes, its control fields with the dependencies computed from
the binary, the desktop entry and the icon, the launcher finding the game inside the unpacked
tree, and lintian (where installed) finding nothing to say."""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

BUILD = sys.argv.pop(1)
VERSION = sys.argv.pop(1)
RSVG_CONVERT = sys.argv.pop(1)  # the converter that made the PNG sizes, or nothing
WITH_PNGS = RSVG_CONVERT != "" and not RSVG_CONVERT.endswith("NOTFOUND")

PNG_SIZES = (16, 32, 48, 64, 128, 256)
#  file                                                            mode
FILES = {
    "usr/games/pallerokamu":                                       "-rwxr-xr-x",
    "usr/lib/games/pallerokamu/pallerokamu":                       "-rwxr-xr-x",
    "usr/share/games/pallerokamu/enkka.dat":                       "-rw-r--r--",
    "usr/share/man/man6/pallerokamu.6.gz":                         "-rw-r--r--",
    "usr/share/doc/pallerokamu/README.md":                         "-rw-r--r--",
    "usr/share/doc/pallerokamu/QUIRKS.md":                         "-rw-r--r--",
    "usr/share/doc/pallerokamu/copyright":                         "-rw-r--r--",
    "usr/share/doc/pallerokamu/changelog.gz":                      "-rw-r--r--",
    "usr/share/applications/pallerokamu.desktop":                  "-rw-r--r--",
    "usr/share/icons/hicolor/scalable/apps/pallerokamu.svg":       "-rw-r--r--",
}
if WITH_PNGS:
    FILES.update({f"usr/share/icons/hicolor/{n}x{n}/apps/pallerokamu.png": "-rw-r--r--" for n in PNG_SIZES})


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, check=True, **kwargs).stdout


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp()
        run("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.out)
        arch = run("dpkg", "--print-architecture").strip()
        cls.deb = os.path.join(cls.out, f"pallerokamu_{VERSION}_{arch}.deb")
        cls.tree = os.path.join(cls.out, "tree")
        run("dpkg-deb", "-x", cls.deb, cls.tree)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out)

    def test_files_stand_where_a_debian_game_keeps_them(self):
        listing = {}
        for line in run("dpkg-deb", "-c", self.deb).splitlines():
            mode, owner, _size, _date, _time, name = line.split(None, 5)
            self.assertEqual(owner, "root/root", name)
            if not mode.startswith("d"):
                listing[name.removeprefix("./")] = mode
            else:
                self.assertEqual(mode, "drwxr-xr-x", name)
        self.assertEqual(listing, FILES)
        with gzip.open(os.path.join(self.tree, "usr/share/man/man6/pallerokamu.6.gz"), "rt") as f:
            man = f.read()
        for section in (".TH PALLEROKAMU 6", ".SH FILES", ".SH KEYS", ".SH SEE ALSO"):
            self.assertIn(section, man)
        game = os.path.join(self.tree, "usr/lib/games/pallerokamu/pallerokamu")
        self.assertNotIn("not stripped", run("file", game))

    def test_control_fields_with_dependencies_from_the_binary(self):
        info = run("dpkg-deb", "--info", self.deb)
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines()
                      if line.startswith(" ") and ": " in line and not line.startswith("  "))
        self.assertEqual(fields["Package"], "pallerokamu")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Section"], "games")
        self.assertEqual(fields["Priority"], "optional")
        for library in ("libncursesw6", "libpulse0", "libstdc++6", "libc6"):
            self.assertIn(library, fields["Depends"])
        self.assertTrue(fields["Description"].startswith("virtual-pet game"))

    def test_desktop_entry_starts_the_installed_launcher_in_a_terminal(self):
        with open(os.path.join(self.tree, "usr/share/applications/pallerokamu.desktop")) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(entry["Terminal"], "true")
        self.assertIn("Game", entry["Categories"].split(";"))
        self.assertEqual(entry["Exec"], "/usr/games/pallerokamu")
        self.assertEqual(entry["Icon"], "pallerokamu")
        svg = ElementTree.parse(os.path.join(self.tree, "usr/share/icons/hicolor/scalable/apps/pallerokamu.svg"))
        brown = [e for e in svg.iter() if e.get("fill") == "#aa5500"]
        self.assertTrue(brown and len(list(brown[0])) > 20, "the creature's blocks in PC brown")
        if shutil.which("desktop-file-validate"):
            run("desktop-file-validate", os.path.join(self.tree, "usr/share/applications/pallerokamu.desktop"))

    def test_the_unpacked_launcher_finds_its_game(self):
        home = os.path.join(self.out, "home")
        os.makedirs(home)
        env = {"PATH": os.environ["PATH"], "HOME": home}
        self.assertEqual(run(os.path.join(self.tree, "usr/games/pallerokamu"), "--version", env=env),
                         f"pallerokamu {VERSION}\n")
        with open(os.path.join(home, ".local/share/pallerokamu/enkka.dat"), "rb") as f, \
                open(os.path.join(self.tree, "usr/share/games/pallerokamu/enkka.dat"), "rb") as shipped:
            self.assertEqual(f.read(), shipped.read(), "the player's copy seeded from the shipped list")

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_nothing(self):
        result = subprocess.run(["lintian", "--fail-on", "error,warning", self.deb], capture_output=True,
                                text=True, timeout=120)
        said = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual((result.returncode, said), (0, []), result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
