#!/usr/bin/env python3
"""Writes FILE.gz for files of the site folder into OUT_FOLDER, the same bytes on every build: for
the files NAMES given, the .gz that the page itself fetches and unpacks (OUT_FOLDER is then the
site); without NAMES, for every other file, for static servers that send a precompressed copy
(nginx's gzip_static and the like).

    compress_site.py SITE_FOLDER OUT_FOLDER [NAME...]
"""
import gzip
import os
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    site, out, given = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    for name in given or sorted(os.listdir(site)):
        path = os.path.join(site, name)
        packed_in_site = not given and os.path.exists(path + ".gz")
        if not os.path.isfile(path) or name.endswith(".gz") or packed_in_site:
            continue
        with open(path, "rb") as f:
            data = f.read()
        with open(os.path.join(out, name + ".gz"), "wb") as f:
            f.write(gzip.compress(data, compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
