#pragma once
// Real DOS volumes for tests, each started and stopped by the test itself:
// an NTFS image mounted with ntfs-3g, a Samba server on 127.0.0.1, and
// FUSE file systems of the tests' own: one that fails an entry, one that
// writes down the calls it answers.

#include <sys/types.h>

#include <string>
#include <vector>

#include "fs_support.h"

/// An NTFS image made with mkntfs and mounted with ntfs-3g (FUSE) in a
/// TempDir; unmounted at the end.
class NtfsVolume {
public:
    /// False, with the reason, where the machine cannot (no root, no
    /// /dev/fuse, no ntfs-3g).
    bool mount(const std::string& label, std::string* why);
    /// Mounts it again with ntfs-3g's options `options` ("ro,umask=0222").
    bool remount(const std::string& options, std::string* why);
    ~NtfsVolume();
    const std::string& path() const { return mount_point_; }
    const std::string& image() const { return image_; }

private:
    TempDir scratch_;
    std::string image_, mount_point_;
    bool mounted_ = false;
};

/// smbd on 127.0.0.1 on a port of its own, one share "share" (guests may
/// write; DOS attributes stored) in a TempDir; stopped at the end.
class SambaServer {
public:
    bool start(std::string* why);
    ~SambaServer();
    /// The share's folder on this machine.
    std::string share() const { return scratch_.at("share"); }
    /// Runs smbclient on the share with the commands `commands` (';'
    /// between them), in `directory`; its status and output.
    ProcessResult client(const std::string& commands, const std::string& directory) const;

private:
    TempDir scratch_;
    int port_ = 0;
    pid_t pid_ = -1;
};

/// A FUSE file system of three files, of which BROKEN.TXT answers every
/// lookup with EIO, and LINK, a link to it: Python's fuse bindings, in a
/// TempDir; unmounted at the end.
class FailingFuse {
public:
    /// What it holds besides.
    enum class Also {
        nothing,
        denied,  // DENIED.TXT, whose lookups answer EACCES
        locked,  // LOCKED, a directory whose opening to be read answers EPERM
    };
    bool mount(std::string* why, Also also = Also::nothing);
    /// Kills its daemon, as a disk pulled from under its driver leaves the
    /// mount: every call on it fails with ENOTCONN. False when it would not die.
    bool kill_daemon();
    ~FailingFuse();
    const std::string& path() const { return mount_point_; }

private:
    TempDir scratch_;
    std::string mount_point_;
    bool mounted_ = false;
};

/// A FUSE file system of plain files that writes down each call it answers
/// (tests/posix/fuse/counting_fs.py), in a TempDir; unmounted at the end.
class CountingFuse {
public:
    /// Mounts the files `files` (JSON: {"A.TXT": [size, blocks]}), whose
    /// attributes are `xattrs` (JSON: {"user.X": "hex" or "ENOTSUP"}), with
    /// the mount options `options` ("fsname=...,subtype=..."; empty: none).
    /// Entries and their status are cached for the whole test. `free`,
    /// where not empty: the bytes free, in decimal, that it says it has.
    bool mount(const std::string& files, const std::string& xattrs, const std::string& options,
               std::string* why, const std::string& free = "");
    ~CountingFuse();
    const std::string& path() const { return mount_point_; }
    /// The calls answered so far, one a line: "getattr /A.TXT",
    /// "getxattr /A.TXT user.DOSATTRIB".
    std::vector<std::string> calls() const;

private:
    TempDir scratch_;
    std::string mount_point_;
    bool mounted_ = false;
};

/// Whether `path` is a directory on a FUSE file system.
bool on_fuse(const std::string& path);

/// Runs `command` as run_command does (qv, or strace with qv), but on a
/// kernel that seems to have no getxattrat(2): the call answers ENOSYS, as
/// kernels before 6.13 answer it. False in *refused where that cannot be
/// arranged here (not x86_64, or no seccomp).
ProcessResult run_without_getxattrat(const std::vector<std::string>& command,
                                     const std::string& directory, bool* refused);
