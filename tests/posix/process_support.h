#pragma once
// Programs run to their end from the tests: the one fork, exec and wait of
// the Linux side's tests and of the native program that drives qv.exe
// under wine.

#include <functional>
#include <string>
#include <utility>
#include <vector>

/// What a program run to its end left.
struct ProcessResult {
    int status = -1;     // exit status, or 128 + signal (-1: it could not start)
    std::string output;  // standard output
    std::string errors;  // standard error
};

enum class Stdout { Capture, Closed, DevFull };
enum class Stderr { Capture, Inherited, Null, WithOutput };

/// How run_program starts a program.
struct Launch {
    /// In a new session (setsid), so that it has no controlling terminal
    /// and cannot paint on ours or wait for a key there.
    bool new_session = true;
    Stdout out = Stdout::Capture;
    Stderr err = Stderr::Inherited;
    std::string directory;                                         // empty: the current one
    std::vector<std::pair<std::string, std::string>> environment;  // set on top of ours
    /// Runs in the child just before the program starts (in `directory`
    /// already); where it returns nonzero, the child ends with that status.
    std::function<int()> in_child;
};

/// Runs argv (argv[0] looked up on PATH where it has no '/') with standard
/// input from /dev/null, and waits for it to end.
ProcessResult run_program(const std::vector<std::string>& argv, const Launch& launch = {});

/// run_program in a new session, for `binary` with `args`, standard error
/// captured.
ProcessResult run_in_new_session(const std::string& binary, const std::vector<std::string>& args,
                                 Stdout out = Stdout::Capture, const std::string& directory = "",
                                 const std::function<int()>& in_child = nullptr);
