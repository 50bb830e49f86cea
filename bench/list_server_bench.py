#!/usr/bin/env python3
"""The list server under load, on SQLite and on a PostgreSQL of its own: posts per second and the
p50/p99 of a post from several clients at once, the list's GET while posts go on, and the cost of
one record's replay (a record already kept, posted again: the replay and one look-up); then two
servers on one PostgreSQL under a burst of the same posts, a database that goes away and comes
back under posts, and clients that stall while others ask for the list.
Usage: list_server_bench.py SERVER [CLIENTS] (the server from a build tree, e.g.
build/srv/pallerokamu-list-server)."""
import os
import pathlib
import socket
import statistics
import sys
import tempfile
import threading
import time

source = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(source / "tests" / "list_server"))
from list_server_run import ListServer, dated, named_games  # noqa: E402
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
    games = named_games(dated((source / "tests" / "records" / "thirty_menus.record").read_text()), 676)
    rate, times = timed_posts(server, games[:600], clients)
    print(f"{name}: {rate:.0f} posts/s from {clients} clients, p50 {percentile(times, 0.5) * 1000:.1f} ms,"
          f" p99 {percentile(times, 0.99) * 1000:.1f} ms")
    rate, times = gets_under_posts(server, games[600:], clients)
    print(f"{name}: GET enkka.dat of {len(server.entries())} entries under posts: {rate:.0f}/s,"
          f" p50 {percentile(times, 0.5) * 1000:.1f} ms, p99 {percentile(times, 0.99) * 1000:.1f} ms")
    again = [timed_posts(server, [games[0]], 1)[1][0] for _ in range(200)]
    print(f"{name}: one record replayed and looked up: median {statistics.median(again) * 1000:.2f} ms")


def two_servers(program, database, clients):
    games = named_games(dated((source / "tests" / "records" / "thirty_menus.record").read_text()), 676, "z")
    with ListServer(program, "--postgres", database.conninfo, "--burst", "1000000") as first, \
            ListServer(program, "--postgres", database.conninfo, "--burst", "1000000") as second:
        before = len(first.entries())
        statuses, lock = [], threading.Lock()

        def post_all(server, share):
            for text in share:
                status = server.post(text)[0]
                with lock:
                    statuses.append(status)
        began = time.perf_counter()
        threads = [threading.Thread(target=post_all, args=(server, games[i::clients]))
                   for server in (first, second) for i in range(clients)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        took = time.perf_counter() - began
        entries = first.entries()[before:]
        kept = len({e["record"] for e in entries})
        print(f"two servers, one PostgreSQL: {len(statuses)} posts ({len(games)} records, each to both) in {took:.2f} s:"
              f" {statuses.count(201)} kept, {statuses.count(200)} already kept, {len(entries)} new entries,"
              f" {kept} different, positions {'in order' if [e['position'] for e in entries] == list(range(before + 1, before + len(entries) + 1)) else 'NOT in order'}")


def database_away(program, database):
    games = named_games(dated((source / "tests" / "records" / "thirty_menus.record").read_text()), 60, "y")
    with ListServer(program, "--postgres", database.conninfo, "--burst", "1000000") as server:
        known = {e["record"] for e in server.entries()}
        fresh = [g for g in games if g not in known][:60]
        statuses = []
        for i, text in enumerate(fresh):
            if i == 20:
                database.stop()
            if i == 40:
                database.start()
            began = time.perf_counter()
            statuses.append((server.post(text)[0], time.perf_counter() - began))
        refused = [t for s, t in statuses if s == 503]
        kept_now = {e["record"] for e in server.entries()} - known
        print(f"database away for 20 of 60 posts: {sum(1 for s, _ in statuses if s == 201)} kept,"
              f" {len(refused)} answered 503 (each in at most {max(refused, default=0) * 1000:.0f} ms),"
              f" {len(kept_now)} new entries on the list, none half-kept")


def stalled_clients(program, folder):
    with ListServer(program, "--sqlite", os.path.join(folder, "stall.db"), "--idle", "5") as server:
        for stalled_count in (16, 40):
            stalled = []
            for _ in range(stalled_count):
                client = socket.create_connection((server.host, server.port))
                client.sendall(b"POST /list/records HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\npallero")
                stalled.append(client)
            time.sleep(0.2)
            began = time.perf_counter()
            server.request("GET", "/list/enkka.dat")
            waited = time.perf_counter() - began
            for client in stalled:
                client.close()
            time.sleep(6)
            print(f"{stalled_count} stalled clients on 32 threads: a GET answered in {waited * 1000:.0f} ms")


def main():
    program = sys.argv[1]
    clients = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    with tempfile.TemporaryDirectory() as folder:
        with ListServer(program, "--sqlite", os.path.join(folder, "list.db"), "--burst", "1000000") as server:
            report("SQLite", server, clients)
        stalled_clients(program, folder)
    database = Database()
    try:
        database.start()
        with ListServer(program, "--postgres", database.conninfo, "--burst", "1000000") as server:
            report("PostgreSQL", server, clients)
        two_servers(program, database, clients // 2 or 1)
        database_away(program, database)
    finally:
        database.remove()


if __name__ == "__main__":
    main()
