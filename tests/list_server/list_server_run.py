"""A list server of the test's own on 127.0.0.1 at a free port, and plain HTTP to it."""
import http.client
import json
import datetime
import re
import subprocess
import urllib.parse


class ListServer:
    def __init__(self, program, *arguments):
        self.process = subprocess.Popen([program, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        line = self.process.stdout.readline()
        if not line.startswith("http://"):
            self.process.kill()
            raise RuntimeError(f"the server did not start: {line!r} {self.process.stderr.read()}")
        address = urllib.parse.urlsplit(line.strip())
        self.host, self.port = address.hostname, address.port

    def request(self, method, path, body=None, headers=None):
        connection = http.client.HTTPConnection(self.host, self.port, timeout=30)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def post(self, record, headers=None):
        status, answer_headers, body = self.request("POST", "/list/records", record.encode()
                                                    if isinstance(record, str) else record, headers)
        return status, answer_headers, json.loads(body)

    def entries(self):
        status, _, body = self.request("GET", "/list/entries.json")
        assert status == 200, status
        return json.loads(body)["entries"]

    def enkka_dat(self):
        return self.request("GET", "/list/enkka.dat")[2]

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.end()


def dated(game, days_ago=1):
    """A record of the catalog (which names no day) with its start dated `days_ago` days before
    today in UTC: yesterday's start lies between 0 and 48 hours before now, whatever the time of day."""
    day = datetime.datetime.now(datetime.timezone.utc).date() - datetime.timedelta(days=days_ago)
    return re.sub(r"^(start \d\d:\d\d:\d\d\.\d\d)", rf"\1 {day.isoformat()} +00:00", game, count=1,
                  flags=re.MULTILINE)


def named_games(game, count, last=""):
    """`count` different genuine games from one: the same keys, each with another name typed (and
    `last`, a letter, typed after each name's two, for another set of games), and the entry that
    the game then makes."""
    letters = "abcdefghijklmnopqrstuvwxyz"
    names = [a + b + last for a in letters for b in letters][:count]
    assert "\n350 r\n350 m\n" in game and "entry 0 370 %8Eij%84%20%99rm%94\n" in game
    return [game.replace("\n350 r\n350 m\n", "\n" + "".join(f"350 {letter}\n" for letter in name))
            .replace("entry 0 370 %8Eij%84%20%99rm%94\n", f"entry 0 370 %8Eij%84%20%99{name}%94\n")
            for name in names]
