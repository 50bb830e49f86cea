#!/usr/bin/env python3
"""The list server under load, on SQLite and on a PostgreSQL of its own: posts per second and the
p50/p99 of a post from several clients at once, the list's GET while posts go on, and the cost of
one record's replay (a record already kept, posted again: the replay and one look-up).
Usage: list_server_bench.py SERVER [CLIENTS] (the server from a build tree, e.g.
build/srv/pallerokamu-list-server)."""
import os
import pathlib
import statistics
import sys
import tempfile
import threading
import time

source = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(source / "tests" / "list_server"))
from list_server_run import ListServer, named_games  # noqa: E402
from test_postgres import Database  # noqa: E402


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def timed_posts(server, games, clients):
    times, lock = [], threading.Lock()

    def post_all(share):
        for text in share:
            began = time.perf_counter()
            status = server.post(text)[0]
            took = time.perf_counter() - began
            assert status in (200, 201), status
            with lock:
                times.append(took)
    began = time.perf_counter()
    threads = [threading.Thread(target=post_all, args=(games[i::clients],)) for i in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return len(games) / (time.perf_counter() - began), times


def gets_under_posts(server, games, clients, seconds=3.0):
    times, lock, end = [], threading.Lock(), time.perf_counter() + seconds

    def get_again():
        while time.perf_counter() < end:
            began = time.perf_counter()
            assert server.request("GET", "/list/enkka.dat")[0] == 200
            with lock:
                times.append(time.perf_counter() - began)
    posting = threading.Thread(target=lambda: [server.post(text) for text in games])
    getters = [threading.Thread(target=get_again) for _ in range(clients)]
    posting.start()
    for getter in getters:
        getter.start()
    for getter in getters:
        getter.join()
    posting.join()
    return len(times) / seconds, times


def report(name, server, clients):
    games = named_games((source / "tests" / "records" / "thirty_menus.record").read_text(), 676)
    rate, times = timed_posts(server, games[:600], clients)
    print(f"{name}: {rate:.0f} posts/s from {clients} clients, p50 {percentile(times, 0.5) * 1000:.1f} ms,"
          f" p99 {percentile(times, 0.99) * 1000:.1f} ms")
    rate, times = gets_under_posts(server, games[600:], clients)
    print(f"{name}: GET enkka.dat of {len(server.entries())} entries under posts: {rate:.0f}/s,"
          f" p50 {percentile(times, 0.5) * 1000:.1f} ms, p99 {percentile(times, 0.99) * 1000:.1f} ms")
    again = [timed_posts(server, [games[0]], 1)[1][0] for _ in range(200)]
    print(f"{name}: one record replayed and looked up: median {statistics.median(again) * 1000:.2f} ms")


def main():
    program = sys.argv[1]
    clients = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    with tempfile.TemporaryDirectory() as folder:
        with ListServer(program, "--sqlite", os.path.join(folder, "list.db"), "--burst", "1000000") as server:
            report("SQLite", server, clients)
    database = Database()
    try:
        database.start()
        with ListServer(program, "--postgres", database.conninfo, "--burst", "1000000") as server:
            report("PostgreSQL", server, clients)
    finally:
        database.remove()


if __name__ == "__main__":
    main()
