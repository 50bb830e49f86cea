#!/usr/bin/env python3
"""Writes FILE.gz for each file of the site folder into OUT_FOLDER, for static servers that send
a precompressed copy (nginx's gzip_static and the like); the same bytes on every build.

    compress_site.py SITE_FOLDER OUT_FOLDER
"""
import gzip
import os
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    site, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if not os.path.isfile(path) or name.endswith(".gz"):
            continue
        with open(path, "rb") as f:
            data = f.read()
        with open(os.path.join(out, name + ".gz"), "wb") as f:
            f.write(gzip.compress(data, compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
