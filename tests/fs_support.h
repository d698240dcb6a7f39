#pragma once
// Fixtures for tests on real directories: temporary trees, DOS names for
// them, and programs run in a new session (under strace, say).

#include <sys/types.h>

#include <string>
#include <vector>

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

/// Runs argv[0] (a path) with the rest of `argv` under setsid in `directory`
/// (empty: the current one), standard input from /dev/null, standard output
/// captured. Leak checking of a sanitizer build is off, so that it can run
/// under a tracer.
ProcessResult run_program(const std::vector<std::string>& argv, const std::string& directory = "");

/// True when strace can trace a child here (it is installed and ptrace is allowed).
bool strace_works();
