#!/usr/bin/python3
"""A file system of plain files that writes down every call it answers, one
line each ("getattr /A.TXT", "getxattr /A.TXT user.DOSATTRIB"), in the file
that QV_FUSE_LOG names. QV_FUSE_FILES: its files, as JSON {name: [size,
blocks]}. QV_FUSE_XATTRS: what getxattr answers for every path, as JSON
{attribute: hex bytes below 0x80 (python-fuse hands a value on as UTF-8
text), or the name of an errno}; any other attribute has no value
(ENODATA). QV_FUSE_FREE, where set: the bytes free that statfs answers.
Mount: counting_fs.py MOUNTPOINT [-o fsname=...,subtype=...]."""
import errno
import json
import os
import stat

import fuse

fuse.fuse_python_api = (0, 2)

WHEN = 946684800  # 2000-01-01 00:00:00 UTC
LOG = os.environ["QV_FUSE_LOG"]
FILES = json.loads(os.environ.get("QV_FUSE_FILES", "{}"))
XATTRS = json.loads(os.environ.get("QV_FUSE_XATTRS", "{}"))
FREE = os.environ.get("QV_FUSE_FREE")


def note(*words):
    # Opened for each line: the daemon runs on in the background, and the
    # test reads the log while it does.
    with open(LOG, "a") as log:
        log.write(" ".join(words) + "\n")


class Status(fuse.Stat):
    def __init__(self, mode, size, blocks):
        self.st_mode = mode
        self.st_ino = 0
        self.st_dev = 0
        self.st_nlink = 1
        self.st_uid = 0
        self.st_gid = 0
        self.st_size = size
        self.st_blocks = blocks
        self.st_atime = self.st_mtime = self.st_ctime = WHEN


class CountingFs(fuse.Fuse):
    def getattr(self, path):
        note("getattr", path)
        if path == "/":
            return Status(stat.S_IFDIR | 0o755, 0, 0)
        if path[1:] in FILES:
            size, blocks = FILES[path[1:]]
            return Status(stat.S_IFREG | 0o644, size, blocks)
        return -errno.ENOENT

    def getxattr(self, path, name, size):
        note("getxattr", path, name)
        value = XATTRS.get(name)
        if value is None:
            return -errno.ENODATA
        if hasattr(errno, value):
            return -getattr(errno, value)
        data = bytes.fromhex(value).decode("latin-1")
        return len(data) if size == 0 else data

    def readdir(self, path, offset):
        note("readdir", path)
        for name in [".", "..", *FILES]:
            yield fuse.Direntry(name)


def statfs(self):
    note("statfs")
    free = int(FREE) // 4096
    figures = fuse.StatVfs()
    figures.f_bsize = figures.f_frsize = 4096
    figures.f_blocks = 2 * free
    figures.f_bfree = figures.f_bavail = free
    figures.f_namemax = 255
    return figures


if FREE is not None:
    CountingFs.statfs = statfs


if __name__ == "__main__":
    fs = CountingFs(dash_s_do="setsingle")
    fs.parse(errex=1)
    fs.main()
