"""The set-up of ./play and ./test (scripts/setup.sh) on machines it cannot change: for an ordinary
user it prints the one install line, with sudo where there is sudo and "as root:" where there is
not, a line that asks no question; as root, a failed install shows why it failed (dpkg's error and
what led to it) and not the rest of apt's output. apt-get, dpkg-query and id are stand-ins here.
The build list of ./play and the source package's Build-Depends name the same packages."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOLS = ("bash", "sed", "grep", "mktemp", "cat", "tail", "rm", "dirname", "nproc", "env")
FILLER = 500  # lines of progress that a failed install prints before its error

STUBS = {
    "dpkg-query": "exit 1",  # nothing is installed
    "apt-get": f"""[ "$1" = update ] && exit 0
i=0; while [ $i -lt {FILLER} ]; do echo "Unpacking filler-$i ..."; i=$((i + 1)); done
echo "Setting up appstream (1.0.5-1) ..."
echo "dpkg: error processing package appstream (--configure):"
echo " end of file on stdin at conffile prompt"
echo "Errors were encountered while processing:"
echo " appstream"
echo "E: Sub-process /usr/bin/dpkg returned an error code (1)" >&2
exit 100""",
}


def ensure(uid, with_sudo):
    """Runs ensure_packages for two packages with the stand-ins on PATH; returns (status, stderr)."""
    bin_dir = tempfile.mkdtemp()
    try:
        for name in TOOLS:
            os.symlink(shutil.which(name), os.path.join(bin_dir, name))
        stubs = dict(STUBS, id=f"echo {uid}")
        if with_sudo:
            stubs["sudo"] = "exit 0"
        for name, body in stubs.items():
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + body + "\n")
            os.chmod(path, 0o755)
        # Under the shell options of ./play and ./test, where any failing step ends the script.
        script = f"set -euo pipefail; source '{SOURCE}/scripts/setup.sh'; ensure_packages console-data cmake"
        result = subprocess.run([os.path.join(bin_dir, "bash"), "-c", script], capture_output=True, text=True,
                                env={"PATH": bin_dir}, timeout=60)
        return result.returncode, result.stderr
    finally:
        shutil.rmtree(bin_dir)


class Setup(unittest.TestCase):
    def test_an_ordinary_user_gets_the_one_line_that_installs_without_a_question(self):
        line = "env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends console-data cmake"
        for with_sudo, printed in ((True, "  sudo " + line), (False, "  as root: " + line)):
            with self.subTest(with_sudo=with_sudo):
                status, said = ensure(1000, with_sudo)
                self.assertEqual(status, 1)
                self.assertEqual(said.splitlines()[-1], printed)

    def test_a_failed_install_as_root_shows_dpkgs_reason_and_not_its_progress(self):
        status, said = ensure(0, True)
        self.assertEqual(status, 1)
        for line in ("dpkg: error processing package appstream (--configure):",
                     " end of file on stdin at conffile prompt",
                     "E: Sub-process /usr/bin/dpkg returned an error code (1)"):
            self.assertIn(line, said.splitlines())
        self.assertNotIn("Unpacking filler-0 ", said)
        self.assertLess(len(said.splitlines()), 40, said)


def listed(name):
    with open(os.path.join(SOURCE, "scripts/packages", name)) as f:
        return {line.split("#")[0].strip() for line in f} - {""}


def build_depends():
    """The source package's Build-Depends: {alternatives: whether only the build's tests need it}."""
    with open(os.path.join(SOURCE, "debian/control")) as f:
        source = f.read().split("\n\n")[0]
    field = re.search(r"^Build-Depends:((?:\n .*)+)", source, re.M).group(1)
    return {re.sub(r"\s*\(.*?\)|\s*<.*?>", "", d).strip(): "<!nocheck>" in d for d in field.split(",") if d.strip()}


class BuildList(unittest.TestCase):
    def test_the_build_list_and_the_build_depends_name_the_same_packages(self):
        depends = build_depends()
        # Only the tests need these: the test lists have them too.
        tests = {d for d, for_tests in depends.items() if for_tests}
        self.assertEqual(tests - listed("test") - listed("test_libraries"), set())
        # The compiler and make come with build-essential, which every Debian build has; pkg-config
        # is named with pkgconf, which provides it on trixie.
        build = {d.split(" | ")[-1] for d, for_tests in depends.items() if not for_tests} - {"debhelper-compat"}
        self.assertEqual(build, listed("build") - {"g++", "make"})


if __name__ == "__main__":
    unittest.main()
