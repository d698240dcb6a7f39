#!/usr/bin/python3
"""A file system of a few files, one of which cannot be described: every
lookup of BROKEN.TXT fails with EIO, as a damaged entry or a network file
system's hiccup does. LINK is a link to it. With QV_FUSE_DENIED=1 in the
environment, DENIED.TXT is there too, and its lookups fail with EACCES.
With QV_FUSE_LOCKED=1, LOCKED is a directory that cannot be opened for
reading: EPERM, as a file system's own policy refuses it. QV_FUSE_PID: a
file that takes the daemon's process id, for a test that kills it.
Mount: failing_fs.py MOUNTPOINT."""
import errno
import os
import stat

import fuse

fuse.fuse_python_api = (0, 2)

WHEN = 946684800  # 2000-01-01 00:00:00 UTC
FILES = {"GOOD1.TXT": 10, "GOOD2.TXT": 2000}
FAILING = {"BROKEN.TXT": errno.EIO}
if os.environ.get("QV_FUSE_DENIED") == "1":
    FAILING["DENIED.TXT"] = errno.EACCES
DIRECTORIES = ["LOCKED"] if os.environ.get("QV_FUSE_LOCKED") == "1" else []


class Status(fuse.Stat):
    def __init__(self, mode, size):
        self.st_mode = mode
        self.st_ino = 0
        self.st_dev = 0
        self.st_nlink = 1
        self.st_uid = 0
        self.st_gid = 0
        self.st_size = size
        self.st_atime = self.st_mtime = self.st_ctime = WHEN


class FailingFs(fuse.Fuse):
    def fsinit(self):
        # In the daemon, once it runs in the background.
        if os.environ.get("QV_FUSE_PID"):
            with open(os.environ["QV_FUSE_PID"], "w") as pid:
                pid.write(str(os.getpid()))

    def getattr(self, path):
        name = path[1:]
        if path == "/":
            return Status(stat.S_IFDIR | 0o755, 0)
        if name in FILES:
            return Status(stat.S_IFREG | 0o644, FILES[name])
        if name in DIRECTORIES:
            return Status(stat.S_IFDIR | 0o755, 0)
        if name in FAILING:
            return -FAILING[name]
        if name == "LINK":
            return Status(stat.S_IFLNK | 0o777, len("BROKEN.TXT"))
        return -errno.ENOENT

    def readlink(self, path):
        return "BROKEN.TXT"

    def opendir(self, path):
        return -errno.EPERM if path[1:] in DIRECTORIES else 0

    def readdir(self, path, offset):
        for name in [".", "..", *FILES, *FAILING, "LINK", *DIRECTORIES]:
            yield fuse.Direntry(name)


if __name__ == "__main__":
    fs = FailingFs(dash_s_do="setsingle")
    fs.parse(errex=1)
    fs.main()
