#pragma once
// The real binary run in a new session, with no terminal.

#include <functional>
#include <string>
#include <vector>

/// The result of running the real binary in a new session (no terminal).
struct ProcessResult {
    int status = -1;     // exit status, or 128 + signal
    std::string output;  // standard output
    std::string errors;  // standard error
};

enum class Stdout { Capture, Closed, DevFull };

/// Runs qv with `args` under setsid in `directory` (empty: the current one),
/// with standard input from /dev/null.
ProcessResult run_qv(const std::vector<std::string>& args, Stdout out = Stdout::Capture,
                     const std::string& directory = "");

/// Runs `binary` as run_qv runs qv: in a new session, with no terminal.
/// `in_child`, when given, runs in the child just before the program
/// starts (in `directory` already); where it returns nonzero, the child
/// ends with that status instead.
ProcessResult run_in_new_session(const std::string& binary, const std::vector<std::string>& args,
                                 Stdout out = Stdout::Capture, const std::string& directory = "",
                                 const std::function<int()>& in_child = nullptr);
