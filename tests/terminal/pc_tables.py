"""The PC's constants as the build writes them from the game's own tables (pc_tables.json, made
by the pc_tables program): the tests and benchmarks read them here instead of typing them again."""

import json
import os


def pc_tables(path=None):
    """The tables from `path`, or from the file that PALLEROKAMU_PC_TABLES names."""
    with open(path or os.environ["PALLEROKAMU_PC_TABLES"], encoding="utf-8") as f:
        return json.load(f)
