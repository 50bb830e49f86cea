#!/usr/bin/env python3
"""Writes OUT (page_modules.json.gz): the page's own modules packed in one file, a JSON object of
each module's name and text, gzip'd with the same bytes on every build. The page fetches it in
one request and links the modules itself, where the browser can unpack it.

    pack_modules.py OUT MODULE...
"""
import gzip
import json
import os
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out, modules = sys.argv[1], sys.argv[2:]
    texts = {}
    for path in modules:
        with open(path, encoding="utf-8") as f:
            texts[os.path.basename(path)] = f.read()
    packed = json.dumps(texts, ensure_ascii=False, sort_keys=True).encode()
    with open(out, "wb") as f:
        f.write(gzip.compress(packed, compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
