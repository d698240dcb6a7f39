#pragma once
// qv.exe under wine, seen from the Linux side: where the cross build put it,
// folders on its drive C:, attributes set through wine, and the colours of
// wine's console on a terminal.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "process_support.h"
#include "time_and_space.h"

/// qv.exe, the build's wine-run and its prefix (Linux paths), as the cross
/// build passes them in the environment.
std::string qv_exe();
std::string wine_run();
std::string wine_prefix();

/// A folder of its own on drive C: (in the prefix's drive_c), removed with
/// all it holds at the end.
class DriveCFolder {
public:
    DriveCFolder();
    ~DriveCFolder();
    DriveCFolder(const DriveCFolder&) = delete;
    DriveCFolder& operator=(const DriveCFolder&) = delete;

    /// The folder on the Linux side.
    const std::string& path() const { return path_; }
    /// The folder as qv.exe names it: "C:\qv-host-…".
    const std::string& dos() const { return dos_; }
    /// Makes a file of `size` bytes with the local modification time given.
    void make_file(const std::string& name, unsigned long long size, int year, int month, int day,
                   int hours, int minutes, int seconds);
    /// Makes a folder with the local modification time given.
    void make_dir(const std::string& name, int year, int month, int day, int hours, int minutes,
                  int seconds);
    /// Sets attributes of `name` with wine's attrib, e.g. "+h".
    ::testing::AssertionResult attrib(const std::string& flags, const std::string& name) const;
    /// Bytes the user may still write on the file system that holds it.
    unsigned long long available() const;

private:
    std::string path_;
    std::string dos_;
};

/// Runs qv.exe through wine-run with `arguments`, in a new session (no
/// terminal: no console), standard output on a pipe and `environment` set.
ProcessResult run_qv_without_terminal(
    const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment);

/// Runs `argv` through wine-run in a new session (no terminal), standard
/// output on a pipe, standard error to /dev/null; after `seconds` the whole
/// session is killed, and `in_time` says whether it ended before that.
ProcessResult run_wine_within(const std::vector<std::string>& argv, int seconds, bool* in_time);

/// Colour runs as for colors() ("E*19 7 4*12": 19 cells of 14, one of 7 …)
/// as wine's console shows them on a terminal: attribute 7 in the
/// terminal's own foreground ('-'), every other as its palette index.
std::string wine_colors(const std::string& runs);
