#!/usr/bin/env python3
"""The list server over HTTP with its SQLite list: a genuine game is kept once, forgeries and
floods are refused with their reasons and keep nothing, the list answers in the game's DOS format
and as JSON, slow clients and huge bodies are cut off, and a server killed while posts are under
way leaves every entry whole. Usage: test_list_server.py SERVER RECORDS_FOLDER"""
import os
import pathlib
import signal
import socket
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from list_server_run import ListServer, dated, named_games  # noqa: E402

SERVER = RECORDS = None
SEED = pathlib.Path(__file__).resolve().parents[2].joinpath("data", "enkka.dat").read_bytes()


def record(name, days_ago=1):
    """A record of the catalog, dated as the terminal and the page date theirs."""
    return dated((pathlib.Path(RECORDS) / f"{name}.record").read_text(), days_ago)


class ListServerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.database = os.path.join(self.folder.name, "list.db")

    def tearDown(self):
        self.folder.cleanup()

    def server(self, *options):
        return ListServer(SERVER, "--sqlite", self.database, *options)

    def test_a_genuine_game_is_kept_once_however_often_it_comes(self):
        game = record("thirty_menus")
        with self.server() as server:
            status, _, answer = server.post(game)
            self.assertEqual((status, answer["position"], answer["name"], answer["weight"]),
                             (201, 1, "Äijä Örmö", 370))
            for again in (game, game.replace("\n", "\r\n")):
                status, _, answer = server.post(again)
                self.assertEqual((status, answer["already"], answer["position"]), (200, True, 1))
            entries = server.entries()
            self.assertEqual([(e["position"], e["name"], e["weight"]) for e in entries], [(1, "Äijä Örmö", 370)])
            self.assertEqual(entries[0]["record"], game, "each entry carries the record that proves it")
            self.assertEqual(server.enkka_dat(), SEED + "Äijä Örmö Painolla 370".encode("cp437") + b"\r\n")
        with self.server() as server:
            self.assertEqual(len(server.entries()), 1, "the list outlives its server")

    def test_refusals_say_why_and_keep_nothing(self):
        game = record("thirty_menus")
        cases = [
            ("a weight typed into the record", game.replace("+00:00\n", "+00:00\nweight 999\n"),
             400, "bad_record", "line 4"),
            ("a heavier end typed into its checkpoint", game.replace("entry 0 370 ", "entry 0 999 "), 422,
             "out_of_step", 'the record says the entry "Äijä Örmö" at 999 kg, '
                            'the game the entry "Äijä Örmö" at 370 kg'),
            ("a date in the future", record("thirty_menus", days_ago=-2), 422, "wrong_moment", "later than now"),
            ("no date", (pathlib.Path(RECORDS) / "thirty_menus.record").read_text(), 422, "wrong_moment",
             "on which day"),
            ("a record of format 1", (pathlib.Path(RECORDS) / "format_1" / "thirty_menus.record").read_text(), 422,
             "unchecked", "cannot prove its entry"),
            ("keys that reach no entry", record("thirst"), 422, "no_entry", "without an entry"),
            ("a replay out of step", game.replace("end 0 0", "end 0 1"), 422, "out_of_step", "part"),
            ("not text", b"\xff\xfe\x00", 400, "bad_record", "line"),
            ("too large", "x" * 20000, 413, "too_large", "at most"),
        ]
        with self.server("--burst", str(len(cases))) as server:
            for what, text, status, kind, says in cases:
                with self.subTest(what):
                    got_status, _, answer = server.post(text)
                    self.assertEqual((got_status, answer["refused"]), (status, kind), answer)
                    self.assertIn(says, answer["message"])
            self.assertEqual(server.entries(), [])
            self.assertEqual(server.enkka_dat(), SEED)

    def test_an_address_that_posts_too_fast_is_told_to_wait(self):
        with self.server("--burst", "2", "--refill", "60") as server:
            self.assertEqual(server.post(record("thirst"))[0], 422)
            self.assertEqual(server.post(record("thirty_menus"))[0], 201)
            status, headers, answer = server.post(record("want_of_meat"))
            self.assertEqual((status, answer["refused"]), (429, "too_fast"))
            self.assertGreater(int(headers["Retry-After"]), 50)
            self.assertEqual(server.request("GET", "/list/enkka.dat")[0], 200, "reading is never limited")

    def test_only_the_origins_the_operator_names_may_read_and_post(self):
        portal = "https://portal.example"
        with self.server("--allow-origin", portal) as server:
            for origin, allowed in ((portal, portal), ("https://other.example", None)):
                with self.subTest(origin):
                    _, headers, _ = server.request("OPTIONS", "/list/records", headers={
                        "Origin": origin, "Access-Control-Request-Method": "POST"})
                    self.assertEqual(headers.get("Access-Control-Allow-Origin"), allowed)
                    _, headers, _ = server.post(record("thirst"), headers={"Origin": origin})
                    self.assertEqual(headers.get("Access-Control-Allow-Origin"), allowed)

    def test_slow_clients_and_huge_bodies_are_cut_off_and_hold_nothing(self):
        with self.server("--idle", "1") as server:
            # Headers begun and never finished; a body promised and never sent.
            stalled = []
            for start in (b"POST /list/records HTTP/1.1\r\nHost: x\r\n",
                          b"POST /list/records HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\npallero"):
                client = socket.create_connection((server.host, server.port))
                client.sendall(start)
                stalled.append(client)
            self.assertEqual(server.post(record("thirty_menus"))[0], 201, "others are answered meanwhile")
            for client in stalled:
                client.settimeout(10)
                began = time.monotonic()
                while client.recv(4096):
                    pass
                self.assertLess(time.monotonic() - began, 8, "cut off")
                client.close()
            huge = socket.create_connection((server.host, server.port))
            huge.sendall(b"POST /list/records HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n")
            huge.settimeout(10)
            self.assertIn(b" 413 ", huge.recv(4096).split(b"\r\n")[0] + b" ")
            huge.close()
            self.assertEqual(len(server.entries()), 1)

    def test_a_server_killed_while_posting_leaves_every_entry_whole(self):
        game = record("thirty_menus")
        games = named_games(game, 40)
        server = self.server("--burst", "1000")
        try:
            def post_all(share):
                for text in share:
                    try:
                        server.post(text)
                    except OSError:
                        return
            posters = [threading.Thread(target=post_all, args=(games[i::4],)) for i in range(4)]
            for poster in posters:
                poster.start()
            time.sleep(0.05)
            server.process.send_signal(signal.SIGKILL)
            for poster in posters:
                poster.join()
        finally:
            server.end()
        with self.server() as server:
            entries = server.entries()
            self.assertEqual([e["position"] for e in entries], list(range(1, len(entries) + 1)))
            lines = server.enkka_dat()[len(SEED):].split(b"\r\n")
            self.assertEqual(lines[-1], b"", "every line whole")
            self.assertEqual(len(lines) - 1, len(entries))
            for entry in entries:
                self.assertIn(entry["record"], games)

    def test_sigterm_ends_it_cleanly(self):
        server = self.server()
        server.process.send_signal(signal.SIGTERM)
        self.assertEqual(server.process.wait(timeout=10), 0)
        server.end()


if __name__ == "__main__":
    SERVER, RECORDS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
