"""The file and folder names that README.md, docs/HACKING.md and the other docs/*.md write in
backticks name paths of the tree: a file renamed or moved leaves no page pointing at nothing.

A backticked span is read word by word. A word with a slash is a path from the tree's root unless
it is plainly somewhere else (absolute, in a home or a variable, under a build tree, an installed
layout's folder, a URL, a pattern or a placeholder); a word without one is checked when it is a
source file's name (`page_main.cpp`), which must then be some file's name in the tree."""

import os
import re
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Folders that the tree's pages name but that a checkout does not hold: build trees, and the
# installed layout (`share/pallerokamu/web`, `usr/share/games/pallerokamu`).
ELSEWHERE = ("build", "share", "usr", "var", "etc", "lib", "games", "obj-")
# What a bare name must end with to be taken as a source file's name.
SOURCE_ENDINGS = (".cpp", ".hpp", ".py", ".mjs", ".js", ".sh", ".md", ".cmake", ".in", ".service")
# Placeholders and patterns: a word with one of these names no one path.
NOT_ONE_PATH = re.compile(r"[*?<>{}=$~#%,;:'\"]|\.\.\.|…|NAME|DIR|FILE|TERM|ROWS")
# Folders of the tree that hold what a build or a tool left, never what a page names.
SKIPPED_FOLDERS = {".git", "build", "node_modules"}


def documents(root):
    """The pages whose paths are checked: README.md and every docs/*.md."""
    pages = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    pages += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    return [page for page in pages if os.path.exists(page)]


def named_paths(text):
    """The words of the text's backticked spans that name a path of the tree, in order."""
    words = []
    for span in re.findall(r"`([^`]+)`", text):
        for word in span.split():
            word = word.rstrip(".,:;)").lstrip("(")
            if "://" in word or NOT_ONE_PATH.search(word) or word.startswith(("/", "-", "../")):
                continue
            if "/" in word:
                if not word.split("/", 1)[0].startswith(ELSEWHERE):
                    words.append(word)
            elif word.endswith(SOURCE_ENDINGS):
                words.append(word)
    return words


def file_names(root):
    """Every file's name in the tree, without its folder."""
    names = set()
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [name for name in subfolders
                         if name not in SKIPPED_FOLDERS and not name.startswith("obj-")]
        names.update(files)
    return names


def missing_paths(root, text, names=None):
    """The paths that the text names and the tree does not hold, each once, in order."""
    names = file_names(root) if names is None else names
    missing = []
    for word in named_paths(text):
        found = os.path.exists(os.path.join(root, word)) if "/" in word else word in names
        if not found and word not in missing:
            missing.append(word)
    return missing


class NamedPaths(unittest.TestCase):
    def test_which_words_are_taken_as_paths_of_the_tree(self):
        cases = (
            ("`terminal/screen/painter.cpp`", ["terminal/screen/painter.cpp"]),
            ("`web/page/` and `tests/web/`.", ["web/page/", "tests/web/"]),
            ("`page_main.cpp` (the page), `enkka.dat`", ["page_main.cpp"]),
            ("`node bench/web_bench.mjs --fix`", ["bench/web_bench.mjs"]),
            ("`man list_server/pallerokamu-list-server.1`", ["list_server/pallerokamu-list-server.1"]),
            ("`ctest --test-dir build/test -L quick`", []),
            ("`$XDG_DATA_HOME/pallerokamu/records` `~/.local/share` `/var/games/pallerokamu`", []),
            ("`share/pallerokamu/web` `../pallerokamu_*.deb` `tests/records/NAME.script`", []),
            ("`http://127.0.0.1/list/` `#record=...` `38;2;R;G;B` `a/b=c`", []),
            ("indented:\n    tests/none.py\nnot backticked", []),
            ("`./play --record\nFILE` writes one/two, `scripts/tidy.sh`", ["./play", "scripts/tidy.sh"]),
        )
        for text, paths in cases:
            with self.subTest(text=text):
                self.assertEqual(named_paths(text), paths)

    def test_a_renamed_file_and_a_moved_folder_are_named(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "web", "page"))
            for name in ("page_main.cpp", os.path.join("web", "page", "speaker.js")):
                open(os.path.join(root, name), "w").close()
            text = ("`web_main.cpp` plays the page, `page_main.cpp` too; its sound is "
                    "`web/page/speaker.js`, its font `web/font/`, and again `web_main.cpp`.")
            self.assertEqual(missing_paths(root, text), ["web_main.cpp", "web/font/"])

    def test_every_page_of_the_tree_names_paths_that_exist(self):
        names = file_names(SOURCE)
        pages = documents(SOURCE)
        self.assertIn(os.path.join(SOURCE, "docs", "HACKING.md"), pages)
        for page in pages:
            with self.subTest(page=os.path.relpath(page, SOURCE)), open(page, encoding="utf-8") as f:
                missing = missing_paths(SOURCE, f.read(), names)
                self.assertEqual(missing, [], os.path.relpath(page, SOURCE) + " names paths that do not exist: "
                                 + ", ".join(missing))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
