#pragma once
// The real binary run in a new session, with no terminal.

#include <string>
#include <vector>

/// The result of running the real binary in a new session (no terminal).
struct ProcessResult {
    int status = -1;      // exit status, or 128 + signal
    std::string output;   // standard output
};

enum class Stdout { Capture, Closed, DevFull };

/// Runs qv with `args` under setsid in `directory` (empty: the current one),
/// with standard input from /dev/null.
ProcessResult run_qv(const std::vector<std::string>& args, Stdout out = Stdout::Capture,
                     const std::string& directory = "");

/// Runs `binary` as run_qv runs qv: in a new session, with no terminal.
ProcessResult run_in_new_session(const std::string& binary, const std::vector<std::string>& args,
                                 Stdout out = Stdout::Capture, const std::string& directory = "");
