#!/usr/bin/env python3
"""Writes the page's service worker: the template with the site folder's files, each with the start
of its SHA-256, and a version drawn from all of them, so that any change to any file is a new
version. A file that the page fetches packed (its .gz beside it in the folder, or its text in
page_modules.json.gz) is kept packed only.

    make_service_worker.py TEMPLATE SITE_FOLDER OUT
"""
import gzip
import hashlib
import json
import os
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    template, site, out = sys.argv[1:]
    own = os.path.basename(out)
    names = sorted(name for name in os.listdir(site)
                   if name != own and os.path.isfile(os.path.join(site, name)))
    with open(os.path.join(site, "page_modules.json.gz"), "rb") as f:
        packed = set(json.loads(gzip.decompress(f.read())))
    digest = hashlib.sha256()
    files = {}
    for name in names:
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        digest.update(name.encode() + b"\0" + data)
        if name + ".gz" not in names and name not in packed:
            files[name] = hashlib.sha256(data).hexdigest()[:32]
    text = open(template, encoding="utf-8").read()
    for mark, value in (("'@VERSION@'", digest.hexdigest()[:16]), ("/* @FILES@ */ {}", files)):
        if mark not in text:
            sys.exit(f"make_service_worker.py: no {mark} in {template}")
        text = text.replace(mark, json.dumps(value))
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
