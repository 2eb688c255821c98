#!/usr/bin/env python3
"""The archive writer's bytes depend on the files alone: one small tree made twice, with
its files created in opposite orders and given other times, packs to the same .tar.gz and
.zip with SOURCE_DATE_EPOCH set; the entries are in sorted order and carry that time; and
without it, every entry still carries one time.

Usage: check_reproducible_archive.py path/to/reproducible_archive.py
"""
import os
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

WRITER = sys.argv.pop(1) if len(sys.argv) > 1 else None
# Enough names that no file system's listing order is sorted by chance.
FILES = [f"{folder}/{name}" for folder in ("bin", "lib", "share/doc")
         for name in ("zeta", "alpha", "mid", "Beta", "omega", "kappa")]
EPOCH = "1700000000"


def make_tree(root, order, base_time):
    tree = os.path.join(root, "velmora-1.0.0")
    for number, relative in enumerate(order):
        path = os.path.join(tree, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="ascii") as file:
            file.write(f"the file {relative}\n")
        os.chmod(path, 0o755 if relative.startswith("bin/") else 0o600)
        os.utime(path, (base_time + number * 1000, base_time + number * 1000))
    return tree


def pack(tree, archive, epoch):
    environment = dict(os.environ)
    environment.pop("SOURCE_DATE_EPOCH", None)
    if epoch:
        environment["SOURCE_DATE_EPOCH"] = epoch
    subprocess.run([sys.executable, WRITER, archive, tree], check=True, env=environment)
    with open(archive, "rb") as packed:
        return packed.read()


class archive_writer(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.first = make_tree(os.path.join(self.work.name, "one"), FILES, 1_500_000_000)
        self.second = make_tree(os.path.join(self.work.name, "two"), FILES[::-1], 1_600_000_000)

    def tearDown(self):
        self.work.cleanup()

    def archive(self, name):
        return os.path.join(self.work.name, name)

    def test_same_files_give_the_same_bytes_in_each_format(self):
        for suffix in (".tar.gz", ".zip"):
            with self.subTest(suffix):
                one = pack(self.first, self.archive("one" + suffix), EPOCH)
                two = pack(self.second, self.archive("two" + suffix), EPOCH)
                self.assertEqual(one, two)

    def test_entries_are_sorted_and_carry_the_source_date(self):
        pack(self.second, self.archive("two.tar.gz"), EPOCH)
        with tarfile.open(self.archive("two.tar.gz")) as tar:
            members = tar.getmembers()
        names = [member.name for member in members]
        self.assertEqual(names, sorted(names))
        self.assertEqual({member.mtime for member in members}, {int(EPOCH)})
        pack(self.second, self.archive("two.zip"), EPOCH)
        with zipfile.ZipFile(self.archive("two.zip")) as zipped:
            names = zipped.namelist()
        self.assertEqual(names, sorted(names))

    def test_without_a_source_date_every_entry_has_one_time(self):
        pack(self.first, self.archive("one.tar.gz"), None)
        with tarfile.open(self.archive("one.tar.gz")) as tar:
            self.assertEqual(len({member.mtime for member in tar.getmembers()}), 1)
        pack(self.first, self.archive("one.zip"), None)
        with zipfile.ZipFile(self.archive("one.zip")) as zipped:
            self.assertEqual(len({entry.date_time for entry in zipped.infolist()}), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
