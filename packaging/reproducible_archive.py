#!/usr/bin/env python3
"""Writes a .tar.gz or .zip of one folder so that the same files always give the same
bytes: entries in sorted order, owner root (0) without names, modes 0755 or 0644 (by the
owner's execute bit, whatever the umask was), one time for every entry (SOURCE_DATE_EPOCH
when it is set, else the newest time of any file in the folder, so that only a set
SOURCE_DATE_EPOCH makes two builds agree), a gzip header with no name and no time, and zip
times taken in UTC rather than in the time zone of the machine.

Usage: reproducible_archive.py ARCHIVE FOLDER
The archive holds FOLDER itself (its name as the top entry) and everything under it.
"""

import gzip
import os
import stat
import sys
import tarfile
import time
import zipfile


def entries(folder):
    """(path in the archive, path on disk) for the folder and all under it, sorted."""
    parent = os.path.dirname(os.path.abspath(folder))
    paths = [folder]
    for root, dirs, files in os.walk(folder):
        paths += [os.path.join(root, name) for name in dirs + files]
    return sorted((os.path.relpath(path, parent).replace(os.sep, "/"), path) for path in paths)


def mode_of(info):
    if stat.S_ISLNK(info.st_mode):
        return 0o777
    if stat.S_ISDIR(info.st_mode) or info.st_mode & stat.S_IXUSR:
        return 0o755
    return 0o644


def time_of_entries(listed):
    """The one time that every entry carries."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        return int(epoch)
    return max(int(os.lstat(path).st_mtime) for _, path in listed)


def write_tar_gz(archive, folder):
    listed = entries(folder)
    moment = time_of_entries(listed)
    with open(archive, "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as packed, \
            tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, path in listed:
            info = os.lstat(path)
            entry = tarfile.TarInfo(name)
            entry.mode = mode_of(info)
            entry.mtime = moment
            entry.uid = entry.gid = 0
            entry.uname = entry.gname = ""
            if stat.S_ISLNK(info.st_mode):
                entry.type = tarfile.SYMTYPE
                entry.linkname = os.readlink(path)
                tar.addfile(entry)
            elif stat.S_ISDIR(info.st_mode):
                entry.type = tarfile.DIRTYPE
                tar.addfile(entry)
            else:
                entry.size = info.st_size
                with open(path, "rb") as content:
                    tar.addfile(entry, content)


def write_zip(archive, folder):
    listed = entries(folder)
    # A zip's times are local times without a zone: take them in UTC, and no earlier than
    # the format can say.
    moment = time.gmtime(max(time_of_entries(listed), 315532800))[:6]
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as zipped:
        for name, path in listed:
            info = os.lstat(path)
            is_folder = stat.S_ISDIR(info.st_mode)
            entry = zipfile.ZipInfo(name + "/" if is_folder else name, date_time=moment)
            entry.create_system = 3  # Unix: the modes below mean what they say
            entry.external_attr = ((stat.S_IFDIR if is_folder else stat.S_IFREG) |
                                   mode_of(info)) << 16
            if is_folder:
                zipped.writestr(entry, b"")
            else:
                entry.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as content:
                    zipped.writestr(entry, content.read())


def main():
    archive, folder = sys.argv[1], sys.argv[2].rstrip("/")
    if archive.endswith(".tar.gz"):
        write_tar_gz(archive, folder)
    elif archive.endswith(".zip"):
        write_zip(archive, folder)
    else:
        sys.exit(f"reproducible_archive.py: no format for {archive}")


if __name__ == "__main__":
    main()
