"""What the content generators in tools/ share: each one builds its files in memory and hands
them here, to be written under the repository root or, with --check, compared with the checked-in
files without writing anything.

    python3 tools/GENERATOR.py [--check] [--root DIR]

--check exits with 1 naming every file that is missing or differs from what the generator gives;
--root works on another copy of the repository (the tests use one with a file changed)."""
import argparse
import json
import os
import sys

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def scene_text(data):
    """The layout of the generated scene files: one space per level, a newline at the end."""
    return json.dumps(data, indent=1) + "\n"


class Outputs:
    def __init__(self, description):
        self.description = description
        self.files = []  # (path under the root, bytes, how to compare)

    def add(self, path, data, same=None):
        """`same(checked_in, generated)` compares what a byte compare would call different
        (a compressed image made by another zlib); by default the bytes must be equal."""
        if isinstance(data, str):
            data = data.encode("utf-8")
        self.files.append((path, data, same or (lambda a, b: a == b)))

    def add_scene(self, path, data):
        self.add(path, scene_text(data))

    def finish(self, argv=None):
        parser = argparse.ArgumentParser(description=self.description)
        parser.add_argument("--check", action="store_true",
                            help="write nothing; fail when a checked-in file differs from the output")
        parser.add_argument("--root", default=REPOSITORY, help="repository root (default: this one)")
        args = parser.parse_args(argv)
        stale = []
        for path, data, same in self.files:
            full = os.path.join(args.root, path)
            try:
                with open(full, "rb") as f:
                    was = f.read()
            except FileNotFoundError:
                was = None
            if was is not None and same(was, data):
                continue
            if args.check:
                stale.append(path)
                continue
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
            print("wrote " + path)
        for path in stale:
            print("%s differs from what %s gives: run it without --check" % (path, os.path.basename(sys.argv[0])),
                  file=sys.stderr)
        return 1 if stale else 0
