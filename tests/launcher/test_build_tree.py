"""The set-up's build_tree, as ./play and ./test use it: the configure step runs only for a new
build folder, a new configure command or a changed CMake file, and an up-to-date tree starts with
no build step at all. Over a copy of scripts/ in a small tree of its own whose CMake project
counts its configure steps and its builds."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SCRIPTS = sys.argv.pop(1)

# The counts are kept outside the tree, where they change no file of it.
PROJECT = """cmake_minimum_required(VERSION 3.20)
project(tiny NONE)
file(APPEND {counts}/configured "x")
add_custom_target(count ALL COMMAND ${{CMAKE_COMMAND}} -P {counts}/count.cmake)
"""


class BuildTree(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp()
        self.counts = tempfile.mkdtemp()
        self.project = PROJECT.format(counts=self.counts)
        with open(os.path.join(self.counts, "count.cmake"), "w") as f:
            f.write(f'file(APPEND {self.counts}/built "x")\n')
        shutil.copytree(SCRIPTS, os.path.join(self.tree, "scripts"))
        os.makedirs(os.path.join(self.tree, "cmake"))
        self.write("CMakeLists.txt", self.project)
        self.write("cmake/options.cmake", "")
        self.write("main.c", "")

    def tearDown(self):
        shutil.rmtree(self.tree)
        shutil.rmtree(self.counts)

    def write(self, name, text):
        time.sleep(0.01)  # a later time stamp than the last step's mark
        with open(os.path.join(self.tree, name), "w") as f:
            f.write(text)

    def count(self, name):
        try:
            with open(os.path.join(self.counts, name)) as f:
                return len(f.read())
        except FileNotFoundError:
            return 0

    def build(self, *options):
        script = 'source scripts/setup.sh && build_tree build/here cmake -S . "$@"'
        subprocess.run(["bash", "-c", script, "build", *options], cwd=self.tree, check=True,
                       timeout=120, env=dict(os.environ, PALLEROKAMU_JOBS="1"))
        return self.count("configured"), self.count("built")

    def test_configures_and_builds_only_what_changed(self):
        cases = [  # what changed, then the configure steps and builds so far
            ("a new build folder", None, (1, 1)),
            ("nothing", None, (1, 1)),
            ("a source file", ("main.c", "int x;"), (1, 2)),
            ("nothing again", None, (1, 2)),
            ("the top CMakeLists.txt", ("CMakeLists.txt", self.project + "\n"), (2, 3)),
            ("a file in cmake/", ("cmake/options.cmake", "# more"), (3, 4)),
            ("a CMakeLists.txt below the top", ("cmake/CMakeLists.txt", ""), (4, 5)),
        ]
        for what, change, expected in cases:
            with self.subTest(what):
                if change:
                    self.write(*change)
                self.assertEqual(self.build(), expected)

    def test_a_new_configure_command_configures_again(self):
        self.assertEqual(self.build(), (1, 1))
        self.assertEqual(self.build("-DSOMETHING=1"), (2, 2))
        self.assertEqual(self.build("-DSOMETHING=1"), (2, 2))

    def test_a_build_folder_emptied_is_configured_again(self):
        self.build()
        shutil.rmtree(os.path.join(self.tree, "build", "here"))
        self.assertEqual(self.build(), (2, 2))

    def test_a_failed_build_is_built_again_at_the_next_start(self):
        self.write("CMakeLists.txt", self.project + 'add_custom_target(fail ALL COMMAND test -e "${CMAKE_SOURCE_DIR}/ok")\n')
        script = "source scripts/setup.sh && build_tree build/here cmake -S ."
        failed = subprocess.run(["bash", "-c", script], cwd=self.tree, capture_output=True, timeout=120)
        self.assertNotEqual(failed.returncode, 0)
        self.assertIn(b"did not build", failed.stderr)
        self.write("ok", "")
        self.build()
        self.assertFalse(os.path.exists(os.path.join(self.tree, "build", "here", ".building")))
        self.assertEqual(self.count("configured"), 1, "the configure step had done its part")


if __name__ == "__main__":
    unittest.main()
