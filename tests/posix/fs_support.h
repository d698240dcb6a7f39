#pragma once
// Fixtures for tests on real directories: temporary trees, DOS names for
// them, and commands run in a new session (strace, mkfs, mount).

#include <sys/types.h>

#include <string>
#include <vector>

#include "process_support.h"
#include "support.h"

/// A directory made with mkdtemp, removed with all it holds at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    /// `name` inside the directory.
    std::string at(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// A POSIX path as the search names it on drive C: ("/tmp/x" gives "C:\tmp\x").
std::string dos_path(const std::string& posix);

/// Creates (or truncates) `path` as a file of `size` bytes, sparse.
void make_file(const std::string& path, off_t size = 0);

/// Runs qv with `args` in a new session in `directory` (empty: the current
/// one), with standard input from /dev/null.
ProcessResult run_qv(const std::vector<std::string>& args, Stdout out = Stdout::Capture,
                     const std::string& directory = "");

/// Runs `command` (looked up in PATH) as run_qv runs qv, with the leak
/// checking of a sanitizer build off: LeakSanitizer cannot work under a tracer.
ProcessResult run_command(const std::vector<std::string>& command);

/// A small ext4 image with a label, mounted on a loop device in a TempDir,
/// unmounted again at the end. Needs root and loop devices.
class LoopVolume {
public:
    /// Makes and mounts the image; false, with the reason, where that is not possible.
    bool mount(const std::string& label, std::string* why);
    ~LoopVolume();
    /// Where the volume is mounted.
    const std::string& path() const { return mount_point_; }

private:
    TempDir scratch_;
    std::string mount_point_;
    bool mounted_ = false;
};

/// True when strace can trace a child here (it is installed and ptrace is allowed).
bool strace_works();
