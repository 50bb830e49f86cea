"""The Debian package as the archive makes it: the source package from this tree (every file that
git tracks, no build tree), the binary package that dpkg-buildpackage makes of it without network;
its files where a Debian game keeps them with their owners and modes; its control fields with the
dependencies computed from the binary, the shared C++ runtime among them; the binary hardened as
dpkg-buildflags hardens Debian's own; the maintainer scripts that make the game setgid games and
keep the machine's one list; the same bytes from a second build in another folder; the desktop
entry, the icons and the AppStream metainfo; the launcher finding the game inside the unpacked
tree; the list server's package beside it, its systemd unit shipped but not enabled and its binary
answering from the unpacked tree; lintian finding nothing above info in the source, the changes and the package; in a throwaway
root (scripts/in_clean_debian.sh), the package's autopkgtest, and piuparts installing, purging and
upgrading it from the last release with the machine's list kept."""

import glob
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "list_server"))
from list_server_run import ListServer  # noqa: E402

BUILD = sys.argv.pop(1)
VERSION = sys.argv.pop(1)
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The builds keep processors busy: below the normal priority, as ./test's builds run, so that the
# suites beside them time what they see as on an idle machine.
JOBS = os.environ.get("PALLEROKAMU_JOBS") or str(min(os.cpu_count() or 1, 4))
# The last release, which the upgrade starts from: its version and the commit that made it. Its
# package was made by CPack from that tree (cmake/Packaging.cmake then), which the same commands
# make again.
PREVIOUS = ("1.0.0", "17af068c3627")
# A root made to be thrown away (scripts/in_clean_debian.sh marks its roots so), where the
# autopkgtest may install the package and its test users on the machine itself.
THROWAWAY_ROOT = "/etc/pallerokamu-root"
# Such a root's tarball of itself as it was made: piuparts' base, in place of a debootstrap.
PIUPARTS_BASE = "/var/cache/pallerokamu/piuparts-base.tgz"

APP_ID = "example.c_seed_e675cff4.pallerokamu"
PNG_SIZES = (16, 32, 48, 64, 128, 256)
#  file                                                            mode
FILES = {
    "usr/games/pallerokamu":                                       "-rwxr-xr-x",
    "usr/lib/games/pallerokamu/pallerokamu":                       "-rwxr-xr-x",
    "usr/lib/games/pallerokamu/seed-list":                         "-rwxr-xr-x",
    "usr/share/games/pallerokamu/enkka.dat":                       "-rw-r--r--",
    "usr/share/man/man6/pallerokamu.6.gz":                         "-rw-r--r--",
    "usr/share/doc/pallerokamu/README.md":                         "-rw-r--r--",
    "usr/share/doc/pallerokamu/QUIRKS.md":                         "-rw-r--r--",
    "usr/share/doc/pallerokamu/RECORDS.md":                        "-rw-r--r--",
    "usr/share/doc/pallerokamu/copyright":                         "-rw-r--r--",
    "usr/share/doc/pallerokamu/changelog.gz":                      "-rw-r--r--",  # debian/changelog
    "usr/share/applications/pallerokamu.desktop":                  "-rw-r--r--",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml":                   "-rw-r--r--",
    "usr/share/icons/hicolor/scalable/apps/pallerokamu.svg":       "-rw-r--r--",
    **{f"usr/share/icons/hicolor/{n}x{n}/apps/pallerokamu.png":    "-rw-r--r--" for n in PNG_SIZES},
}
GAME = "usr/lib/games/pallerokamu/pallerokamu"
SERVER = "usr/games/pallerokamu-list-server"
UNIT = "pallerokamu-list-server.service"
#  file                                                            mode
SERVER_FILES = {
    SERVER:                                                        "-rwxr-xr-x",
    "usr/share/man/man1/pallerokamu-list-server.1.gz":             "-rw-r--r--",
    "usr/share/doc/pallerokamu-list-server/copyright":             "-rw-r--r--",
    "usr/share/doc/pallerokamu-list-server/changelog.gz":          "-rw-r--r--",
}
DESKTOP = "usr/share/applications/pallerokamu.desktop"
METAINFO = f"usr/share/metainfo/{APP_ID}.metainfo.xml"
# What appstreamcli may say of the metainfo: it does not know "example", the top-level domain of the
# project's address, and so cannot tell that the id is a reversed domain name; before AppStream 1.0
# it does not know the developer element that 1.0 asks for, in place of developer_name; and from
# 1.0 on it warns that there is no homepage, which the game does not have yet (a warning that fails
# the validation: debian/pallerokamu.lintian-overrides says so to lintian, which runs it too).
APPSTREAM_ACCEPTED = {"cid-maybe-not-rdns example.c_seed_e675cff4.pallerokamu", "unknown-tag developer",
                      "url-homepage-missing"}


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=240, check=True, **kwargs).stdout


def tool(name, package):
    path = shutil.which(name)
    if path is None:
        raise AssertionError(f"{name} is not installed: the package checks need the Debian package {package}")
    return path


def source_package(out):
    """The source package of this tree, made as a packager makes it (dpkg-source -b): its .dsc. In a
    git tree, of the files that git keeps or would (a package built in the tree leaves its own beside
    them, which dpkg-buildpackage cleans away before it makes a source package, and this does not)."""
    os.makedirs(out)
    source = SOURCE
    if shutil.which("git") and subprocess.run(["git", "-C", SOURCE, "rev-parse"], capture_output=True).returncode == 0:
        source = os.path.join(out, f"pallerokamu-{VERSION}")
        listed = run("git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others", "--exclude-standard")
        for name in filter(None, listed.split("\0")):
            if os.path.lexists(os.path.join(SOURCE, name)):  # not a file deleted since
                os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
                shutil.copy2(os.path.join(SOURCE, name), os.path.join(source, name), follow_symlinks=False)
    run("dpkg-source", "-b", source, cwd=out)
    return os.path.join(out, f"pallerokamu_{VERSION}.dsc")


def binary_package(dsc, folder):
    """Unpacks the source package into FOLDER and builds it there with dpkg-buildpackage, as the
    archive's builders do; returns the unpacked tree. The build's own tests are the quick and pty
    lanes, which the suite runs in its own trees already: here the build is told nocheck."""
    tree = os.path.join(folder, f"pallerokamu-{VERSION}")
    os.makedirs(folder)
    run("dpkg-source", "-x", dsc, tree)
    env = dict(os.environ, DEB_BUILD_OPTIONS=f"nocheck parallel={JOBS}", DEB_BUILD_PROFILES="nocheck")
    env.pop("SOURCE_DATE_EPOCH", None)
    made = subprocess.run(["nice", "-n", "5", "dpkg-buildpackage", "-us", "-uc"], cwd=tree, capture_output=True,
                          text=True, timeout=900, env=env)
    with open(os.path.join(folder, "build.log"), "w") as log:
        log.write(made.stdout + made.stderr)
    if made.returncode != 0:
        raise AssertionError(f"dpkg-buildpackage failed in {tree}:\n" + (made.stdout + made.stderr)[-6000:])
    return tree


def whole_path(folder):
    """A pattern of the folder as a whole path in a binary, alone or leading a longer one: "/p" finds
    "/p" and "/p/game.cpp", not "/proc" or "/usr/p"."""
    path = rb"[\w.+~/-]"
    return re.compile(rb"(?<!" + path + rb")" + re.escape(folder.encode()) + rb"(?=/|(?!" + path + rb"))")


def from_trixie_on():
    """Whether this is trixie or later (dpkg 1.22), whose debhelper and lintian differ from bookworm's."""
    dpkg = run("dpkg-query", "-W", "-f", "${Version}", "dpkg")
    return subprocess.run(["dpkg", "--compare-versions", dpkg, "ge", "1.22"], timeout=60).returncode == 0


def unit_folder():
    """Where the release's dh_installsystemd puts a unit: /usr/lib from trixie on, /lib before."""
    return "usr/lib/systemd/system" if from_trixie_on() else "lib/systemd/system"


def files_and_modes(deb):
    """The package's files (not its folders) and their modes; every entry root's, every folder 0755."""
    listing = {}
    for line in run("dpkg-deb", "-c", deb).splitlines():
        mode, owner, _size, _date, _time, name = line.split(None, 5)
        if owner != "root/root" or (mode.startswith("d") and mode != "drwxr-xr-x"):
            raise AssertionError(f"{name} in {deb}: {mode} {owner}")
        if not mode.startswith("d"):
            listing[name.removeprefix("./")] = mode
    return listing


def control_fields(deb):
    info = run("dpkg-deb", "--info", deb)
    return dict(line.strip().split(": ", 1) for line in info.splitlines()
                if line.startswith(" ") and ": " in line and not line.startswith("  "))


def changelog_date():
    with open(os.path.join(SOURCE, "debian/changelog")) as f:
        trailer = next(line for line in f if line.startswith(" -- "))
    return run("date", "-u", "-d", trailer.split(">  ", 1)[1].strip(), "+%Y-%m-%d").strip()


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp()
        try:
            cls.dsc = source_package(os.path.join(cls.out, "source"))
            cls.first = os.path.join(cls.out, "first")
            cls.source_tree = binary_package(cls.dsc, cls.first)
        except BaseException:
            shutil.rmtree(cls.out)  # tearDownClass does not run after a failed setUpClass
            raise
        arch = run("dpkg", "--print-architecture").strip()
        cls.name = f"pallerokamu_{VERSION}_{arch}.deb"
        cls.deb = os.path.join(cls.first, cls.name)
        cls.changes = os.path.join(cls.first, f"pallerokamu_{VERSION}_{arch}.changes")
        cls.tree = os.path.join(cls.out, "tree")
        run("dpkg-deb", "-x", cls.deb, cls.tree)
        cls.server_name = f"pallerokamu-list-server_{VERSION}_{arch}.deb"
        cls.server_deb = os.path.join(cls.first, cls.server_name)
        cls.server_tree = os.path.join(cls.out, "server tree")
        run("dpkg-deb", "-x", cls.server_deb, cls.server_tree)
        # Its live game mostly waits for the game's pauses: it plays beside the other checks from
        # the moment the package exists, and its test, which sorts after them, collects it.
        cls.autopkgtest = Autopkgtest(cls.deb, cls.source_tree) if is_throwaway_root() else None

    @classmethod
    def tearDownClass(cls):
        if cls.autopkgtest is not None:
            cls.autopkgtest.result()  # it ends before the folder it runs from goes
        shutil.rmtree(cls.out)

    def test_files_stand_where_a_debian_game_keeps_them(self):
        expected = dict(FILES)
        if from_trixie_on():
            expected["usr/share/lintian/overrides/pallerokamu"] = "-rw-r--r--"  # debian/rules
        server_expected = dict(SERVER_FILES, **{f"{unit_folder()}/{UNIT}": "-rw-r--r--"})
        #  package          files                 man page                                      its sections
        cases = [
            (self.deb,        expected,        (self.tree, "usr/share/man/man6/pallerokamu.6.gz"),
             (".TH PALLEROKAMU 6", ".SH FILES", ".SH KEYS", ".SH SEE ALSO")),
            (self.server_deb, server_expected, (self.server_tree, "usr/share/man/man1/pallerokamu-list-server.1.gz"),
             (".TH PALLEROKAMU-LIST-SERVER 1", ".SH SERVICE", "systemctl enable", ".SH FILES")),
        ]
        for deb, files, (tree, man_page), sections in cases:
            with self.subTest(package=os.path.basename(deb)):
                self.assertEqual(files_and_modes(deb), files)
                with gzip.open(os.path.join(tree, man_page), "rt") as f:
                    man = f.read()
                for section in sections:
                    self.assertIn(section, man)
        for tree, binary in ((self.tree, GAME), (self.server_tree, SERVER)):
            self.assertNotIn("not stripped", run("file", os.path.join(tree, binary)))

    def test_control_fields_with_dependencies_from_the_binary(self):
        multiarch = run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").strip()
        #  package          name                       description starts        binary                       it loads
        cases = [
            (self.deb,        "pallerokamu",             "virtual-pet game",       (self.tree, GAME),
             ("libncursesw.so.6", "libstdc++.so.6")),
            (self.server_deb, "pallerokamu-list-server", "high-score list of a site", (self.server_tree, SERVER),
             ("libsqlite3.so.0", "libpq.so.5", "libstdc++.so.6")),
        ]
        for deb, name, description, binary, libraries in cases:
            with self.subTest(package=name):
                fields = control_fields(deb)
                self.assertEqual((fields["Package"], fields["Version"], fields["Section"], fields["Priority"]),
                                 (name, VERSION, "games", "optional"))
                self.assertTrue(fields["Description"].startswith(description))
                # Each library the binary loads comes from a package in Depends, with the version
                # that its symbols need (libpq has no symbols file, and so no version).
                depends = dict(re.fullmatch(r"(\S+)(?: \((>= \S+)\))?", d.strip()).groups()
                               for d in fields["Depends"].split(","))
                needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]",
                                    run("readelf", "-d", os.path.join(*binary)))
                for library in libraries:
                    self.assertIn(library, needed)  # the shared C++ runtime among them, which its fixes reach
                for library in needed:
                    owners = {line.split(":", 1)[0]
                              for line in run("dpkg", "-S", f"*/{multiarch}/{library}").splitlines()}
                    self.assertTrue(owners & depends.keys(),
                                    f"{library} (from {owners}) not in Depends: {fields['Depends']}")
                # apt can install it from the archive alone.
                run("apt-get", "install", "--simulate", "--quiet", deb)

    def test_binary_is_hardened_as_dpkg_buildflags_hardens_debian_packages(self):
        env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
        wanted = [f for kind in ("CPPFLAGS", "CXXFLAGS")
                  for f in run(tool("dpkg-buildflags", "dpkg-dev"), "--get", kind, env=env).split()
                  if f not in ("-g", "-O2") and not f.startswith("-ffile-prefix-map=")]
        build = os.path.join(self.source_tree, "obj-" + run("dpkg-architecture", "-qDEB_HOST_GNU_TYPE").strip())
        for target in ("pallerokamu", "pallerokamu-list-server"):
            with open(os.path.join(build, f"CMakeFiles/{target}.dir/link.txt")) as f:
                link = f.read().split()
            for flag in run("dpkg-buildflags", "--get", "LDFLAGS", env=env).split():
                self.assertIn(flag, link, target)
        # Control-flow protection where dpkg-buildflags gives it (trixie on): the game's own code has
        # its landing pads. No Debian program on amd64 is marked as protected as a whole (trixie's
        # tmux and ls are not either): the C library's start files carry no such mark, so
        # hardening-check is told not to look for one; nor for the ARM branch protection that it
        # asks of every architecture where it knows of it.
        hardening_check = tool("hardening-check", "devscripts")
        check = [hardening_check, "--nocfprotection"]
        usage = subprocess.run([hardening_check, "--help"], capture_output=True, text=True, timeout=60).stdout
        if "--nobranchprotection" in usage and "-mbranch-protection=standard" not in wanted:
            check.append("--nobranchprotection")
        binaries = (os.path.join(self.tree, GAME), os.path.join(self.server_tree, SERVER))
        if "-fcf-protection" in wanted:
            for binary in binaries:
                self.assertRegex(run("objdump", "-d", binary), r"\bendbr(64|32)\b", binary)
        with open(os.path.join(build, "compile_commands.json")) as f:
            commands = json.load(f)
        for entry in commands:
            missing = [f for f in wanted if f not in entry["command"].split()]
            self.assertEqual(missing, [], entry["file"])
        for binary in binaries:
            result = subprocess.run(check + [binary], capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_second_build_in_another_folder_gives_the_same_bytes(self):
        for tree, name in ((self.tree, GAME), (self.server_tree, SERVER)):
            with open(os.path.join(tree, name), "rb") as f:
                binary = f.read()
            for folder in {SOURCE, os.path.realpath(SOURCE), self.source_tree, os.path.realpath(self.source_tree)}:
                self.assertEqual(re.findall(whole_path(folder), binary), [], f"the build folder {folder} in {name}")
        second = os.path.join(self.out, "second", "elsewhere")
        binary_package(self.dsc, second)
        for deb, tree in ((self.deb, self.tree), (self.server_deb, self.server_tree)):
            name = os.path.basename(deb)
            with open(deb, "rb") as first, open(os.path.join(second, name), "rb") as again:
                same = first.read() == again.read()
            if not same:
                again_tree = os.path.join(self.out, "second tree", name)
                run("dpkg-deb", "-x", os.path.join(second, name), again_tree)
                differ = subprocess.run(["diff", "-rq", tree, again_tree], capture_output=True, text=True).stdout
                self.fail(f"two builds give different {name}:\n" + (differ or "the same files, other archive bytes"))

    def test_desktop_entry_starts_the_installed_launcher_in_a_terminal(self):
        with open(os.path.join(self.tree, DESKTOP)) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(entry["Terminal"], "true")
        self.assertIn("Game", entry["Categories"].split(";"))
        self.assertEqual(entry["Exec"], "/usr/games/pallerokamu")
        self.assertEqual(entry["Icon"], "pallerokamu")
        run(tool("desktop-file-validate", "desktop-file-utils"), os.path.join(self.tree, DESKTOP))
        svg = ElementTree.parse(os.path.join(self.tree, "usr/share/icons/hicolor/scalable/apps/pallerokamu.svg"))
        brown = [e for e in svg.iter() if e.get("fill") == "#aa5500"]
        self.assertTrue(brown and len(list(brown[0])) > 20, "the creature's blocks in PC brown")
        for n in PNG_SIZES:
            with open(os.path.join(self.tree, f"usr/share/icons/hicolor/{n}x{n}/apps/pallerokamu.png"), "rb") as f:
                head = f.read(24)
            self.assertEqual((head[:8], int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")),
                             (b"\x89PNG\r\n\x1a\n", n, n))

    def test_desktop_entry_follows_the_install_prefix(self):
        #  prefix                     Exec
        cases = [
            ("/usr/local",              "/usr/local/games/pallerokamu"),
            ("/opt/my games/$HOME 100%", r'"/opt/my games/\\$HOME 100%%/games/pallerokamu"'),
        ]
        for prefix, exec_line in cases:
            with self.subTest(prefix=prefix):
                root = os.path.join(self.out, "install")
                run("cmake", "--install", BUILD, "--prefix", prefix, env=dict(os.environ, DESTDIR=root))
                entry = os.path.join(root + prefix, "share/applications/pallerokamu.desktop")
                with open(entry) as f:
                    self.assertIn(f"Exec={exec_line}\n", f.read())
                run("desktop-file-validate", entry)
                shutil.rmtree(root)

    def test_metainfo_describes_the_game_for_software_centres(self):
        appstream = tool("appstreamcli", "appstream")
        # With the network check, as the archive's tools validate: every address in it must answer.
        result = subprocess.run([appstream, "validate-tree", "--pedantic", "--no-color", self.tree],
                                capture_output=True, text=True, timeout=60)
        said = set(re.findall(r"^\s*[EWIP]: [^:\s]+:[^:\s]*: (\S+(?: \S+)?)", result.stdout, re.M))
        version = re.search(r"\d+", run(appstream, "--version")).group()
        accepted = APPSTREAM_ACCEPTED - ({"url-homepage-missing"} if int(version) < 1 else {"unknown-tag developer"})
        self.assertEqual(said - accepted, set(), result.stdout + result.stderr)
        # A failure (status 3) only for the homepage that it warns of.
        self.assertIn(result.returncode, (0, 3) if "url-homepage-missing" in said else (0,), result.stdout)
        component = ElementTree.parse(os.path.join(self.tree, METAINFO)).getroot()
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual({s.get(lang) for s in component.findall("summary")}, {None, "fi"})
        self.assertEqual({p.get(lang) for p in component.findall("description/p")}, {None, "fi"})
        self.assertEqual(component.findtext("launchable[@type='desktop-id']"), os.path.basename(DESKTOP))
        self.assertEqual(component.findtext("icon[@type='stock']"), "pallerokamu")
        self.assertIsNotNone(component.find("content_rating[@type='oars-1.1']"))
        release = component.find("releases/release")
        self.assertEqual((release.get("version"), release.get("date")), (VERSION, changelog_date()))

    def test_the_unpacked_launcher_finds_its_game(self):
        home = os.path.join(self.out, "home")
        os.makedirs(home)
        env = {"PATH": os.environ["PATH"], "HOME": home}
        launcher = os.path.join(self.tree, "usr/games/pallerokamu")
        self.assertEqual(run(launcher, "--version", env=env), f"pallerokamu {VERSION}\n")
        # Started for a game, it seeds the player's copy of the list; the game itself then says that
        # it has no terminal here.
        game = subprocess.run([launcher], stdin=subprocess.DEVNULL, capture_output=True, text=True, env=env,
                              timeout=30)
        self.assertEqual(game.returncode, 1, game.stderr)
        with open(os.path.join(home, ".local/share/pallerokamu/enkka.dat"), "rb") as f, \
                open(os.path.join(self.tree, "usr/share/games/pallerokamu/enkka.dat"), "rb") as shipped:
            self.assertEqual(f.read(), shipped.read(), "the player's copy seeded from the shipped list")

    def test_the_installed_package_passes_its_autopkgtest(self):
        if self.autopkgtest is None:
            self.skipTest("the autopkgtest installs the package and adds users on this machine: it runs in a "
                          "throwaway root (scripts/in_clean_debian.sh) as root")
        status, said = self.autopkgtest.result()
        self.assertEqual(status, 0, said[-6000:])
        for test in ("installed-game", "shared-list"):
            self.assertRegex(said, rf"(?m)^{test}\s+PASS")

    def test_the_list_servers_unit_ships_confined_and_its_server_answers(self):
        with open(os.path.join(self.server_tree, unit_folder(), UNIT), "rb") as shipped, \
                open(os.path.join(SOURCE, "list_server", UNIT), "rb") as source:
            unit = shipped.read()
            self.assertEqual(unit, source.read())
        settings = {}
        for line in unit.decode().splitlines():
            if "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                settings.setdefault(key, []).append(value)
        program, *arguments = settings["ExecStart"][0].split()
        self.assertEqual(program, "/" + SERVER, "the unit starts the packaged server")
        self.assertEqual(arguments[:4], ["--sqlite", "/var/lib/pallerokamu-list-server/list.db", "--listen", "127.0.0.1"])
        for key, value in (("DynamicUser", "yes"), ("StateDirectory", "pallerokamu-list-server"),
                           ("IPAddressDeny", "any"), ("SocketBindDeny", "any"), ("WantedBy", "multi-user.target")):
            self.assertEqual(settings.get(key), [value], key)
        # The server of the unpacked package, on its own list at a free port: the shipped list until
        # a game is posted.
        server = os.path.join(self.server_tree, SERVER)
        self.assertEqual(run(server, "--version"), f"pallerokamu-list-server {VERSION}\n")
        with open(os.path.join(SOURCE, "data/enkka.dat"), "rb") as f:
            shipped_list = f.read()
        with tempfile.TemporaryDirectory() as folder, \
                ListServer(server, "--sqlite", os.path.join(folder, "list.db")) as answering:
            self.assertEqual(answering.host, "127.0.0.1")
            self.assertEqual(answering.enkka_dat(), shipped_list)

    def test_maintainer_scripts_make_the_game_setgid_and_keep_the_machines_list(self):
        control = os.path.join(self.out, "control")
        run("dpkg-deb", "-e", self.deb, control)
        for script in ("postinst", "postrm"):
            self.assertEqual(os.stat(os.path.join(control, script)).st_mode & 0o7777, 0o755, script)
        if os.geteuid() != 0:
            self.skipTest("the scripts set owners and groups: they need root")
        root = os.path.join(self.out, "root")
        shutil.copytree(self.tree, root, symlinks=True)
        env = dict(os.environ, DPKG_ROOT=root)

        def script(name, *arguments):
            return subprocess.run(["sh", os.path.join(control, name), *arguments], env=env,
                                  capture_output=True, text=True, timeout=60)

        games = int(run("getent", "group", "games").split(":")[2])
        game = os.path.join(root, GAME)
        folder = os.path.join(root, "var/games/pallerokamu")
        scores = os.path.join(folder, "enkka.dat")
        with open(os.path.join(root, "usr/share/games/pallerokamu/enkka.dat"), "rb") as f:
            shipped = f.read()
        self.assertEqual(script("postinst", "configure").returncode, 0)

        def owner_group_mode(path):
            info = os.lstat(path)
            return info.st_uid, info.st_gid, info.st_mode & 0o7777
        self.assertEqual(owner_group_mode(game), (0, games, 0o2755), "setgid games, never setuid")
        self.assertEqual(owner_group_mode(scores), (0, games, 0o664), "no player writes it but through the game")
        self.assertEqual(owner_group_mode(folder), (0, 0, 0o755))
        lock = os.path.join(folder, "enkka.lock")
        self.assertEqual(owner_group_mode(lock), (0, games, 0o660), "no player can open the lock")
        with open(scores, "rb") as f:
            self.assertEqual(f.read(), shipped)
        # An upgrade and a removal keep the players' entries; a purge takes the list and its folders.
        with open(scores, "ab") as f:
            f.write(b"Pelaaja Painolla 250\r\n")
        # An upgrade makes a lock that went wrong right again.
        os.chmod(lock, 0o644)
        for name, arguments in (("postinst", ("configure", VERSION)), ("postrm", ("remove",))):
            self.assertEqual(script(name, *arguments).returncode, 0, name)
            with open(scores, "rb") as f:
                self.assertEqual(f.read(), shipped + b"Pelaaja Painolla 250\r\n", name)
            self.assertEqual(owner_group_mode(lock), (0, games, 0o660), name)
        self.assertEqual(script("postrm", "purge").returncode, 0)
        self.assertFalse(os.path.exists(os.path.join(root, "var/games")))
        # A seeding that fails (a read error halfway, as a full disk fails) fails the install and
        # leaves no list.
        os.replace(os.path.join(root, "usr/share/games/pallerokamu/enkka.dat"), os.path.join(root, "kept"))
        os.symlink("/proc/self/mem", os.path.join(root, "usr/share/games/pallerokamu/enkka.dat"))
        self.assertNotEqual(script("postinst", "configure").returncode, 0)
        self.assertEqual(os.listdir(folder), [])

    def test_lintian_finds_nothing_above_info(self):
        # The changes name the source package (.dsc and its tarball) and the binary packages.
        result = subprocess.run([tool("lintian", "lintian"), "--pedantic", "--fail-on", "error,warning", self.changes,
                                 self.dsc], capture_output=True, text=True, timeout=300)
        said = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:") or "hardening" in line]
        self.assertEqual((result.returncode, said), (0, []), result.stdout + result.stderr)

    def test_the_source_package_holds_the_tree_without_its_builds(self):
        listing = run("tar", "-tf", os.path.join(os.path.dirname(self.dsc), f"pallerokamu_{VERSION}.tar.xz"))
        files = {name.split("/", 1)[1] for name in listing.splitlines() if "/" in name and not name.endswith("/")}
        self.assertEqual([f for f in files if f.startswith(("build/", ".git/")) or "/node_modules/" in f], [])
        self.assertIn("debian/rules", files)
        if not os.path.isdir(os.path.join(SOURCE, ".git")) and not os.path.isfile(os.path.join(SOURCE, ".git")):
            self.skipTest("no git here to tell which files are the tree's")
        tracked = set(run("git", "-C", SOURCE, "ls-files").splitlines())
        # git's own files stay out of it, as dpkg-source leaves them out by default.
        self.assertEqual(sorted(tracked - files - {".gitignore", ".gitattributes"}), [], "tracked files left out")

    def test_piuparts_installs_purges_and_upgrades_from_the_last_release(self):
        if os.geteuid() != 0:
            self.skipTest("piuparts makes a root of its own: it needs root")
        commit = PREVIOUS[1]
        known = subprocess.run(["git", "-C", SOURCE, "cat-file", "-e", commit + "^{commit}"], capture_output=True)
        if known.returncode != 0:
            self.skipTest(f"the last release's commit {commit} is not in this tree's history")
        repository = os.path.join(self.out, "last_release")
        previous_package(commit, os.path.join(self.out, "last_release_tree"), repository)
        self.assertEqual(os.listdir(repository), [self.name.replace(VERSION, PREVIOUS[0])])
        # The last release as an archive of one package, which piuparts installs before it upgrades
        # to this one.
        with open(os.path.join(repository, "Packages"), "w") as f:
            f.write(run("dpkg-scanpackages", "--multiversion", ".", cwd=repository))
        said = piuparts(f"--bindmount={repository}", f"--extra-repo=deb [trusted=yes] file://{repository} ./",
                        self.deb)
        self.assertIn("PASS: Installation and purging test.", said)
        self.assertIn("PASS: Installation, upgrade and purging tests.", said)
        self.assertIn("the machine's list kept its entry across the upgrade", said)

    def test_piuparts_installs_and_purges_the_list_server_with_its_unit_off(self):
        if os.geteuid() != 0:
            self.skipTest("piuparts makes a root of its own: it needs root")
        # No release had it yet, so there is no upgrade to test. Its list, made after the install,
        # must go with the purge: piuparts fails on any file left.
        said = piuparts("--no-upgrade-test", self.server_deb)
        self.assertIn("PASS: Installation and purging test.", said)
        self.assertIn("the list server's unit is off after its install", said)


def is_throwaway_root():
    return os.path.exists(THROWAWAY_ROOT) and os.geteuid() == 0


class Autopkgtest:
    """The package's autopkgtest on this machine (the null runner), started now and run beside
    whatever follows; its installs wait for dpkg's lock, which ./test's own installs may hold."""

    WAIT = "/etc/apt/apt.conf.d/99pallerokamu-autopkgtest-waits"

    def __init__(self, deb, source_tree):
        with open(self.WAIT, "w") as f:
            f.write('DPkg::Lock::Timeout "600";\n')
        self.log = tempfile.TemporaryFile("w+")
        self.process = subprocess.Popen([tool("autopkgtest", "autopkgtest"), deb, source_tree, "--", "null"],
                                        stdout=self.log, stderr=subprocess.STDOUT, text=True)
        self.status = None

    def result(self):
        """Its status and all it said, once it has ended."""
        if self.status is None:
            try:
                self.status = self.process.wait(timeout=1200)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.status = self.process.wait()
            finally:
                os.remove(self.WAIT)
            self.log.seek(0)
            self.said = self.log.read()
            self.log.close()
        return self.status, self.said


def previous_package(commit, tree, out):
    """The package of the release that COMMIT made, made from that tree as it made it (CPack)."""
    os.makedirs(tree)
    archive = subprocess.run(["git", "-C", SOURCE, "archive", commit], capture_output=True, check=True, timeout=60)
    subprocess.run(["tar", "-x", "-C", tree], input=archive.stdout, check=True, timeout=60)
    build = os.path.join(tree, "build")
    run("cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DPALLEROKAMU_TESTS=OFF",
        "-DPALLEROKAMU_BENCH=OFF", "-DCMAKE_UNITY_BUILD=ON", "-DCMAKE_UNITY_BUILD_BATCH_SIZE=0")
    run("nice", "-n", "5", "cmake", "--build", build, "-j", JOBS)
    run("cpack", "-G", "DEB", "-B", os.path.join(build, "packages"), cwd=build)
    os.makedirs(out)
    for name in glob.glob(os.path.join(build, "packages", "*.deb")):
        shutil.move(name, out)


def piuparts(*arguments):
    """piuparts on this release, in the clean root's tarball of itself where there is one, with the
    checks of tests/packaging/piuparts; what it said, once it passed."""
    release, mirror = release_and_mirror()
    base = ["--basetgz", PIUPARTS_BASE] if os.path.exists(PIUPARTS_BASE) else []
    result = subprocess.run(
        [tool("piuparts", "piuparts"), *base, "--distribution", release, "--mirror", mirror,
         "--scriptsdir", os.path.join(SOURCE, "tests/packaging/piuparts"), *arguments],
        capture_output=True, text=True, timeout=900)
    said = result.stdout + result.stderr
    if result.returncode != 0:
        raise AssertionError(said[-8000:])
    return said


def release_and_mirror():
    """This machine's Debian release and the archive its apt reads it from."""
    with open("/etc/os-release") as f:
        release = re.search(r"^VERSION_CODENAME=(\S+)$", f.read(), re.M).group(1)
    for name in sorted(os.listdir("/etc/apt/sources.list.d")):
        if name.endswith(".sources"):
            with open(os.path.join("/etc/apt/sources.list.d", name)) as f:
                for stanza in f.read().split("\n\n"):
                    fields = dict(re.findall(r"^(\w+):\s*(.+)$", stanza, re.M))
                    if release in fields.get("Suites", "").split():
                        return release, fields["URIs"].split()[0]
    for line in open("/etc/apt/sources.list") if os.path.exists("/etc/apt/sources.list") else []:
        words = [w for w in line.split() if not w.startswith("[") and not w.endswith("]")]
        if len(words) > 2 and words[0] == "deb" and words[2] == release:
            return release, words[1]
    raise AssertionError(f"no archive of {release} in this machine's apt sources")


if __name__ == "__main__":
    unittest.main()
