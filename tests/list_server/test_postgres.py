#!/usr/bin/env python3
"""The list server on a real PostgreSQL of the test's own (Debian's postgresql, made with initdb in
a temporary folder and started with pg_ctl on a local socket only): two servers on one database
take a burst of posts and lose or double none, and a database that goes away gets posts refused
with a retry answer and none half-kept, then serves again when it is back. initdb refuses to run as
root: as root, the database is made and run as the user nobody, in a folder it owns.
Usage: test_postgres.py SERVER RECORDS_FOLDER"""
import glob
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from list_server_run import ListServer, dated, named_games  # noqa: E402

SERVER = RECORDS = None


def postgres_bin():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"), key=lambda p: int(p.split("/")[4]))
    if not found:
        raise unittest.SkipTest("no PostgreSQL server installed (the postgresql package)")
    return os.path.dirname(found[-1])


class Database:
    """A PostgreSQL cluster in a temporary folder, on a socket there, as nobody when run as root."""

    def __init__(self):
        self.bin = postgres_bin()
        self.folder = tempfile.mkdtemp(prefix="pallerokamu-pg-")
        self.data = os.path.join(self.folder, "data")
        self.as_user = []
        if os.geteuid() == 0:
            shutil.chown(self.folder, "nobody", "nogroup")
            self.as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]
        self.run("initdb", "-D", self.data, "-A", "trust", "-U", "postgres", "-N", "-E", "UTF8")
        self.conninfo = f"host={self.folder} port=5432 user=postgres dbname=postgres connect_timeout=5"

    def run(self, tool, *arguments):
        subprocess.run([*self.as_user, os.path.join(self.bin, tool), *arguments], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=self.folder, timeout=120)

    def start(self):
        self.run("pg_ctl", "-D", self.data, "-w", "-l", os.path.join(self.folder, "log"), "-o",
                 f"-k {self.folder} -c listen_addresses= -c port=5432", "start")

    def stop(self):
        self.run("pg_ctl", "-D", self.data, "-w", "-m", "fast", "stop")

    def remove(self):
        try:
            self.stop()
        except subprocess.CalledProcessError:
            pass  # already stopped
        shutil.rmtree(self.folder, ignore_errors=True)


class PostgresListTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.database = Database()
        cls.database.start()

    @classmethod
    def tearDownClass(cls):
        cls.database.remove()

    def server(self):
        return ListServer(SERVER, "--postgres", self.database.conninfo, "--burst", "100000")

    def test_two_servers_on_one_database_lose_and_double_nothing(self):
        games = named_games(dated((pathlib.Path(RECORDS) / "thirty_menus.record").read_text()), 60)
        with self.server() as first, self.server() as second:
            before = first.entries()
            answers = []

            def post_all(server, share):
                for text in share:
                    answers.append(server.post(text)[0])
            # Every game goes to both servers at once, from two posters each.
            posters = [threading.Thread(target=post_all, args=(server, games[i::2]))
                       for server in (first, second) for i in range(2)]
            for poster in posters:
                poster.start()
            for poster in posters:
                poster.join()
            self.assertEqual(sorted(answers), [200] * len(games) + [201] * len(games))
            entries = first.entries()
            self.assertEqual(entries, second.entries())
            self.assertEqual([e["position"] for e in entries], list(range(1, len(before) + len(games) + 1)))
            self.assertEqual(sorted(e["record"] for e in entries[len(before):]), sorted(games))
            self.assertEqual(first.enkka_dat().count(b"\r\n"), 1 + len(entries))

    def test_a_database_away_gets_a_retry_answer_and_keeps_nothing_half(self):
        games = named_games(dated((pathlib.Path(RECORDS) / "thirty_menus.record").read_text()), 9, "y")
        with self.server() as server:
            # Every connection of the server's pool in use once, so that each is cut by the restart.
            self.parallel(lambda _: server.entries(), range(8))
            before = len(server.entries())
            self.database.stop()
            try:
                status, headers, answer = server.post(games[0])
                self.assertEqual((status, answer["refused"]), (503, "unavailable"))
                self.assertIn("Retry-After", headers)
                self.assertEqual(server.request("GET", "/list/enkka.dat")[0], 503)
            finally:
                self.database.start()
            self.assertEqual(len(server.entries()), before, "nothing was kept")
            statuses = self.parallel(lambda game: server.post(game)[0], games[1:])
            self.assertEqual(statuses, [201] * 8, "every connection is made again")
            self.assertEqual(len(server.entries()), before + 8)

    @staticmethod
    def parallel(work, items):
        answers = [None] * len(items)

        def one(i):
            answers[i] = work(items[i])
        threads = [threading.Thread(target=one, args=(i,)) for i in range(len(items))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        return answers

if __name__ == "__main__":
    SERVER, RECORDS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
