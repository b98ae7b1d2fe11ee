#!/usr/bin/env python3
"""Lays out a soundpack web site: OUT/soundpack/ holds the sound files and
their gzip manifest "file_manifest_audio.txt.gz" (one line per file: SHA-256
hex, size, name relative to the folder).

Usage: make_site.py OUT [SOURCE_DIR]
SOURCE_DIR is a soundpack folder (files and sub-folders); without one, or
when it is missing or empty, a few small placeholder files are served.
"""
import gzip
import hashlib
import os
import shutil
import sys


def placeholder_files():
    # Small files of known bytes: enough to see the updater fill a folder.
    return {
        "updater_demo/readme.txt": b"Files of the demo soundpack arrive here from the web server.\n",
        "updater_demo/pattern.bin": bytes((i * 31) & 0xFF for i in range(20000)),
        "updater_demo/empty.bin": b"",
    }


def source_files(source):
    files = {}
    for folder, _dirs, names in os.walk(source):
        for name in sorted(names):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, source).replace(os.sep, "/")
            if rel in ("update_manifest.lst", "download.lck", "update_exclude.lst") or rel.startswith("tmp/"):
                continue
            with open(path, "rb") as f:
                files[rel] = f.read()
    return files


def main():
    out = sys.argv[1]
    source = sys.argv[2] if len(sys.argv) > 2 else ""
    files = source_files(source) if source and os.path.isdir(source) else {}
    if not files:
        files = placeholder_files()
    folder = os.path.join(out, "soundpack")
    shutil.rmtree(folder, ignore_errors=True)
    lines = ["# soundpack manifest: sha256 size name\n"]
    for rel in sorted(files):
        data = files[rel]
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        lines.append("%s %d %s\n" % (hashlib.sha256(data).hexdigest(), len(data), rel))
    os.makedirs(folder, exist_ok=True)
    temp = os.path.join(folder, "file_manifest_audio.txt.gz.tmp")
    with open(temp, "wb") as raw:
        with gzip.GzipFile(fileobj=raw, mode="wb", mtime=0) as z:
            z.write("".join(lines).encode())
    os.replace(temp, os.path.join(folder, "file_manifest_audio.txt.gz"))


if __name__ == "__main__":
    main()
