#!/usr/bin/env python3
"""The content generators in tools/: every checked-in file they make is exactly their output,
and their --check catches a file changed by hand or missing. (The level tool has its own tests in
tests/scenes/level_tool_test.cpp.)"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GENERATORS = ["front_end_screens.py", "race_hud.py", "game_icon.py", "sand_pile_body.py", "model_tool.py",
              "sound_tool.py"]


def run(generator, *args):
    # From elsewhere than the repository: the generators find their files from where they live.
    return subprocess.run([sys.executable, os.path.join(REPOSITORY, "tools", generator), *args],
                          cwd=tempfile.gettempdir(), capture_output=True, text=True)


class Generators(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="wr-generators-")
        for folder in ("assets/scenes", "assets/prefabs", "assets/models", "packaging"):
            os.makedirs(os.path.join(self.root, folder))

    def tearDown(self):
        shutil.rmtree(self.root)

    def written(self, generator):
        result = run(generator, "--root", self.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        paths = [line[len("wrote "):] for line in result.stdout.splitlines() if line.startswith("wrote ")]
        self.assertTrue(paths, generator + " wrote nothing")
        return paths

    def test_the_checked_in_files_are_exactly_what_the_generators_give(self):
        for generator in GENERATORS:
            with self.subTest(generator):
                result = run(generator, "--check")
                self.assertEqual(result.returncode, 0, result.stderr + "run python3 tools/" + generator)
                self.assertEqual(result.stdout, "", "--check must write nothing")

    def test_check_fails_naming_a_changed_or_missing_file_until_the_generator_runs_again(self):
        for generator in GENERATORS:
            with self.subTest(generator):
                paths = self.written(generator)
                self.assertEqual(run(generator, "--check", "--root", self.root).returncode, 0)
                changed, missing = os.path.join(self.root, paths[0]), os.path.join(self.root, paths[-1])
                with open(changed, "rb") as f:
                    data = f.read()
                with open(changed, "wb") as f:
                    f.write(data[:-1])
                result = run(generator, "--check", "--root", self.root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(paths[0], result.stderr)
                with open(changed, "rb") as f:
                    self.assertEqual(f.read(), data[:-1], "--check must not mend the file")
                os.remove(missing)
                result = run(generator, "--check", "--root", self.root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(paths[-1], result.stderr)
                self.written(generator)
                self.assertEqual(run(generator, "--check", "--root", self.root).returncode, 0)

    def test_the_icon_is_compared_by_its_pixels_not_by_how_zlib_packed_them(self):
        path = next(p for p in self.written("game_icon.py") if p.startswith("packaging/"))
        full = os.path.join(self.root, path)
        with open(full, "rb") as f:
            data = f.read()
        length = struct.unpack(">I", data[33:37])[0]
        assert data[37:41] == b"IDAT"
        rows = zlib.decompress(data[41:41 + length])

        def with_rows(pixels, level):
            packed = zlib.compress(pixels, level)
            chunk = struct.pack(">I", len(packed)) + b"IDAT" + packed + struct.pack(">I", zlib.crc32(b"IDAT" + packed))
            with open(full, "wb") as f:
                f.write(data[:33] + chunk + data[41 + length + 4:])

        with_rows(rows, 1)
        self.assertEqual(run("game_icon.py", "--check", "--root", self.root).returncode, 0)
        middle = len(rows) // 2
        with_rows(rows[:middle] + bytes([rows[middle] ^ 0xFF]) + rows[middle + 1:], 9)
        self.assertEqual(run("game_icon.py", "--check", "--root", self.root).returncode, 1)


if __name__ == "__main__":
    unittest.main()
