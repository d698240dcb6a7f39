#pragma once
// A directory of real files for the listings of the real program: the
// example catalogue with sizes, modes and modification times set, and what
// the machine says of the file system that holds it.

#include <gtest/gtest.h>

#include <string>

#include "fs_support.h"
#include "time_and_space.h"

/// Makes the directory in a TempDir, which removes it again.
class ExampleDirectory {
public:
    ExampleDirectory();
    ExampleDirectory(const ExampleDirectory&) = delete;
    ExampleDirectory& operator=(const ExampleDirectory&) = delete;

    /// The directory as qv is told it: C:/tmp/...
    std::string argument() const { return "C:" + path; }
    /// The filespec that the header shows: C:\tmp\...\*.* for `pattern` "*.*".
    std::string filespec(const std::string& pattern = "*.*") const;
    /// The header line as qv writes it for `pattern` in this directory, in UTF-8.
    std::string header(const std::string& pattern = "*.*") const;
    /// Bytes allocated to the regular files whose names match `pattern`
    /// (fnmatch), as the summary's "Alloc" sums them.
    unsigned long long allocated(const std::string& pattern = "*") const;
    /// Bytes the user may still write on the file system that holds the directory.
    unsigned long long available() const;
    /// That file system's label as the header shows it (UTF-8), cut to 11
    /// characters; empty when it has none.
    std::string label() const;
    /// Makes a regular file of `size` bytes with the local modification time given.
    void make_file(const std::string& name, unsigned long long size, int year, int month, int day,
                   int hours, int minutes, int seconds);
    /// Sets the local modification time of an entry.
    void set_time(const std::string& name, int year, int month, int day, int hours, int minutes,
                  int seconds);

private:
    TempDir scratch_;

public:
    const std::string path = scratch_.path();
};
